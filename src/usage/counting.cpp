/*
 * Turns counter readings into bytes to add to a day. CountGrowth first settles how a sample stands
 * to the kept counters, takes the growth that case gives, then drops in each direction what
 * exceeds the plausible limit. AdapterKeys builds the keys by which samples find their kept
 * counters again. Nothing here holds state between calls.
 */
#include "usage/counting.h"

#include <algorithm>
#include <limits>

namespace usage {

namespace {

// Compares before casting, since converting a floating value too large for the integer type is
// undefined.
std::uint64_t Capped(long double value) {
    const long double most = static_cast<long double>(std::numeric_limits<std::uint64_t>::max());
    return value >= most ? std::numeric_limits<std::uint64_t>::max()
                         : static_cast<std::uint64_t>(value);
}

// Growth of one counter; a 32-bit source wraps, a 64-bit one that goes down was reset.
std::uint64_t CounterGrowth(std::uint64_t kept, std::uint64_t now, std::uint32_t bits) {
    // The mask makes the difference wrap at 2^32: kept 4294967290 and now 5 give 11.
    if (bits == 32) return (now - kept) & 0xFFFFFFFFull;
    return now - kept;
}

}  // namespace

std::uint64_t MostPlausibleGrowth(std::uint64_t speed_bps, std::int64_t elapsed_ns) {
    const long double bytes_per_second = static_cast<long double>(speed_bps) / 8.0L;
    const long double seconds = static_cast<long double>(std::max<std::int64_t>(elapsed_ns, 0)) / 1e9L;
    // At 8000000 bits a second over 10 s this is 1000000 * (12.5 + 1) = 13500000 bytes.
    return Capped(bytes_per_second * (seconds * 1.25L + 1.0L));
}

Growth CountGrowth(const std::optional<KeptCounters>& kept, const AdapterSample& sample,
                   const std::string& boot_id, std::int64_t boot_ns, bool first_sight) {
    Growth g;
    // New and rebooted adapters count from zero, so their limit spans the whole time since boot.
    std::int64_t elapsed_ns = boot_ns;  // since boot, unless kept counters say otherwise
    if (!kept) {
        if (first_sight) {
            g.kind = GrowthKind::kFirstSight;
            return g;
        }
        g.kind = GrowthKind::kNew;
        g.received = sample.received;
        g.sent = sample.sent;
    } else if (kept->boot_id != boot_id) {
        g.kind = GrowthKind::kReboot;
        g.received = sample.received;
        g.sent = sample.sent;
    } else if (boot_ns < kept->boot_ns) {
        g.kind = GrowthKind::kStale;
        return g;
    } else {
        elapsed_ns = boot_ns - kept->boot_ns;
        // A 32-bit counter that went down is taken as wrapped, never as reset.
        const bool went_down = sample.counter_bits != 32 &&
                               (sample.received < kept->received || sample.sent < kept->sent);
        if (went_down) {
            // Both counters of a re-made adapter start again, whichever is still above its old value.
            g.kind = GrowthKind::kReset;
            g.received = sample.received;
            g.sent = sample.sent;
        } else {
            g.received = CounterGrowth(kept->received, sample.received, sample.counter_bits);
            g.sent = CounterGrowth(kept->sent, sample.sent, sample.counter_bits);
        }
    }
    // Beyond this no sum of days could be kept in the store's signed 64 bits.
    std::uint64_t most = std::uint64_t{1} << 62;
    if (sample.speed_bps > 0) most = std::min(most, MostPlausibleGrowth(sample.speed_bps, elapsed_ns));
    {
        // Each direction is judged alone; a dropped one adds 0 and raises its flag.
        g.received_dropped = g.received > most;
        g.sent_dropped = g.sent > most;
        if (g.received_dropped) g.received = 0;
        if (g.sent_dropped) g.sent = 0;
    }
    return g;
}

std::vector<std::string> AdapterKeys(const std::vector<ListedAdapter>& adapters) {
    std::vector<std::string> keys;
    keys.reserve(adapters.size());
    for (const ListedAdapter& a : adapters) {
        if (a.address_text.empty()) {
            keys.push_back(a.name);
            continue;
        }
        int sharing = 0, with_device = 0;
        for (const ListedAdapter& b : adapters) {
            if (b.address_text != a.address_text) continue;
            ++sharing;
            if (b.has_device) ++with_device;
        }
        // When two adapters with devices share an address, neither owns it, and both keys carry
        // the name.
        const bool owns_address = sharing == 1 || (with_device == 1 && a.has_device);
        keys.push_back(owns_address ? a.address_text : a.address_text + "/" + a.name);
    }
    return keys;
}

}  // namespace usage
