#include "platform/linux/kept_socket.h"

#include <linux/netlink.h>

#include <optional>

namespace vesmo::linux_iphlp {

namespace {
// One set per thread: the module's entry points may be called from threads in different
// namespaces, and a socket must never be shared by two queries at once.
struct KeptSockets {
    std::optional<NetlinkSocket> route;
    std::optional<NetlinkSocket> diag;
    bool notices_tried = false;
    std::optional<ClosedSocketNotices> notices;
    std::vector<iphlp::VESMO_TCPSOCKET> pending_closed;
};
thread_local KeptSockets kept;
}  // namespace

NetlinkSocket* KeptRouteSocket() {
    if (!kept.route) kept.route = NetlinkSocket::Open(NETLINK_ROUTE);
    return kept.route ? &*kept.route : nullptr;
}

void DropKeptRouteSocket() { kept.route.reset(); }

NetlinkSocket* KeptDiagSocket() {
    if (!kept.diag) kept.diag = NetlinkSocket::Open(NETLINK_SOCK_DIAG);
    return kept.diag ? &*kept.diag : nullptr;
}

void DropKeptDiagSocket() { kept.diag.reset(); }

ClosedSocketWatch KeptClosedSocketWatch() {
    if (!kept.notices_tried) {
        kept.notices_tried = true;
        kept.notices = ClosedSocketNotices::Subscribe();
    }
    return {kept.notices ? &*kept.notices : nullptr, kept.pending_closed};
}

void DropKeptSockets() { kept = KeptSockets{}; }

}  // namespace vesmo::linux_iphlp
