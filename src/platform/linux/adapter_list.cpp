#include "platform/linux/adapter_list.h"

#include <linux/if.h>
#include <linux/if_arp.h>
#include <linux/rtnetlink.h>
#include <sys/socket.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <set>

namespace vesmo::linux_iphlp {

using namespace iphlp;

namespace {

bool IsMainDefaultRoute(const RouteRecord& route) {
    return route.family == AF_INET && route.destination_length == 0 &&
           route.table == RT_TABLE_MAIN && route.type == RTN_UNICAST;
}

bool IsLoopback(const LinkRecord& link) {
    return link.hardware_type == ARPHRD_LOOPBACK || (link.flags & IFF_LOOPBACK) != 0;
}

// The hops of a next-hop object; a group gives its members' hops. Depth-bounded: groups of
// groups are not allowed by the kernel, but a crafted message must not loop.
void CollectObjectHops(std::uint32_t id, const std::map<std::uint32_t, const NexthopRecord*>& by_id,
                       int depth, std::vector<RouteHop>& hops) {
    auto it = by_id.find(id);
    if (it == by_id.end() || depth > 2) return;
    if (it->second->group.empty()) {
        hops.push_back(it->second->hop);
        return;
    }
    for (std::uint32_t member : it->second->group)
        CollectObjectHops(member, by_id, depth + 1, hops);
}

// Texts are UTF-8: a cut that falls inside a character moves back to its first byte, so that the
// field never ends in a broken sequence.
template <std::size_t N>
void CopyText(char (&field)[N], const std::string& text) {
    std::size_t n = std::min(text.size(), N - 1);
    while (n > 0 && n < text.size() && (static_cast<unsigned char>(text[n]) & 0xC0) == 0x80) --n;
    std::memcpy(field, text.data(), n);
    field[n] = '\0';
}

void SetEntry(IP_ADDR_STRING& entry, const std::string& address, const std::string& mask) {
    entry.Next = nullptr;
    CopyText(entry.IpAddress.String, address);
    CopyText(entry.IpMask.String, mask);
    entry.Context = 0;
}

}  // namespace

bool NeedsNexthopObjects(const std::vector<RouteRecord>& routes) {
    return std::any_of(routes.begin(), routes.end(), [](const RouteRecord& r) {
        return IsMainDefaultRoute(r) && r.nexthop_id && r.hops.empty();
    });
}

std::vector<AdapterModel> BuildAdapterModels(std::vector<LinkRecord> links,
                                             const std::vector<AddressRecord>& addresses,
                                             const std::vector<RouteRecord>& routes,
                                             const std::vector<NexthopRecord>& nexthops,
                                             const DriverLookup& driver_of) {
    std::sort(links.begin(), links.end(),
              [](const LinkRecord& a, const LinkRecord& b) { return a.index < b.index; });

    std::map<std::uint32_t, const NexthopRecord*> nexthop_by_id;
    for (const auto& n : nexthops) nexthop_by_id.emplace(n.id, &n);
    std::map<std::uint32_t, std::vector<std::string>> gateways_by_link;
    for (const auto& route : routes) {
        if (!IsMainDefaultRoute(route)) continue;
        std::vector<RouteHop> hops = route.hops;
        if (hops.empty() && route.nexthop_id)
            CollectObjectHops(*route.nexthop_id, nexthop_by_id, 0, hops);
        for (const auto& hop : hops) {
            if (!hop.ipv4_gateway || hop.out_index == 0) continue;
            auto& list = gateways_by_link[hop.out_index];
            std::string text = DottedAddress(*hop.ipv4_gateway);
            // The same gateway in two default routes (other metrics) is one gateway.
            if (std::find(list.begin(), list.end(), text) == list.end()) list.push_back(text);
        }
    }

    std::vector<AdapterModel> adapters;
    adapters.reserve(links.size());
    for (const auto& link : links) {
        if (IsLoopback(link)) continue;
        AdapterModel a;
        a.index = link.index;
        a.name = link.name;
        a.description =
            DescriptionOf(link.name, link.alias, link.alias.empty() ? driver_of(link) : "");
        a.address = PhysicalAddressOf(link.address);
        a.type = InterfaceTypeOf(link.hardware_type);
        for (const auto& address : addresses) {
            if (address.index != link.index || !address.ipv4) continue;
            a.ipv4.emplace_back(DottedAddress(*address.ipv4), DottedMask(address.prefix_length));
            a.lifetimes.push_back(AddressLifetime{
                *address.ipv4, (address.flags & IFA_F_PERMANENT) == 0, address.valid_seconds,
                address.preferred_seconds, address.lifetime_stamp});
        }
        if (a.ipv4.empty()) a.ipv4.emplace_back("0.0.0.0", "0.0.0.0");
        if (auto it = gateways_by_link.find(link.index); it != gateways_by_link.end())
            a.gateways = it->second;
        if (a.gateways.empty()) a.gateways.emplace_back();
        adapters.push_back(std::move(a));
    }
    return adapters;
}

std::size_t AdapterChainSize(const std::vector<AdapterModel>& adapters) {
    std::size_t size = adapters.size() * sizeof(IP_ADAPTER_INFO);
    for (const auto& a : adapters)
        size += (a.ipv4.size() - 1 + a.gateways.size() - 1) * sizeof(IP_ADDR_STRING);
    return size;
}

void WriteAdapterChain(const std::vector<AdapterModel>& adapters, void* buffer,
                       const DhcpFiller& fill_dhcp) {
    auto* records = static_cast<IP_ADAPTER_INFO*>(buffer);
    auto* extra = reinterpret_cast<IP_ADDR_STRING*>(records + adapters.size());
    for (std::size_t i = 0; i < adapters.size(); ++i) {
        const AdapterModel& a = adapters[i];
        IP_ADAPTER_INFO& r = records[i];
        r = IP_ADAPTER_INFO{};
        r.Next = i + 1 < adapters.size() ? &records[i + 1] : nullptr;
        r.ComboIndex = a.index;
        CopyText(r.AdapterName, a.name);
        CopyText(r.Description, a.description);
        r.AddressLength = a.address.length;
        std::memcpy(r.Address, a.address.bytes, sizeof r.Address);
        r.Index = a.index;
        r.Type = a.type;
        r.CurrentIpAddress = nullptr;

        // The first entry of each list lies in the record, the others after all records.
        IP_ADDR_STRING* previous = &r.IpAddressList;
        SetEntry(r.IpAddressList, a.ipv4[0].first, a.ipv4[0].second);
        for (std::size_t j = 1; j < a.ipv4.size(); ++j) {
            SetEntry(*extra, a.ipv4[j].first, a.ipv4[j].second);
            previous->Next = extra;
            previous = extra++;
        }
        previous = &r.GatewayList;
        SetEntry(r.GatewayList, a.gateways[0], "");
        for (std::size_t j = 1; j < a.gateways.size(); ++j) {
            SetEntry(*extra, a.gateways[j], "");
            previous->Next = extra;
            previous = extra++;
        }
        SetEntry(r.DhcpServer, "", "");
        SetEntry(r.PrimaryWinsServer, "", "");
        SetEntry(r.SecondaryWinsServer, "", "");
        r.HaveWins = 0;
        r.HasDevice = a.has_device ? 1 : 0;
        fill_dhcp(r, a);
    }
}

}  // namespace vesmo::linux_iphlp
