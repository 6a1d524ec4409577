// A name from outside (a reverse lookup's answer) as the lists show it: characters that are
// invisible or that steer the direction of the text around them are written out as <U+XXXX>,
// so what the user reads is the name's characters in their stored order.
#pragma once

#include <string>
#include <string_view>

namespace dialogs {

// UTF-8 in, UTF-8 out. Control characters (C0, DEL, C1), the bidirectional marks, embeddings,
// overrides and isolates, line and paragraph separators and the other invisible format
// characters become <U+XXXX>; bytes that are not UTF-8 become U+FFFD. Everything else, letters
// of any script included, is kept as it is.
std::string ReadableName(std::string_view utf8);

}  // namespace dialogs
