// The face the program's own texts (menus, dialogs, messages, the rate text) are drawn in: the
// system's Japanese face cut down to the characters of those texts plus ASCII, registered with
// Qt under a family of its own. Other characters fall back to the whole face.
#pragma once

#include <QString>
#include <optional>
#include <span>

namespace monitor::ui_face {

// The family the cut face is registered under; it is the program's own and never offered to
// the user as a font.
inline constexpr char kCutFamily[] = "Vesmo UI Gothic";

// The characters outside ASCII in the program's sources, collected at build time.
std::span<const char32_t> ProgramCharacters();

// Cuts the face that fontconfig gives for `family` (only when it really is that family, and not
// a face inside a collection) down to ASCII and ProgramCharacters(), and registers it with Qt.
// Returns the registered family, or nothing when the face is missing or could not be cut: the
// caller then keeps using the whole face.
std::optional<QString> RegisterCutFace(const QString& family);

}  // namespace monitor::ui_face
