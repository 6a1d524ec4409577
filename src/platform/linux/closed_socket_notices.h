// The kernel's notices of TCP sockets that closed (sock_diag's destroy groups for IPv4 and IPv6),
// each with the socket's final counters. An ordinary user may subscribe: the kernel sends the
// notices of every socket of the namespace, as a dump lists them.
#pragma once

#include <cstddef>
#include <optional>

#include "platform/iphlp/iphlp_types.h"
#include "platform/linux/netlink_socket.h"

namespace vesmo::linux_iphlp {

class ClosedSocketNotices {
  public:
    // Subscribes in the calling thread's namespace; nothing when the kernel has no such groups
    // or refuses them.
    static std::optional<ClosedSocketNotices> Subscribe();

    // Hands every notice that has come to on_closed (records with VESMO_SOCKET_CLOSED), without
    // waiting. Gives false when the kernel dropped notices because they came faster than they
    // were taken (those sockets' last bytes are then not known).
    template <typename Fn>
    bool Drain(Fn&& on_closed) {
        return DrainInto(MessageCallback([&on_closed](const nlmsghdr& message) {
            if (auto row = RecordOf(message)) on_closed(*row);
        }));
    }

  private:
    explicit ClosedSocketNotices(NetlinkSocket socket) : socket_(std::move(socket)) {}
    static std::optional<iphlp::VESMO_TCPSOCKET> RecordOf(const nlmsghdr& message);
    bool DrainInto(const MessageCallback& on_message);
    NetlinkSocket socket_;
};

}  // namespace vesmo::linux_iphlp
