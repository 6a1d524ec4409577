#include "platform/linux/closed_socket_notices.h"

#include <linux/netlink.h>
#include <linux/sock_diag.h>
#include <sys/socket.h>

#include <cerrno>

#include "platform/linux/tcp_sockets.h"

namespace vesmo::linux_iphlp {

std::optional<ClosedSocketNotices> ClosedSocketNotices::Subscribe() {
    auto socket = NetlinkSocket::Open(NETLINK_SOCK_DIAG);
    if (!socket) return std::nullopt;
    for (int group : {SKNLGRP_INET_TCP_DESTROY, SKNLGRP_INET6_TCP_DESTROY}) {
        if (::setsockopt(socket->fd(), SOL_NETLINK, NETLINK_ADD_MEMBERSHIP, &group, sizeof group) !=
            0)
            return std::nullopt;
    }
    // Room for a burst of closes between two reads (each notice is some 400 bytes); the kernel
    // caps what an ordinary user gets at its rmem_max.
    int room = 4 << 20;
    ::setsockopt(socket->fd(), SOL_SOCKET, SO_RCVBUF, &room, sizeof room);
    return ClosedSocketNotices(std::move(*socket));
}

std::optional<iphlp::VESMO_TCPSOCKET> ClosedSocketNotices::RecordOf(const nlmsghdr& message) {
    auto row = TcpSocketOfDiagMessage(message);
    if (row) row->dwFlags |= iphlp::VESMO_SOCKET_CLOSED;
    return row;
}

bool ClosedSocketNotices::DrainInto(const MessageCallback& on_message) {
    alignas(nlmsghdr) std::uint8_t room[65536];
    bool complete = true;
    for (;;) {
        sockaddr_nl from{};
        socklen_t from_len = sizeof from;
        const ssize_t n = ::recvfrom(socket_.fd(), room, sizeof room, MSG_DONTWAIT,
                                     reinterpret_cast<sockaddr*>(&from), &from_len);
        if (n < 0) {
            if (errno == EINTR) continue;
            if (errno == ENOBUFS) {
                complete = false;
                continue;
            }
            return complete;  // EAGAIN: nothing more has come
        }
        if (from.nl_pid != 0) continue;  // not from the kernel
        int remaining = static_cast<int>(n);
        for (auto* msg = reinterpret_cast<const nlmsghdr*>(room); NLMSG_OK(msg, remaining);
             msg = NLMSG_NEXT(msg, remaining))
            on_message(*msg);
    }
}

}  // namespace vesmo::linux_iphlp
