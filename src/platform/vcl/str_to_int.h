// Text to a 32-bit integer, or the default when the text is not a whole number in range.
#pragma once

#include <QString>
#include <cstdint>

namespace vcl {

std::int32_t StrToIntDef(const QString& text, std::int32_t default_value);

// A modal box with a caption, a prompt and one edit field; false on Cancel.
bool InputQuery(const QString& caption, const QString& prompt, QString& value);

}  // namespace vcl
