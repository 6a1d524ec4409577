#include "sampling/format.h"

#include <array>
#include <charconv>
#include <cmath>

namespace sampling {
namespace {

struct PrefixRow {
    double limit;
    double factor;
    const char* amount_suffix;
    const char* scale_suffix;
};

// Multiplying by the reciprocal (not dividing) is what the texts are defined by.
constexpr std::array<PrefixRow, 5> kPrefixes{{
    {1e3, 1.0, " ", " "},
    {1e6, 0.001, " k", "k"},
    {1e9, 0.000001, " M", "M"},
    {1e12, 0.000000001, " G", "G"},
    {INFINITY, 0.000000000001, " T", "T"},
}};

const PrefixRow& RowFor(double x) {
    for (const auto& row : kPrefixes)
        if (x < row.limit) return row;
    return kPrefixes.back();  // NaN and infinity
}

// to_chars rounds exactly as printf does, at a fraction of its cost: this runs at every tick.
std::string Fixed(double value, int decimals) {
    std::array<char, 64> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                      std::chars_format::fixed, decimals);
    return std::string(buffer.data(), result.ptr);
}

std::string General(double value, int digits) {
    std::array<char, 64> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value,
                                      std::chars_format::general, digits);
    return std::string(buffer.data(), result.ptr);
}

}  // namespace

std::string FormatDigits(double y) {
    if (!std::isfinite(y)) return "0.00";
    if (y < 100) {
        // + 0.0 turns a negative zero (a value just below 0) into a plain zero.
        const double hundredths = std::trunc(y * 100) + 0.0;
        if (y < 10) return Fixed(hundredths * 0.01, 2);
        // The tenth is rounded from the whole number of hundredths, so that a tie (10.25) goes up
        // as a decimal rounding does; rounding the binary product would send some ties down.
        const double tenths = std::floor((hundredths + 5) / 10);
        return Fixed(tenths * 0.1, 1);
    }
    return Fixed(std::trunc(y), 0);
}

std::string FormatAmount(double x) {
    const PrefixRow& row = RowFor(x);
    return FormatDigits(x * row.factor) + row.amount_suffix;
}

std::string FormatScaleLabel(double x) {
    const PrefixRow& row = RowFor(x);
    const std::string text = "  " + General(x * row.factor, 15) + row.scale_suffix;
    return text.substr(text.size() - 4);
}

}  // namespace sampling
