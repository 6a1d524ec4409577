// libFuzzer entry point for the rtnetlink replies: the bytes are one datagram from the kernel,
// walked as the receive loop walks it; each message goes to the parser of its type (a message of
// another type to every parser), and the records to the adapter chain as GetAdaptersInfo builds
// it. Whatever the bytes, everything is read inside them and the chain fits the size it asked.
#include <linux/rtnetlink.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/linux/adapter_list.h"
#include "platform/linux/netlink_attributes.h"
#include "platform/linux/netlink_socket.h"
#include "platform/linux/rtnl_records.h"

namespace {

using namespace vesmo::linux_iphlp;

struct Records {
    std::vector<LinkRecord> links;
    std::vector<AddressRecord> addresses;
    std::vector<RouteRecord> routes;
    std::vector<NexthopRecord> nexthops;
};

void Parse(std::uint16_t type, Bytes payload, Records& records) {
    const bool any = type != RTM_NEWLINK && type != RTM_NEWADDR && type != RTM_NEWROUTE &&
                     type != RTM_NEWNEXTHOP && type != RTM_NEWQDISC && type != RTM_NEWSTATS;
    if (any || type == RTM_NEWLINK)
        if (auto link = ParseLinkMessage(payload)) records.links.push_back(std::move(*link));
    if (any || type == RTM_NEWADDR)
        if (auto address = ParseAddressMessage(payload)) records.addresses.push_back(*address);
    if (any || type == RTM_NEWROUTE)
        if (auto route = ParseRouteMessage(payload)) records.routes.push_back(std::move(*route));
    if (any || type == RTM_NEWNEXTHOP)
        if (auto hop = ParseNexthopMessage(payload)) records.nexthops.push_back(std::move(*hop));
    if (any || type == RTM_NEWQDISC) (void)ParseQdiscMessage(payload);
    if (any || type == RTM_NEWSTATS) (void)ParseStatsMessage(payload);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    // The kernel's datagrams are aligned for nlmsghdr; a copy gives the walk the same.
    std::vector<nlmsghdr> room(size / sizeof(nlmsghdr) + 1);
    std::memcpy(room.data(), data, size);
    // The query's own sequence number and port are those of the first message: the others are
    // then replies to it or left over from another query, as on the socket.
    const std::uint32_t seq = size >= sizeof(nlmsghdr) ? room[0].nlmsg_seq : 0;
    const std::uint32_t port = size >= sizeof(nlmsghdr) ? room[0].nlmsg_pid : 0;
    Records records;
    auto remaining = static_cast<int>(size);
    for (const nlmsghdr* msg = room.data(); NLMSG_OK(msg, remaining);
         msg = NLMSG_NEXT(msg, remaining)) {
        const ReplyDecision decision = ClassifyReply(*msg, seq, port);
        if (decision.step == ReplyStep::Finished) break;
        if (decision.step == ReplyStep::Deliver)
            Parse(msg->nlmsg_type, MessagePayload(*msg), records);
    }
    (void)NeedsNexthopObjects(records.routes);
    const auto adapters =
        BuildAdapterModels(std::move(records.links), records.addresses, records.routes,
                           records.nexthops, [](const LinkRecord&) { return std::string("drv"); });
    const std::size_t needed = AdapterChainSize(adapters);
    if (adapters.empty() || needed > (std::size_t{1} << 26)) return 0;
    std::vector<iphlp::IP_ADAPTER_INFO> chain(needed / sizeof(iphlp::IP_ADAPTER_INFO) + 1);
    const auto* begin = reinterpret_cast<const std::byte*>(chain.data());
    WriteAdapterChain(adapters, chain.data(), [](iphlp::IP_ADAPTER_INFO&, const AdapterModel&) {});
    for (const iphlp::IP_ADAPTER_INFO* a = chain.data(); a != nullptr; a = a->Next) {
        const auto* at = reinterpret_cast<const std::byte*>(a);
        if (at < begin || at + sizeof *a > begin + needed) {
            std::fprintf(stderr, "an adapter record outside the chain's size\n");
            std::abort();
        }
    }
    return 0;
}
