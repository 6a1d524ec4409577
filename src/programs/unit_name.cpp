/*
 * Reads the launcher and application id out of a systemd unit name by cutting it from the outside
 * in: prefix, suffix, the random or instance part, then the dash between launcher and id. Escapes
 * are undone last, on the separate parts, because an unescaped dash would look like a separator.
 */
#include "programs/unit_name.h"

#include <cctype>

namespace programs {

namespace {

bool EndsWith(std::string_view text, std::string_view end) {
    // The size is compared first; otherwise the subtraction would wrap and substr would throw.
    return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
}

}  // namespace

std::string UnescapeUnitPart(std::string_view part) {
    std::string text;
    for (std::size_t i = 0; i < part.size(); ++i) {
        // Needs all four characters of an escape: "\x2d" gives 2 * 16 + 13 = 45, a dash. An
        // incomplete or malformed one is copied unchanged, backslash included.
        if (part[i] == '\\' && i + 3 < part.size() && part[i + 1] == 'x' &&
            HexDigit(part[i + 2]) >= 0 && HexDigit(part[i + 3]) >= 0) {
            text += static_cast<char>(HexDigit(part[i + 2]) * 16 + HexDigit(part[i + 3]));
            i += 3;
        } else {
            text += part[i];
        }
    }
    return text;
}

std::optional<UnitApplication> ApplicationOfUnit(std::string_view unit) {
    constexpr std::string_view kPrefix = "app-";
    if (unit.substr(0, kPrefix.size()) != kPrefix) return std::nullopt;
    std::string_view rest = unit.substr(kPrefix.size());
    if (EndsWith(rest, ".scope")) {
        rest.remove_suffix(6);
        // A scope ends in a random part after the last dash.
        const std::size_t dash = rest.rfind('-');
        // "gnome-firefox-1234" becomes "gnome-firefox" below; a scope without a dash has no random
        // part to remove and is refused.
        if (dash == std::string_view::npos) return std::nullopt;
        rest = rest.substr(0, dash);
    } else if (EndsWith(rest, ".service")) {
        rest.remove_suffix(8);
        // "org.kde.konsole@ab12" is cut to "org.kde.konsole"; a service without an instance keeps
        // its whole name.
        if (const std::size_t at = rest.find('@'); at != std::string_view::npos) rest = rest.substr(0, at);
    } else {
        return std::nullopt;
    }
    UnitApplication application;
    // Dashes inside a part are escaped, so a dash left parts the launcher from the id.
    if (const std::size_t dash = rest.find('-'); dash != std::string_view::npos) {
        application.launcher = UnescapeUnitPart(rest.substr(0, dash));
        rest = rest.substr(dash + 1);
    }
    application.id = UnescapeUnitPart(rest);
    // A name such as "app-.service" leaves no id to look up, so it counts as no application.
    if (application.id.empty()) return std::nullopt;
    return application;
}

}  // namespace programs
