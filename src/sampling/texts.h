// The texts one sampling tick writes: rate text, window hint, tray tip; and the adapter address
// text.
#pragma once

#include <cstdint>
#include <string>

namespace sampling {

// "1.23 kbps / 0.00 bps " (one line) or with "bps \n" between the two (two lines); sent first
// when sent_first.
std::string RateText(double sent_bps, double rcvd_bps, bool sent_first, bool two_lines);

// The placeholder shown before the first sample.
std::string PlaceholderRateText(bool two_lines, bool blank_after_break);

// "全データ量\n受信： 123 MByte\n送信： 4.56 MByte"
std::string HintText(std::uint64_t in_total, std::uint64_t out_total);

// "全データ量／受信：123 MByte／送信：4.56 MByte" (one line, for the tray tip)
std::string TipText(std::uint64_t in_total, std::uint64_t out_total);

// Byte 0 as two upper-case hex digits, then "-XX" for bytes 1 .. length-1: "00-A0-C9-12-34-56".
// A length of 0 still shows the first byte.
std::string HardwareAddressText(const unsigned char* address, unsigned length);

// ASCII letters to capitals, as the command-line argument is compared.
std::string UpperCaseAscii(std::string text);

}  // namespace sampling
