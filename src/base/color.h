// A colour as the settings store it and the pictures are drawn in: 0x00BBGGRR, red in the low
// byte. With the top bit set it names a system colour by its index instead, resolved by whoever
// draws it.
#pragma once

#include <cstdint>

namespace base {

using Color = std::uint32_t;

inline constexpr Color kBlack = 0x000000;
inline constexpr Color kWhite = 0xFFFFFF;
inline constexpr Color kYellow = 0x00FFFF;
inline constexpr Color kTeal = 0x808000;

// The graph's colours until the settings say otherwise: teal behind, black for the sent rate,
// yellow for the received one; each gradient starts from the same three.
inline constexpr Color kDefaultBackground = kTeal;
inline constexpr Color kDefaultSent = kBlack;
inline constexpr Color kDefaultReceived = kYellow;

// System colours: 0x80000000 + the index.
inline constexpr Color kSystemColor = 0x80000000u;
inline constexpr Color kClWindow = kSystemColor + 5;
inline constexpr Color kClWindowText = kSystemColor + 8;
inline constexpr Color kClBtnFace = kSystemColor + 15;

constexpr bool IsSystemColor(Color c) { return (c & 0xFF000000u) == kSystemColor; }

}  // namespace base
