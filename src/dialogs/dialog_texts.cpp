#include "dialogs/dialog_texts.h"

#include <arpa/inet.h>

#include <array>
#include <cstdio>
#include <cstring>

namespace dialogs {
namespace {

// The four bytes of a DWORD as they lie in memory.
std::array<unsigned char, 4> MemoryBytes(iphlp::DWORD value) {
    std::array<unsigned char, 4> bytes{};
    std::memcpy(bytes.data(), &value, bytes.size());
    return bytes;
}

}  // namespace

std::string EnabledText(std::uint64_t value) { return value != 0 ? "有効" : "無効"; }

std::string UsedText(std::uint64_t value) { return value != 0 ? "使用" : "不使用"; }

std::string NodeTypeName(iphlp::UINT node_type) {
    switch (node_type) {
        case iphlp::BROADCAST_NODETYPE:
            return "bノード";
        case iphlp::PEER_TO_PEER_NODETYPE:
            return "pノード";
        case iphlp::MIXED_NODETYPE:
            return "mノード";
        case iphlp::HYBRID_NODETYPE:
            return "hノード";
        default:
            return "不明";
    }
}

std::string DnsServerRow(std::string_view address, bool in_use) {
    return std::string(in_use ? "*" : " ").append(address);
}

std::string MacAddressText(const iphlp::BYTE (&address)[iphlp::MAX_ADAPTER_ADDRESS_LENGTH],
                           iphlp::UINT length) {
    const iphlp::UINT shown = length < iphlp::MAX_ADAPTER_ADDRESS_LENGTH
                                  ? length
                                  : static_cast<iphlp::UINT>(iphlp::MAX_ADAPTER_ADDRESS_LENGTH);
    char pair[4];
    std::snprintf(pair, sizeof pair, "%02X", address[0]);
    std::string text = pair;
    for (iphlp::UINT j = 1; j < shown; ++j) {
        std::snprintf(pair, sizeof pair, "-%02X", address[j]);
        text += pair;
    }
    return text;
}

std::string LeaseTimeText(std::time_t when) {
    // Names are spelled out here: strftime would follow the user's locale.
    static constexpr const char* kDays[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    static constexpr const char* kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    std::tm local{};
    if (localtime_r(&when, &local) == nullptr) return {};
    if (local.tm_wday < 0 || local.tm_wday > 6 || local.tm_mon < 0 || local.tm_mon > 11) return {};
    char text[64];
    std::snprintf(text, sizeof text, "%s %s %02d %02d:%02d:%02d %04lld", kDays[local.tm_wday],
                  kMonths[local.tm_mon], local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec,
                  static_cast<long long>(local.tm_year) + 1900);
    return text;
}

std::string SpeedText(std::uint64_t bits_per_second) {
    if (bits_per_second > 1000000000u)
        return std::to_string(bits_per_second / 1000000000u) + "Gbps";
    if (bits_per_second > 1000000u) return std::to_string(bits_per_second / 1000000u) + "Mbps";
    if (bits_per_second > 1000u) return std::to_string(bits_per_second / 1000u) + "kbps";
    return std::to_string(bits_per_second) + "bps";
}

std::string InterfaceTypeName(iphlp::DWORD type) {
    switch (type) {
        case iphlp::MIB_IF_TYPE_ETHERNET:
            return "ethernet";
        case iphlp::MIB_IF_TYPE_TOKENRING:
            return "tokenring";
        case iphlp::MIB_IF_TYPE_FDDI:
            return "fddi";
        case iphlp::MIB_IF_TYPE_PPP:
            return "ppp";
        case iphlp::MIB_IF_TYPE_LOOPBACK:
            return "loopback";
        case iphlp::MIB_IF_TYPE_SLIP:
            return "slip";
        default:
            return "other";
    }
}

std::optional<std::string> OperStatusText(iphlp::DWORD status) {
    static constexpr const char* kTexts[] = {
        " For WAN: No information.\n For LAN: Non operational.",
        " For WAN: Unreachable.\n For LAN: No information.",
        " For WAN: Cable disconnected.\n For LAN: No information.",
        " For WAN: Connecting.\n For LAN: No information.",
        " For WAN: Connected.\n For LAN: No information.",
        " For WAN: No information.\n For LAN: Available.",
    };
    if (status >= std::size(kTexts)) return std::nullopt;
    return kTexts[status];
}

std::string CounterText(Counter counter, std::uint64_t value) {
    static constexpr const char* kSuffixes[kCounterCount] = {
        " Bytes",        " unicast packets", " non-unicast packets",
        " 破棄 packets", " エラー packets",  " プロトコル不明 packets",
        " Bytes",        " unicast packets", " non-unicast packets",
        " 破棄 packets", " エラー packets",  "",
    };
    return std::to_string(value) + kSuffixes[static_cast<int>(counter)];
}

std::uint64_t CounterValue(const iphlp::MIB_IFROW& row, Counter counter) {
    const bool wide = row.dwCounterBits == 64;
    switch (counter) {
        case Counter::kInOctets:
            return wide ? row.qwInOctets : row.dwInOctets;
        case Counter::kInUcastPkts:
            return wide ? row.qwInUcastPkts : row.dwInUcastPkts;
        case Counter::kInNUcastPkts:
            return wide ? row.qwInNUcastPkts : row.dwInNUcastPkts;
        case Counter::kInDiscards:
            return wide ? row.qwInDiscards : row.dwInDiscards;
        case Counter::kInErrors:
            return wide ? row.qwInErrors : row.dwInErrors;
        case Counter::kInUnknownProtos:
            return wide ? row.qwInUnknownProtos : row.dwInUnknownProtos;
        case Counter::kOutOctets:
            return wide ? row.qwOutOctets : row.dwOutOctets;
        case Counter::kOutUcastPkts:
            return wide ? row.qwOutUcastPkts : row.dwOutUcastPkts;
        case Counter::kOutNUcastPkts:
            return wide ? row.qwOutNUcastPkts : row.dwOutNUcastPkts;
        case Counter::kOutDiscards:
            return wide ? row.qwOutDiscards : row.dwOutDiscards;
        case Counter::kOutErrors:
            return wide ? row.qwOutErrors : row.dwOutErrors;
        case Counter::kOutQLen:
            return wide ? row.qwOutQLen : row.dwOutQLen;
    }
    return 0;
}

std::uint64_t LinkSpeed(const iphlp::MIB_IFROW& row) {
    return row.dwCounterBits == 64 ? row.qwSpeed : row.dwSpeed;
}

std::optional<std::string> TcpStateNames(iphlp::DWORD state) {
    static constexpr const char* kNames[] = {
        "CLOSED",   "LISTEN",     "SYS_SENT", "SYS_RCVD", "ESTABLISHED", "FIN_WAIT",
        "FIN_WAIT", "CLOSE_WAIT", "CLOSEING", "LAST_ACK", "TIME_WAIT",   "DELETE_TCB",
    };
    if (state < 1 || state > std::size(kNames)) return std::nullopt;
    return kNames[state - 1];
}

unsigned PortFromField(iphlp::DWORD port_field) {
    const auto bytes = MemoryBytes(port_field);
    return bytes[0] * 256u + bytes[1];
}

std::string Ipv6AddressText(const iphlp::IN6_ADDR& address, iphlp::DWORD scope_id) {
    char text[INET6_ADDRSTRLEN] = {};
    if (inet_ntop(AF_INET6, address.Byte, text, sizeof text) == nullptr) return {};
    std::string result = text;
    if (scope_id != 0) result += "%" + std::to_string(scope_id);
    return result;
}

std::string DottedAddress(iphlp::DWORD address) {
    const auto b = MemoryBytes(address);
    return std::to_string(b[0]) + "." + std::to_string(b[1]) + "." + std::to_string(b[2]) + "." +
           std::to_string(b[3]);
}

}  // namespace dialogs
