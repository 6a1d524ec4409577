// Which application a control group names. Desktops start each application in a systemd unit of
// its own whose name carries the application's id: "app-gnome-firefox-1234.scope",
// "app-flatpak-org.mozilla.firefox-5678.scope", "app-org.kde.konsole@ab12.service".
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace programs {

struct UnitApplication {
    std::string launcher;  // "gnome", "flatpak", "kde", ...; empty when the name has none
    std::string id;        // the application's id: its desktop entry is id + ".desktop"
};

// Nothing for a group that is not an application's unit (a session, a service, a slice).
std::optional<UnitApplication> ApplicationOfUnit(std::string_view unit);

// systemd's escapes in unit names ("\x2d" for a dash inside a part) undone.
std::string UnescapeUnitPart(std::string_view part);

}  // namespace programs
