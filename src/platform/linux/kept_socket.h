// The route socket of the calling thread, kept between calls: the sampling tick then opens and
// binds nothing. A socket answers for the network namespace it was opened in, so it is opened
// afresh when the thread has moved to another one.
#pragma once

#include "platform/linux/netlink_socket.h"

namespace vesmo::linux_iphlp {

// Null when no socket can be opened (errno says why).
NetlinkSocket* KeptRouteSocket();
// After a failed query: the next call opens a clean socket.
void DropKeptRouteSocket();

}  // namespace vesmo::linux_iphlp
