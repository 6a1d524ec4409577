#include "platform/linux/tcp_sockets.h"

#include <linux/inet_diag.h>
#include <linux/sock_diag.h>
#include <linux/tcp.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <cstddef>
#include <cstring>

#include "platform/linux/inet_diag.h"
#include "platform/linux/netlink_attributes.h"
#include "platform/linux/tcp_table.h"

namespace vesmo::linux_iphlp {

NetlinkRequest MakeTcpSocketDumpRequest(std::uint8_t family) {
    inet_diag_req_v2 body{};
    body.sdiag_family = family;
    body.sdiag_protocol = IPPROTO_TCP;
    body.idiag_states = kTcpStateMask;
    body.idiag_ext = 1u << (INET_DIAG_INFO - 1);
    NetlinkRequest request(SOCK_DIAG_BY_FAMILY, NLM_F_DUMP);
    request.FamilyHeader(body);
    return request;
}

std::optional<iphlp::VESMO_TCPSOCKET> TcpSocketOfDiagMessage(const nlmsghdr& message) {
    if (message.nlmsg_type != SOCK_DIAG_BY_FAMILY) return std::nullopt;
    const Bytes payload = MessagePayload(message);
    const auto msg = ReadFamilyHeader<inet_diag_msg>(payload);
    if (!msg || (msg->idiag_family != AF_INET && msg->idiag_family != AF_INET6))
        return std::nullopt;
    iphlp::VESMO_TCPSOCKET row{};
    row.dwFamily = msg->idiag_family == AF_INET ? 4 : 6;
    row.dwState = PublishedTcpState(msg->idiag_state);
    const std::size_t address_bytes = row.dwFamily == 4 ? 4 : 16;
    std::memcpy(row.LocalAddr, msg->id.idiag_src, address_bytes);
    std::memcpy(row.RemoteAddr, msg->id.idiag_dst, address_bytes);
    row.dwLocalPort = msg->id.idiag_sport;
    row.dwRemotePort = msg->id.idiag_dport;
    row.dwUid = msg->idiag_uid;
    row.qwInode = msg->idiag_inode;
    row.qwCookie = std::uint64_t{msg->id.idiag_cookie[1]} << 32 | msg->id.idiag_cookie[0];
    const AttributeTable attributes(AttributesAfter<inet_diag_msg>(payload), INET_DIAG_MAX);
    if (const auto cgroup = ReadU64(attributes.Get(INET_DIAG_CGROUP_ID))) {
        row.qwCgroupId = *cgroup;
        row.dwFlags |= iphlp::VESMO_SOCKET_HAS_CGROUP;
    }
    // tcp_info has grown over the kernel's versions: the counters are there only when the
    // kernel's structure reaches past them.
    constexpr std::size_t kCountersEnd = offsetof(tcp_info, tcpi_bytes_received) + sizeof(__u64);
    if (const auto info = ReadStructPrefix<tcp_info>(attributes.Get(INET_DIAG_INFO), kCountersEnd)) {
        row.qwBytesReceived = info->tcpi_bytes_received;
        row.qwBytesSent = info->tcpi_bytes_acked;
        row.dwFlags |= iphlp::VESMO_SOCKET_HAS_COUNTERS;
    }
    return row;
}

}  // namespace vesmo::linux_iphlp
