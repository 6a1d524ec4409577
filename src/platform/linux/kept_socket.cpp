#include "platform/linux/kept_socket.h"

#include <linux/netlink.h>

#include <optional>

namespace vesmo::linux_iphlp {

namespace {
// One per thread: the module's entry points may be called from threads in different namespaces,
// and a socket must never be shared by two queries at once.
thread_local std::optional<NetlinkSocket> kept;
}  // namespace

NetlinkSocket* KeptRouteSocket() {
    if (!kept) kept = NetlinkSocket::Open(NETLINK_ROUTE);
    return kept ? &*kept : nullptr;
}

void DropKeptRouteSocket() { kept.reset(); }

}  // namespace vesmo::linux_iphlp
