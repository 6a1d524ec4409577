#include "platform/linux/inet_diag.h"

#include <linux/inet_diag.h>
#include <linux/sock_diag.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstring>

#include "platform/linux/netlink_attributes.h"
#include "platform/linux/tcp_table.h"

namespace vesmo::linux_iphlp {

namespace {
NetlinkRequest MakeDumpRequest(std::uint8_t family) {
    inet_diag_req_v2 body{};
    body.sdiag_family = family;
    body.sdiag_protocol = IPPROTO_TCP;
    body.idiag_states = kTcpStateMask;
    NetlinkRequest request(SOCK_DIAG_BY_FAMILY, NLM_F_DUMP);
    request.FamilyHeader(body);
    return request;
}
}  // namespace

NetlinkRequest MakeTcpDumpRequest() { return MakeDumpRequest(AF_INET); }
NetlinkRequest MakeTcp6DumpRequest() { return MakeDumpRequest(AF_INET6); }

std::optional<iphlp::MIB_TCPROW> TcpRowOfDiagMessage(const nlmsghdr& message) {
    if (message.nlmsg_type != SOCK_DIAG_BY_FAMILY) return std::nullopt;
    const auto msg = ReadFamilyHeader<inet_diag_msg>(MessagePayload(message));
    if (!msg || msg->idiag_family != AF_INET) return std::nullopt;
    iphlp::MIB_TCPROW row{};
    row.dwState = PublishedTcpState(msg->idiag_state);
    // The kernel gives addresses and ports in network order, as the record keeps them.
    row.dwLocalAddr = msg->id.idiag_src[0];
    row.dwLocalPort = msg->id.idiag_sport;
    row.dwRemoteAddr = msg->id.idiag_dst[0];
    row.dwRemotePort = msg->id.idiag_dport;
    return row;
}

iphlp::DWORD ScopeIdOf(const iphlp::IN6_ADDR& address, std::uint32_t interface_index) {
    const bool link_local = address.Byte[0] == 0xFE && (address.Byte[1] & 0xC0) == 0x80;
    return link_local ? interface_index : 0;
}

std::optional<iphlp::MIB_TCP6ROW> Tcp6RowOfDiagMessage(const nlmsghdr& message) {
    if (message.nlmsg_type != SOCK_DIAG_BY_FAMILY) return std::nullopt;
    const auto msg = ReadFamilyHeader<inet_diag_msg>(MessagePayload(message));
    if (!msg || msg->idiag_family != AF_INET6) return std::nullopt;
    iphlp::MIB_TCP6ROW row{};
    row.State = PublishedTcpState(msg->idiag_state);
    static_assert(sizeof msg->id.idiag_src == sizeof row.LocalAddr.Byte);
    std::memcpy(row.LocalAddr.Byte, msg->id.idiag_src, sizeof row.LocalAddr.Byte);
    std::memcpy(row.RemoteAddr.Byte, msg->id.idiag_dst, sizeof row.RemoteAddr.Byte);
    row.dwLocalScopeId = ScopeIdOf(row.LocalAddr, msg->id.idiag_if);
    row.dwRemoteScopeId = ScopeIdOf(row.RemoteAddr, msg->id.idiag_if);
    row.dwLocalPort = msg->id.idiag_sport;
    row.dwRemotePort = msg->id.idiag_dport;
    return row;
}

}  // namespace vesmo::linux_iphlp
