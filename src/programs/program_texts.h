// The texts of the table of programs that say what it cannot split by program.
#pragma once

namespace programs {

// The row text of the rest.
inline constexpr const char* kRestRowName = "その他（UDP・QUIC・短い接続など）";

// Under the table: UDP carries no byte counters an ordinary user may read, so QUIC and every
// other UDP traffic (and the packets' headers) can only be counted in the rest row.
inline constexpr const char* kRestNote =
    "UDP と QUIC の通信、パケットのヘッダー、測定の間に始まって終わった接続は"
    "「その他」の行に数えます。";

}  // namespace programs
