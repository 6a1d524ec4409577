// The route socket of the calling thread, kept between calls: the sampling tick then opens and
// binds nothing. A socket answers for the network namespace it was opened in, and telling whether
// the thread has moved since costs more than the query (a stat of /proc/thread-self/ns/net after
// the process has slept; figures in docs/performance.md), so it is not checked: whoever moves a
// thread to another namespace drops that thread's socket (the module's
// VesmoThreadNamespaceChanged).
#pragma once

#include "platform/linux/netlink_socket.h"

namespace vesmo::linux_iphlp {

// Null when no socket can be opened (errno says why).
NetlinkSocket* KeptRouteSocket();
// After a failed query or a move to another namespace: the next call opens a fresh socket.
void DropKeptRouteSocket();

}  // namespace vesmo::linux_iphlp
