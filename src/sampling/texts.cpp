#include "sampling/texts.h"

#include <cstdio>

#include "sampling/format.h"

namespace sampling {

std::string RateText(double sent_bps, double rcvd_bps, bool sent_first, bool two_lines) {
    const std::string separator = two_lines ? "bps \n" : "bps / ";
    const std::string sent = FormatAmount(sent_bps);
    const std::string rcvd = FormatAmount(rcvd_bps);
    return sent_first ? sent + separator + rcvd + "bps " : rcvd + separator + sent + "bps ";
}

std::string PlaceholderRateText(bool two_lines, bool blank_after_break) {
    if (!two_lines) return "--.- bps / --.- bps ";
    return blank_after_break ? "--.- bps \n --.- bps " : "--.- bps \n--.- bps ";
}

std::string HintText(std::uint64_t in_total, std::uint64_t out_total) {
    return "全データ量\n受信： " + FormatAmount(static_cast<double>(in_total)) + "Byte\n送信： " +
           FormatAmount(static_cast<double>(out_total)) + "Byte";
}

std::string TipText(std::uint64_t in_total, std::uint64_t out_total) {
    return "全データ量／受信：" + FormatAmount(static_cast<double>(in_total)) + "Byte／送信：" +
           FormatAmount(static_cast<double>(out_total)) + "Byte";
}

std::string HardwareAddressText(const unsigned char* address, unsigned length) {
    char digits[4];
    std::snprintf(digits, sizeof digits, "%02X", address[0]);
    std::string text = digits;
    for (unsigned i = 1; i < length && i < 8; ++i) {
        std::snprintf(digits, sizeof digits, "-%02X", address[i]);
        text += digits;
    }
    return text;
}

std::string UpperCaseAscii(std::string text) {
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return text;
}

}  // namespace sampling
