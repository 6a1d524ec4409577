// The adapters the module lists, as the interface menu and the sampling need them: who each one
// is (hardware address, name), where it is now (its index), and whether hardware stands behind it.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/iphlp/iphlp_types.h"

namespace sampling {

struct AdapterEntry {
    std::uint32_t index = 0;
    std::vector<unsigned char> address;  // the hardware address, as long as the module says
    std::string name;
    std::string description;
    bool has_device = false;
};

struct AdapterListing {
    iphlp::DWORD result = iphlp::NO_ERROR;
    std::vector<AdapterEntry> adapters;  // in the module's order
};

// GetAdaptersInfo with its size query, walked into entries.
AdapterListing ReadAdapterListing(iphlp::GetAdaptersInfoFn adapters_info);

// Whether the adapter has a hardware address: none at all, or all zero, is none.
bool HasAddress(const AdapterEntry& a);

// Where an adapter whose reading failed is now. An index changes when the adapter comes back
// (a replug, a driver reload, a VPN reconnect, a resume), its hardware address and name do not:
// the adapter with the same address and name; an adapter without an address (all zero or none)
// is found by name among those without one. Nothing when no listed adapter is it.
std::optional<AdapterEntry> FindAgain(const std::vector<AdapterEntry>& listed,
                                      const AdapterEntry& lost);
// The same, as the position in listed.
std::optional<std::size_t> FindPosition(const std::vector<AdapterEntry>& listed,
                                        const AdapterEntry& lost);

// The adapters known so far against a new listing: where each known one is now (nothing: gone),
// and the positions of the listed ones that are new, in the listing's order.
struct AdapterMatch {
    std::vector<std::optional<std::size_t>> known_at;
    std::vector<std::size_t> added;
};
AdapterMatch MatchAdapters(const std::vector<AdapterEntry>& known,
                           const std::vector<AdapterEntry>& listed);

// Positions (in adapters) of those the sum of all adapters reads. A byte that crosses a veth and
// its bridge, or a tun and the card it rides on, passes several adapters: only adapters with
// hardware behind them count when there is one; otherwise every adapter does.
std::vector<std::size_t> SumMembers(const std::vector<AdapterEntry>& adapters);

}  // namespace sampling
