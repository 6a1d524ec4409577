// Seeds for the rtnetlink reply fuzzer: the replies of this machine's kernel to the dumps the
// module makes, one file per dump, each message as it came off the socket.
#include <linux/rtnetlink.h>
#include <sys/socket.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "platform/linux/netlink_socket.h"

using namespace vesmo::linux_iphlp;

namespace {

template <typename Header>
bool Dump(NetlinkSocket& socket, std::uint16_t type, const Header& header,
          const std::string& file) {
    NetlinkRequest request(type, NLM_F_REQUEST | NLM_F_DUMP);
    request.FamilyHeader(header);
    std::vector<char> bytes;
    const int error = socket.Query(request, [&](const nlmsghdr& message) {
        // Enough messages to show every kind; the fuzzer cuts and mixes them.
        if (bytes.size() > 16384) return;
        const auto* begin = reinterpret_cast<const char*>(&message);
        bytes.insert(bytes.end(), begin, begin + NLMSG_ALIGN(message.nlmsg_len));
    });
    if (error != 0) return false;
    std::ofstream(file, std::ios::binary)
        .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <seed folder>\n", argv[0]);
        return 2;
    }
    const std::string folder = argv[1];
    auto socket = NetlinkSocket::Open(NETLINK_ROUTE);
    if (!socket) return 1;
    ifinfomsg link{};
    link.ifi_family = AF_UNSPEC;
    ifaddrmsg address{};
    address.ifa_family = AF_INET;
    rtmsg route{};
    route.rtm_family = AF_INET;
    tcmsg qdisc{};
    qdisc.tcm_family = AF_UNSPEC;
    // Missing kinds (no routes in a bare namespace) only mean fewer seeds.
    Dump(*socket, RTM_GETLINK, link, folder + "/links");
    Dump(*socket, RTM_GETADDR, address, folder + "/addresses");
    Dump(*socket, RTM_GETROUTE, route, folder + "/routes");
    Dump(*socket, RTM_GETQDISC, qdisc, folder + "/qdiscs");
    return 0;
}
