#include "sampling/adapter_list.h"

#include <gtest/gtest.h>

#include "sampling/counters.h"

namespace sampling {
namespace {

AdapterEntry Entry(std::uint32_t index, std::vector<unsigned char> address, std::string name,
                   bool has_device = false) {
    AdapterEntry a;
    a.index = index;
    a.address = std::move(address);
    a.name = std::move(name);
    a.has_device = has_device;
    return a;
}

const std::vector<unsigned char> kCard = {0x00, 0xA0, 0xC9, 0x12, 0x34, 0x56};
const std::vector<unsigned char> kOther = {0x02, 0, 0, 0, 0, 0x0B};

TEST(FindAgain, TheSameAdapterUnderItsNewIndex) {
    struct Case {
        const char* what;
        AdapterEntry lost;
        std::vector<AdapterEntry> listed;
        std::optional<std::uint32_t> found;
    };
    const Case cases[] = {
        {"replugged: same address and name, new index",
         Entry(3, kCard, "enx00a0c9"),
         {Entry(2, kOther, "veth0"), Entry(9, kCard, "enx00a0c9")},
         9},
        {"another name with that address is another adapter (a bridge, bond or macvlan)",
         Entry(3, kCard, "eth0"),
         {Entry(2, kOther, "veth0"), Entry(9, kCard, "br0")},
         std::nullopt},
        {"a deleted VLAN is not swapped for its card",
         Entry(7, kCard, "eth0.10"),
         {Entry(9, kCard, "eth0")},
         std::nullopt},
        {"a VLAN shares the card's address: the name picks the card",
         Entry(3, kCard, "eth0"),
         {Entry(7, kCard, "eth0.10"), Entry(9, kCard, "eth0")},
         9},
        {"no address: found by name",
         Entry(5, {}, "tun0"),
         {Entry(2, kOther, "tun0"), Entry(8, {}, "tun0")},
         8},
        {"an all-zero address counts as none",
         Entry(5, {0, 0, 0, 0, 0, 0}, "wg0"),
         {Entry(6, {}, "wg1"), Entry(8, {0, 0, 0, 0, 0, 0}, "wg0")},
         8},
        {"gone", Entry(3, kCard, "eth0"), {Entry(2, kOther, "veth0")}, std::nullopt},
        {"a namesake with an address is not the address-less adapter",
         Entry(5, {}, "tun0"),
         {Entry(2, kOther, "tun0")},
         std::nullopt},
    };
    for (const Case& c : cases) {
        const auto found = FindAgain(c.listed, c.lost);
        ASSERT_EQ(found.has_value(), c.found.has_value()) << c.what;
        if (found) {
            EXPECT_EQ(found->index, *c.found) << c.what;
        }
    }
}

TEST(MatchAdapters, WhereEachKnownOneIsAndWhichAreNew) {
    const std::vector<AdapterEntry> known = {Entry(2, kCard, "eth0"), Entry(5, {}, "tun0"),
                                             Entry(6, kOther, "veth1")};
    // eth0 is back under a new index, tun0 is gone, a VLAN of eth0 and a wg link are new.
    const std::vector<AdapterEntry> listed = {Entry(6, kOther, "veth1"), Entry(9, kCard, "eth0.7"),
                                              Entry(11, kCard, "eth0"), Entry(12, {}, "wg0")};
    const AdapterMatch match = MatchAdapters(known, listed);
    EXPECT_EQ(match.known_at, (std::vector<std::optional<std::size_t>>{2, std::nullopt, 0}));
    EXPECT_EQ(match.added, (std::vector<std::size_t>{1, 3}));

    // Two known entries of one adapter: only the first is it.
    const AdapterMatch twins = MatchAdapters({Entry(2, kCard, "eth0"), Entry(3, kCard, "eth0")},
                                             {Entry(4, kCard, "eth0")});
    EXPECT_EQ(twins.known_at, (std::vector<std::optional<std::size_t>>{0, std::nullopt}));
    EXPECT_TRUE(twins.added.empty());
    EXPECT_EQ(MatchAdapters({}, listed).added, (std::vector<std::size_t>{0, 1, 2, 3}));
}

TEST(SumMembers, HardwareAdaptersWhenThereIsOneElseAll) {
    const std::vector<AdapterEntry> with_card = {
        Entry(2, kCard, "eth0", true), Entry(3, kOther, "veth0"), Entry(4, kOther, "br0"),
        Entry(5, {}, "tun0"), Entry(6, kCard, "wlan0", true)};
    EXPECT_EQ(SumMembers(with_card), (std::vector<std::size_t>{0, 4}));
    const std::vector<AdapterEntry> only_virtual = {Entry(3, kOther, "veth0"),
                                                    Entry(4, kOther, "br0")};
    EXPECT_EQ(SumMembers(only_virtual), (std::vector<std::size_t>{0, 1}));
    EXPECT_TRUE(SumMembers({}).empty());
}

TEST(ElapsedMs, TheTimeThatPassedElseTheInterval) {
    using namespace std::chrono;
    const steady_clock::time_point t0{seconds(100)};
    EXPECT_DOUBLE_EQ(ElapsedMs(t0, t0 + milliseconds(1500), 1000), 1500.0);
    EXPECT_DOUBLE_EQ(ElapsedMs(t0, t0 + microseconds(999250), 1000), 999.25);
    EXPECT_DOUBLE_EQ(ElapsedMs(t0, t0, 1000), 1000.0);  // a clock that stood still
    EXPECT_DOUBLE_EQ(ElapsedMs(t0, t0 - seconds(1), 5000), 5000.0);
}

}  // namespace
}  // namespace sampling
