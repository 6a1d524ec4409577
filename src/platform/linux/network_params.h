// The machine-wide parameters of the FIXED_INFO record: what they are, and laying them out in
// the caller's buffer.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/iphlp/iphlp_types.h"

namespace vesmo::linux_iphlp {

struct NetworkParams {
    std::string host_name;
    std::string domain_name;
    std::vector<std::string> dns_servers;  // dotted IPv4, the one in use first
    bool ip_routing = false;
};

// "1\n" and other non-zero numbers mean forwarding is on; anything else off.
bool ParseIpForward(std::string_view text);

// Bytes the record and its server chain take: the first entry lies inside the record, each
// further one follows it.
iphlp::ULONG FixedInfoSize(std::size_t server_count);

// Fills the caller's buffer by the two-call convention: a missing or small buffer gives
// ERROR_BUFFER_OVERFLOW and the size in *size; a missing size gives ERROR_INVALID_PARAMETER.
// No server leaves one empty entry and CurrentDnsServer null. Linux has no NetBIOS: node type 0,
// empty scope, proxy and DNS-for-NetBIOS off. Texts longer than their fields are cut.
iphlp::DWORD WriteFixedInfo(const NetworkParams& params, iphlp::FIXED_INFO* info,
                            iphlp::ULONG* size);

}  // namespace vesmo::linux_iphlp
