/*
 * Checks how two readings of an adapter's counters become the bytes to add, and which key names
 * each adapter. CountGrowth compares a sample with the kept counters: boot id, time since boot and
 * direction of change decide the kind, and the link speed caps the amount. Growth past the cap
 * counts as zero for that direction alone. AdapterKeys uses the hardware address, and adds the
 * name where the address alone would be ambiguous.
 */
#include "usage/counting.h"

#include <gtest/gtest.h>

#include "support/temp_dir.h"
#include "support/usage_fixture.h"

namespace {

using usage::GrowthKind;
using testsupport::kSecond;

TEST(CountGrowth, TellsEachKindOfReadingApart) {
    // Received 1000 and sent 500, kept 10 s after boot: a row read at 70 s spans 60 s, and the one
    // read at 5 s is older than what is kept.
    const usage::KeptCounters kept{"boot-1", 1000, 500, 10 * kSecond};
    struct Case {
        const char* what;
        std::optional<usage::KeptCounters> kept;
        std::uint64_t received, sent;
        std::string boot;
        std::int64_t at_s;
        bool first_sight;
        // In bits per second; 0 means unknown and lifts the speed cap, though a growth of 2^62 + 1
        // still counts as zero.
        std::uint64_t speed;
        GrowthKind kind;
        std::uint64_t grown_received, grown_sent;
    } cases[] = {
        {"growth", kept, 1500, 700, "boot-1", 70, false, 0, GrowthKind::kGrowth, 500, 200},
        {"no growth", kept, 1000, 500, "boot-1", 70, false, 0, GrowthKind::kGrowth, 0, 0},
        {"reboot counts since boot", kept, 300, 40, "boot-2", 70, false, 0, GrowthKind::kReboot, 300, 40},
        {"reset counts from zero", kept, 200, 900, "boot-1", 70, false, 0, GrowthKind::kReset, 200, 900},
        {"older than kept", kept, 900, 400, "boot-1", 5, false, 0, GrowthKind::kStale, 0, 0},
        {"new adapter counts whole", std::nullopt, 300, 40, "boot-1", 70, false, 0, GrowthKind::kNew, 300, 40},
        {"first sight is a baseline", std::nullopt, 300, 40, "boot-1", 70, true, 0, GrowthKind::kFirstSight, 0, 0},
        // 8 Mbit/s over 60 s: at most 1 MB/s * (60 * 1.25 + 1) = 76 MB.
        {"within the link's speed", kept, 1000 + 76000000, 500, "boot-1", 70, false, 8000000, GrowthKind::kGrowth, 76000000, 0},
        {"beyond the link's speed", kept, 1000 + 76000001, 600, "boot-1", 70, false, 8000000, GrowthKind::kGrowth, 0, 100},
        {"unknown speed, large growth", kept, 1000 + 76000001, 500, "boot-1", 70, false, 0, GrowthKind::kGrowth, 76000001, 0},
        {"beyond the store's integers", kept, 1000 + (std::uint64_t{1} << 62) + 1, 500, "boot-1", 70, false, 0, GrowthKind::kGrowth, 0, 0},
    };
    for (const Case& c : cases) {
        usage::AdapterSample s = testsupport::Eth(c.received, c.sent);
        s.speed_bps = c.speed;
        const usage::Growth g = usage::CountGrowth(c.kept, s, c.boot, c.at_s * kSecond, c.first_sight);
        EXPECT_EQ(g.kind, c.kind) << c.what;
        EXPECT_EQ(g.received, c.grown_received) << c.what;
        EXPECT_EQ(g.sent, c.grown_sent) << c.what;
    }
}

TEST(CountGrowth, AThirtyTwoBitCounterWraps) {
    usage::AdapterSample s = testsupport::Eth(100, 600);
    s.counter_bits = 32;
    // The received counter fell from 0xFFFFFF00 to 100, which in a 64-bit counter would be a
    // reset. At 32 bits it is a wrap: 256 bytes up to the top plus 100 after it give 356.
    const usage::Growth g =
        usage::CountGrowth(usage::KeptCounters{"b", 0xFFFFFF00u, 500, 0}, s, "b", kSecond, false);
    EXPECT_EQ(g.kind, GrowthKind::kGrowth);
    EXPECT_EQ(g.received, 0x100u + 100);
    EXPECT_EQ(g.sent, 100u);
}

TEST(CountGrowth, AfterARebootTheTimeSinceBootBoundsTheGrowth) {
    usage::AdapterSample s = testsupport::Eth(3000000, 0);
    s.speed_bps = 8000000;  // 1 MB/s: two seconds after boot at most 3.5 MB
    // Kept at 1000 s of the previous boot, later than the new reading's 2 s. The two times are
    // unrelated, so the changed boot id must outweigh them, or the reading would pass as stale.
    const usage::KeptCounters old_boot{"boot-1", 1, 1, 1000 * kSecond};
    EXPECT_EQ(usage::CountGrowth(old_boot, s, "boot-2", 2 * kSecond, false).received, 3000000u);
    s.received = 4000000;
    // 4000000 exceeds 1 MB/s * (2 * 1.25 + 1) = 3.5 MB, so the amount is dropped and flagged.
    EXPECT_TRUE(usage::CountGrowth(old_boot, s, "boot-2", 2 * kSecond, false).received_dropped);
}

// Of two adapters sharing an address, the one with a device keeps the bare address and the other
// gets address/name; when neither has a device, both get the longer form.
TEST(AdapterKeys, AddressNamesTheAdapterUnlessShared) {
    struct Case {
        const char* what;
        std::vector<usage::ListedAdapter> listed;
        std::vector<std::string> keys;
    } cases[] = {
        {"own addresses", {{"00-11-22-33-44-55", "eth0", true}, {"66-77-88-99-AA-BB", "wlan0", true}},
         {"00-11-22-33-44-55", "66-77-88-99-AA-BB"}},
        {"no address: the name", {{"", "tun0", false}}, {"tun0"}},
        {"a VLAN shares its card's address",
         {{"00-11-22-33-44-55", "eth0", true}, {"00-11-22-33-44-55", "eth0.100", false}},
         {"00-11-22-33-44-55", "00-11-22-33-44-55/eth0.100"}},
        {"shared without a device",
         {{"00-11-22-33-44-55", "br0", false}, {"00-11-22-33-44-55", "veth1", false}},
         {"00-11-22-33-44-55/br0", "00-11-22-33-44-55/veth1"}},
    };
    for (const Case& c : cases) EXPECT_EQ(usage::AdapterKeys(c.listed), c.keys) << c.what;
}

}  // namespace
