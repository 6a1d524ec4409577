#include "platform/linux/network_params.h"

#include <algorithm>
#include <charconv>
#include <cstring>

namespace vesmo::linux_iphlp {

using iphlp::FIXED_INFO;
using iphlp::IP_ADDR_STRING;

bool ParseIpForward(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    long value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc{} && end != text.data() && value != 0;
}

iphlp::ULONG FixedInfoSize(std::size_t server_count) {
    const std::size_t extra = server_count > 1 ? server_count - 1 : 0;
    return static_cast<iphlp::ULONG>(sizeof(FIXED_INFO) + extra * sizeof(IP_ADDR_STRING));
}

namespace {

// Copies as much of `text` as fits, always leaving a terminating zero.
template <std::size_t N>
void CopyText(char (&field)[N], std::string_view text) {
    const std::size_t n = std::min(text.size(), N - 1);
    std::memcpy(field, text.data(), n);
    field[n] = '\0';
}

}  // namespace

iphlp::DWORD WriteFixedInfo(const NetworkParams& params, FIXED_INFO* info, iphlp::ULONG* size) {
    if (size == nullptr) return iphlp::ERROR_INVALID_PARAMETER;
    const iphlp::ULONG needed = FixedInfoSize(params.dns_servers.size());
    if (info == nullptr || *size < needed) {
        *size = needed;
        return iphlp::ERROR_BUFFER_OVERFLOW;
    }
    std::memset(info, 0, needed);
    // Field lengths are those of the published record; the extra 4 bytes are padding.
    CopyText(info->HostName, std::string_view(params.host_name).substr(0, iphlp::MAX_HOSTNAME_LEN));
    CopyText(info->DomainName,
             std::string_view(params.domain_name).substr(0, iphlp::MAX_DOMAIN_NAME_LEN));
    auto* extra =
        reinterpret_cast<IP_ADDR_STRING*>(reinterpret_cast<char*>(info) + sizeof(FIXED_INFO));
    IP_ADDR_STRING* entry = &info->DnsServerList;
    for (std::size_t i = 0; i < params.dns_servers.size(); ++i) {
        if (i > 0) {
            entry->Next = &extra[i - 1];
            entry = entry->Next;
        }
        CopyText(entry->IpAddress.String, params.dns_servers[i]);
    }
    info->CurrentDnsServer = params.dns_servers.empty() ? nullptr : &info->DnsServerList;
    info->NodeType = 0;
    info->EnableRouting = params.ip_routing ? 1 : 0;
    info->EnableProxy = 0;
    info->EnableDns = 0;
    return iphlp::NO_ERROR;
}

}  // namespace vesmo::linux_iphlp
