#include "sampling/adapter_list.h"

#include <algorithm>
#include <cstring>

#include "platform/iphlp/sized_call.h"

namespace sampling {

using namespace iphlp;

AdapterListing ReadAdapterListing(GetAdaptersInfoFn adapters_info) {
    AdapterListing listing;
    if (adapters_info == nullptr) {
        listing.result = ERROR_NOT_SUPPORTED;
        return listing;
    }
    ResultBuffer buffer;
    listing.result = CallWithSizeQuery(
        [adapters_info](std::byte* out, ULONG* size) {
            return adapters_info(reinterpret_cast<IP_ADAPTER_INFO*>(out), size);
        },
        buffer);
    if (listing.result != NO_ERROR || buffer.empty()) return listing;
    for (auto* a = reinterpret_cast<const IP_ADAPTER_INFO*>(buffer.data()); a != nullptr;
         a = a->Next) {
        AdapterEntry entry;
        entry.index = a->Index;
        const unsigned length = std::min<unsigned>(a->AddressLength, MAX_ADAPTER_ADDRESS_LENGTH);
        entry.address.assign(a->Address, a->Address + length);
        entry.name.assign(a->AdapterName, strnlen(a->AdapterName, sizeof a->AdapterName));
        entry.description.assign(a->Description, strnlen(a->Description, sizeof a->Description));
        entry.has_device = a->HasDevice != 0;
        listing.adapters.push_back(std::move(entry));
    }
    return listing;
}

bool HasAddress(const AdapterEntry& a) {
    return std::any_of(a.address.begin(), a.address.end(), [](unsigned char b) { return b != 0; });
}

std::optional<std::size_t> FindPosition(const std::vector<AdapterEntry>& listed,
                                        const AdapterEntry& lost) {
    // VLANs, bridges, bonds and macvlans share their parent's address: only the name tells them
    // apart, and one of them under another name is another adapter, not this one back.
    const bool by_address = HasAddress(lost);
    for (std::size_t i = 0; i < listed.size(); ++i) {
        const AdapterEntry& a = listed[i];
        if (a.name != lost.name) continue;
        if (by_address ? a.address == lost.address : !HasAddress(a)) return i;
    }
    return std::nullopt;
}

std::optional<AdapterEntry> FindAgain(const std::vector<AdapterEntry>& listed,
                                      const AdapterEntry& lost) {
    if (const auto at = FindPosition(listed, lost)) return listed[*at];
    return std::nullopt;
}

AdapterMatch MatchAdapters(const std::vector<AdapterEntry>& known,
                           const std::vector<AdapterEntry>& listed) {
    AdapterMatch match;
    std::vector<bool> claimed(listed.size(), false);
    match.known_at.reserve(known.size());
    for (const AdapterEntry& k : known) {
        std::optional<std::size_t> at = FindPosition(listed, k);
        // One listed adapter is one item, however many known entries look like it.
        if (at && claimed[*at]) at.reset();
        if (at) claimed[*at] = true;
        match.known_at.push_back(at);
    }
    for (std::size_t i = 0; i < listed.size(); ++i)
        if (!claimed[i]) match.added.push_back(i);
    return match;
}

std::vector<std::size_t> SumMembers(const std::vector<AdapterEntry>& adapters) {
    const bool any_hardware = std::any_of(adapters.begin(), adapters.end(),
                                          [](const AdapterEntry& a) { return a.has_device; });
    std::vector<std::size_t> positions;
    for (std::size_t i = 0; i < adapters.size(); ++i)
        if (adapters[i].has_device || !any_hardware) positions.push_back(i);
    return positions;
}

}  // namespace sampling
