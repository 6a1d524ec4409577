#include "platform/linux/inet_diag.h"

#include <linux/inet_diag.h>
#include <linux/sock_diag.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include "platform/linux/netlink_attributes.h"
#include "platform/linux/tcp_table.h"

namespace vesmo::linux_iphlp {

NetlinkRequest MakeTcpDumpRequest() {
    inet_diag_req_v2 body{};
    body.sdiag_family = AF_INET;
    body.sdiag_protocol = IPPROTO_TCP;
    body.idiag_states = kTcpStateMask;
    NetlinkRequest request(SOCK_DIAG_BY_FAMILY, NLM_F_DUMP);
    request.FamilyHeader(body);
    return request;
}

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

}  // namespace vesmo::linux_iphlp
