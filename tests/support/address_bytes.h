// Addresses and ports as the IP Helper records hold them: bytes in memory in the order given.
#pragma once

#include <cstring>

#include "platform/iphlp/iphlp_types.h"

namespace testsupport {

inline iphlp::DWORD Bytes(unsigned b0, unsigned b1, unsigned b2 = 0, unsigned b3 = 0) {
    const unsigned char bytes[4] = {static_cast<unsigned char>(b0), static_cast<unsigned char>(b1),
                                    static_cast<unsigned char>(b2), static_cast<unsigned char>(b3)};
    iphlp::DWORD value = 0;
    std::memcpy(&value, bytes, sizeof value);
    return value;
}
inline iphlp::DWORD Port(unsigned port) { return Bytes(port >> 8, port & 255); }

}  // namespace testsupport
