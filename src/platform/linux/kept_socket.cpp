#include "platform/linux/kept_socket.h"

#include <linux/netlink.h>
#include <sys/stat.h>

#include <optional>

namespace vesmo::linux_iphlp {

namespace {

struct NamespaceId {
    dev_t device = 0;
    ino_t inode = 0;
    bool operator==(const NamespaceId&) const = default;
};

std::optional<NamespaceId> ThreadNamespace() {
    struct stat st {};
    if (::stat("/proc/thread-self/ns/net", &st) != 0) return std::nullopt;
    return NamespaceId{st.st_dev, st.st_ino};
}

// One per thread: the module's entry points may be called from threads in different namespaces,
// and a socket must never be shared by two queries at once.
struct Kept {
    std::optional<NetlinkSocket> socket;
    std::optional<NamespaceId> opened_in;
};
thread_local Kept kept;

}  // namespace

NetlinkSocket* KeptRouteSocket() {
    const std::optional<NamespaceId> now = ThreadNamespace();
    // Without /proc the namespace cannot be told: a socket per call stays correct.
    if (!now || !kept.socket || kept.opened_in != now) {
        kept.socket = NetlinkSocket::Open(NETLINK_ROUTE);
        kept.opened_in = kept.socket && now ? now : std::nullopt;
    }
    return kept.socket ? &*kept.socket : nullptr;
}

void DropKeptRouteSocket() {
    kept.socket.reset();
    kept.opened_in.reset();
}

}  // namespace vesmo::linux_iphlp
