// VesmoGetLinkChanges: the kernel's link notifications (RTMGRP_LINK) on a socket kept per thread,
// drained without waiting at each call, so a tick learns of a new or gone adapter for the cost of
// one recv that finds nothing.
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstdint>
#include <optional>

#include "base/unique_fd.h"
#include "platform/linux/entry_points.h"

namespace vesmo::linux_iphlp {

using namespace iphlp;

namespace {

// The count outlives the socket: a socket opened afresh (after a move to another namespace, or a
// failure) counts as a change, so a caller never sees the same count for other links.
thread_local std::uint64_t changes = 0;
thread_local std::optional<base::UniqueFd> watch;

std::optional<base::UniqueFd> OpenWatch() {
    base::UniqueFd fd(::socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC | SOCK_NONBLOCK, NETLINK_ROUTE));
    if (!fd) return std::nullopt;
    sockaddr_nl local{};
    local.nl_family = AF_NETLINK;
    local.nl_groups = RTMGRP_LINK;
    if (::bind(fd.get(), reinterpret_cast<sockaddr*>(&local), sizeof local) != 0)
        return std::nullopt;
    return fd;
}

}  // namespace

DWORD ReadLinkChanges(ULONG64* out) {
    if (out == nullptr) return ERROR_INVALID_PARAMETER;
    if (!watch) {
        watch = OpenWatch();
        if (!watch) return ERROR_GEN_FAILURE;
        ++changes;
    }
    alignas(nlmsghdr) std::uint8_t buffer[8192];
    for (;;) {
        const ssize_t n = ::recv(watch->get(), buffer, sizeof buffer, MSG_DONTWAIT | MSG_TRUNC);
        if (n < 0) {
            if (errno == EINTR) continue;
            if (errno == EAGAIN || errno == EWOULDBLOCK) break;
            // ENOBUFS: notifications were dropped, so something changed; anything else: the
            // next call starts again on a new socket.
            ++changes;
            if (errno == ENOBUFS) continue;
            watch.reset();
            break;
        }
        if (n == 0) break;
        if (static_cast<std::size_t>(n) > sizeof buffer) {
            ++changes;  // cut short: whatever it said, it was about a link
            continue;
        }
        int left = static_cast<int>(n);
        for (auto* h = reinterpret_cast<nlmsghdr*>(buffer); NLMSG_OK(h, left);
             h = NLMSG_NEXT(h, left)) {
            if (h->nlmsg_type == RTM_NEWLINK || h->nlmsg_type == RTM_DELLINK) ++changes;
        }
    }
    *out = changes;
    return NO_ERROR;
}

void DropLinkWatch() { watch.reset(); }

}  // namespace vesmo::linux_iphlp
