// The netlink sockets of the calling thread, kept between calls: the sampling tick then opens and
// binds nothing. A socket answers for the network namespace it was opened in, and telling whether
// the thread has moved since costs more than the query (a stat of /proc/thread-self/ns/net after
// the process has slept; figures in docs/performance.md), so it is not checked: whoever moves a
// thread to another namespace drops that thread's sockets (the module's
// VesmoThreadNamespaceChanged).
#pragma once

#include <vector>

#include "platform/iphlp/iphlp_types.h"
#include "platform/linux/closed_socket_notices.h"
#include "platform/linux/netlink_socket.h"

namespace vesmo::linux_iphlp {

// Null when no socket can be opened (errno says why).
NetlinkSocket* KeptRouteSocket();
// After a failed query: the next call opens a fresh socket.
void DropKeptRouteSocket();

// The sock_diag socket of the socket table, the same way.
NetlinkSocket* KeptDiagSocket();
void DropKeptDiagSocket();

// The subscription to closed sockets of the thread's namespace, made at the first call; null
// when the kernel offers none (it is not asked again), and the closed sockets taken from it that
// no caller has been handed yet.
struct ClosedSocketWatch {
    ClosedSocketNotices* notices = nullptr;
    std::vector<iphlp::VESMO_TCPSOCKET>& pending;
};
ClosedSocketWatch KeptClosedSocketWatch();

// After a move to another namespace: every socket above goes, and what they gathered.
void DropKeptSockets();

}  // namespace vesmo::linux_iphlp
