#include "sampling/format.h"

#include <array>
#include <cmath>
#include <cstdio>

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

std::string Printf(const char* format, double value) {
    std::array<char, 64> buffer{};
    std::snprintf(buffer.data(), buffer.size(), format, value);
    return buffer.data();
}

}  // namespace

std::string FormatDigits(double y) {
    if (!std::isfinite(y)) return "0.00";
    if (y < 100) {
        const double hundredths = std::trunc(y * 100) * 0.01;
        return Printf(y < 10 ? "%.2f" : "%.1f", hundredths);
    }
    return Printf("%.0f", std::trunc(y));
}

std::string FormatAmount(double x) {
    const PrefixRow& row = RowFor(x);
    return FormatDigits(x * row.factor) + row.amount_suffix;
}

std::string FormatScaleLabel(double x) {
    const PrefixRow& row = RowFor(x);
    const std::string text = "  " + Printf("%.15g", x * row.factor) + row.scale_suffix;
    return text.substr(text.size() - 4);
}

}  // namespace sampling
