#include "settings/profile_rules.h"

#include <charconv>

namespace settings {
namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

char AsciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

template <typename T>
std::optional<T> ParseWhole(std::string_view digits, int base) {
    if (digits.empty()) return std::nullopt;
    T value{};
    const char* end = digits.data() + digits.size();
    const auto [ptr, ec] = std::from_chars(digits.data(), end, value, base);
    if (ec != std::errc() || ptr != end) return std::nullopt;
    return value;
}

}  // namespace

std::string_view TrimBlanks(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
    return text;
}

bool NamesMatch(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (AsciiLower(a[i]) != AsciiLower(b[i])) return false;
    }
    return true;
}

std::string_view Unquote(std::string_view value) {
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front()) {
        return value.substr(1, value.size() - 2);
    }
    return value;
}

std::optional<std::int32_t> ParseProfileInteger(std::string_view value) {
    if (value.size() > 2 && value[0] == '0' && (value[1] == 'x' || value[1] == 'X')) {
        const std::string_view digits = value.substr(2);
        // from_chars would take a sign here; a hexadecimal value has none.
        if (digits.front() == '-' || digits.front() == '+') return std::nullopt;
        const auto pattern = ParseWhole<std::uint32_t>(digits, 16);
        if (!pattern) return std::nullopt;
        return static_cast<std::int32_t>(*pattern);
    }
    std::string_view digits = value;
    if (!digits.empty() && digits.front() == '+') {
        digits.remove_prefix(1);
        if (!digits.empty() && digits.front() == '-') return std::nullopt;
    }
    return ParseWhole<std::int32_t>(digits, 10);
}

std::string FormatProfileInteger(std::int32_t value) { return std::to_string(value); }

std::string FormatProfileBool(bool value) { return value ? "1" : "0"; }

}  // namespace settings
