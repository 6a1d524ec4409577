#include "usage/byte_amount.h"

#include <cctype>

namespace usage {

namespace {

constexpr char kPrefixes[] = {'k', 'M', 'G', 'T'};  // 10^3 .. 10^12

std::string_view Trimmed(std::string_view t) {
    while (!t.empty() && std::isspace(static_cast<unsigned char>(t.front()))) t.remove_prefix(1);
    while (!t.empty() && std::isspace(static_cast<unsigned char>(t.back()))) t.remove_suffix(1);
    return t;
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

}  // namespace

TypedAmount ParseByteAmount(std::string_view text) {
    text = Trimmed(text);
    if (text.empty()) return {true, std::nullopt};
    // Digits, with at most one point.
    std::size_t end = 0;
    std::uint64_t whole = 0, fraction = 0, fraction_scale = 1;
    bool point = false, digits = false;
    for (; end < text.size(); ++end) {
        const char c = text[end];
        if (c == '.' && !point) {
            point = true;
        } else if (std::isdigit(static_cast<unsigned char>(c))) {
            digits = true;
            const std::uint64_t d = static_cast<std::uint64_t>(c - '0');
            if (!point) {
                if (whole > (UINT64_MAX - d) / 10) return {};
                whole = whole * 10 + d;
            } else if (fraction_scale < 1000000000000ull) {
                fraction = fraction * 10 + d;
                fraction_scale *= 10;
            }
        } else {
            break;
        }
    }
    if (!digits) return {};
    std::string_view unit = Trimmed(text.substr(end));
    std::uint64_t factor = 1;
    if (!unit.empty()) {
        for (int i = 0; i < 4; ++i) {
            if (std::tolower(static_cast<unsigned char>(unit.front())) == std::tolower(kPrefixes[i])) {
                for (int k = 0; k <= i; ++k) factor *= 1000;
                unit.remove_prefix(1);
                break;
            }
        }
    }
    if (!unit.empty() && !EqualsIgnoringCase(unit, "b") && !EqualsIgnoringCase(unit, "byte") &&
        !EqualsIgnoringCase(unit, "bytes"))
        return {};
    // The store keeps signed 64 bits.
    constexpr std::uint64_t kMost = static_cast<std::uint64_t>(INT64_MAX);
    if (whole > kMost / factor) return {};
    const std::uint64_t bytes = whole * factor + fraction * factor / fraction_scale;
    if (bytes == 0 || bytes > kMost) return {};
    return {true, bytes};
}

std::string ByteAmountText(std::uint64_t bytes) {
    std::uint64_t factor = 1000000000000ull;
    for (int i = 3; i >= 0; --i, factor /= 1000) {
        if (bytes < factor || bytes % (factor / 1000) != 0) continue;
        std::string text = std::to_string(bytes / factor);
        std::string thousandths = std::to_string(1000 + (bytes % factor) / (factor / 1000)).substr(1);
        while (!thousandths.empty() && thousandths.back() == '0') thousandths.pop_back();
        if (!thousandths.empty()) text += "." + thousandths;
        return text + kPrefixes[i];
    }
    return std::to_string(bytes);
}

}  // namespace usage
