#include "dialogs/dialog_texts.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "support/address_bytes.h"
#include "support/scoped_variable.h"

namespace dialogs {
namespace {

using testsupport::Bytes;

TEST(SpeedText, UnitIsTheLargestTheValueStrictlyExceeds) {
    const struct {
        std::uint64_t speed;
        const char* text;
    } cases[] = {
        {0, "0bps"},
        {1000, "1000bps"},
        {1001, "1kbps"},
        {1000000, "1000kbps"},
        {10000000, "10Mbps"},
        {100000000, "100Mbps"},
        {1000000000, "1000Mbps"},
        {4294967295u, "4Gbps"},
        {10000000000ull, "10Gbps"},
        {100000000000ull, "100Gbps"},
    };
    for (const auto& c : cases) EXPECT_EQ(SpeedText(c.speed), c.text) << c.speed;
}

TEST(LinkSpeed, A64BitSourceKeepsSpeedsBeyond32Bits) {
    iphlp::MIB_IFROW row{};
    row.dwSpeed = 0xFFFFFFFFu;
    row.qwSpeed = 100000000000ull;
    row.dwCounterBits = 64;
    EXPECT_EQ(SpeedText(LinkSpeed(row)), "100Gbps");
    row.dwCounterBits = 32;
    EXPECT_EQ(SpeedText(LinkSpeed(row)), "4Gbps");
}

TEST(NodeTypeName, PublishedTypesAndUnknown) {
    const struct {
        iphlp::UINT type;
        const char* text;
    } cases[] = {{1, "bノード"}, {2, "pノード"}, {4, "mノード"}, {8, "hノード"},
                 {0, "不明"},    {3, "不明"},    {16, "不明"}};
    for (const auto& c : cases) EXPECT_EQ(NodeTypeName(c.type), c.text) << c.type;
}

TEST(SwitchTexts, OnlyZeroIsOff) {
    EXPECT_EQ(EnabledText(0), "無効");
    EXPECT_EQ(EnabledText(1), "有効");
    EXPECT_EQ(EnabledText(2), "有効");  // administratively down in the published numbering
    EXPECT_EQ(UsedText(0), "不使用");
    EXPECT_EQ(UsedText(7), "使用");
}

TEST(DnsServerRow, MarkOrSpaceBeforeTheAddress) {
    EXPECT_EQ(DnsServerRow("192.168.0.1", true), "*192.168.0.1");
    EXPECT_EQ(DnsServerRow("192.168.0.1", false), " 192.168.0.1");
    EXPECT_EQ(DnsServerRow("", false), " ");
}

TEST(MacAddressText, PairsJoinedByDashes) {
    const iphlp::BYTE address[iphlp::MAX_ADAPTER_ADDRESS_LENGTH] = {0x00, 0x0C, 0x29, 0x4F,
                                                                    0x8E, 0x35, 0xAB, 0xCD};
    const struct {
        iphlp::UINT length;
        const char* text;
    } cases[] = {
        {6, "00-0C-29-4F-8E-35"},
        {0, "00"},  // the first byte shows even without a length
        {1, "00"},
        {8, "00-0C-29-4F-8E-35-AB-CD"},
        {20, "00-0C-29-4F-8E-35-AB-CD"},  // longer than the field: the field only
    };
    for (const auto& c : cases) EXPECT_EQ(MacAddressText(address, c.length), c.text) << c.length;
}

class LeaseTimeTextTest : public ::testing::Test {
  protected:
    testsupport::FixedTimeZone zone_;
};

TEST_F(LeaseTimeTextTest, LocalTimeWithZeroPaddedDay) {
    const struct {
        std::time_t when;
        const char* text;
    } cases[] = {
        {1015304829, "Tue Mar 05 14:07:09 2002"},  // 05:07:09 UTC
        {0, "Thu Jan 01 09:00:00 1970"},
        {1700000000, "Wed Nov 15 07:13:20 2023"},
        {-86400, "Wed Dec 31 09:00:00 1969"},
    };
    for (const auto& c : cases) EXPECT_EQ(LeaseTimeText(c.when), c.text) << c.when;
}

TEST_F(LeaseTimeTextTest, TimeThatCannotBeConvertedGivesAnEmptyText) {
    EXPECT_EQ(LeaseTimeText(std::numeric_limits<std::time_t>::max()), "");
    EXPECT_EQ(LeaseTimeText(std::numeric_limits<std::time_t>::min()), "");
}

TEST(InterfaceTypeName, PublishedTypesElseOther) {
    const struct {
        iphlp::DWORD type;
        const char* text;
    } cases[] = {{6, "ethernet"},  {9, "tokenring"}, {15, "fddi"}, {23, "ppp"},
                 {24, "loopback"}, {28, "slip"},     {1, "other"}, {71, "other"}};
    for (const auto& c : cases) EXPECT_EQ(InterfaceTypeName(c.type), c.text) << c.type;
}

TEST(OperStatusText, SixTextsAndNothingBeyond) {
    const char* texts[] = {
        " For WAN: No information.\n For LAN: Non operational.",
        " For WAN: Unreachable.\n For LAN: No information.",
        " For WAN: Cable disconnected.\n For LAN: No information.",
        " For WAN: Connecting.\n For LAN: No information.",
        " For WAN: Connected.\n For LAN: No information.",
        " For WAN: No information.\n For LAN: Available.",
    };
    for (iphlp::DWORD status = 0; status < 6; ++status)
        EXPECT_EQ(OperStatusText(status), std::optional<std::string>(texts[status])) << status;
    EXPECT_FALSE(OperStatusText(6).has_value());
    EXPECT_FALSE(OperStatusText(0xFFFFFFFFu).has_value());
}

TEST(CounterText, SuffixesInPageOrder) {
    const struct {
        Counter counter;
        std::uint64_t value;
        const char* text;
    } cases[] = {
        {Counter::kInOctets, 12345, "12345 Bytes"},
        {Counter::kInUcastPkts, 0, "0 unicast packets"},
        {Counter::kInNUcastPkts, 3, "3 non-unicast packets"},
        {Counter::kInDiscards, 4, "4 破棄 packets"},
        {Counter::kInErrors, 5, "5 エラー packets"},
        {Counter::kInUnknownProtos, 6, "6 プロトコル不明 packets"},
        {Counter::kOutOctets, 5378639205ull, "5378639205 Bytes"},
        {Counter::kOutUcastPkts, 8, "8 unicast packets"},
        {Counter::kOutNUcastPkts, 9, "9 non-unicast packets"},
        {Counter::kOutDiscards, 10, "10 破棄 packets"},
        {Counter::kOutErrors, 11, "11 エラー packets"},
        {Counter::kOutQLen, 12, "12"},
    };
    for (const auto& c : cases) EXPECT_EQ(CounterText(c.counter, c.value), c.text);
}

TEST(CounterValue, WideFieldsForA64BitSourceOnly) {
    iphlp::MIB_IFROW row{};
    row.dwInOctets = 1083671909u;
    row.qwInOctets = 5378639205ull;
    row.dwOutQLen = 2;
    row.qwOutQLen = 7;
    row.dwCounterBits = 64;
    EXPECT_EQ(CounterValue(row, Counter::kInOctets), 5378639205ull);
    EXPECT_EQ(CounterValue(row, Counter::kOutQLen), 7u);
    row.dwCounterBits = 32;
    EXPECT_EQ(CounterValue(row, Counter::kInOctets), 1083671909u);
    EXPECT_EQ(CounterValue(row, Counter::kOutQLen), 2u);
}

TEST(TcpStateNames, PublishedStatesWithTheirSpellings) {
    const char* names[] = {"CLOSED",      "LISTEN",   "SYS_SENT",  "SYS_RCVD",
                           "ESTABLISHED", "FIN_WAIT", "FIN_WAIT",  "CLOSE_WAIT",
                           "CLOSEING",    "LAST_ACK", "TIME_WAIT", "DELETE_TCB"};
    for (iphlp::DWORD state = 1; state <= 12; ++state)
        EXPECT_EQ(TcpStateNames(state), std::optional<std::string>(names[state - 1])) << state;
    EXPECT_FALSE(TcpStateNames(0).has_value());
    EXPECT_FALSE(TcpStateNames(13).has_value());
}

TEST(PortFromField, FirstTwoBytesInNetworkOrder) {
    EXPECT_EQ(PortFromField(Bytes(0x00, 0x50, 0, 0)), 80u);
    EXPECT_EQ(PortFromField(Bytes(0x01, 0xBB, 0, 0)), 443u);
    EXPECT_EQ(PortFromField(Bytes(0x01, 0xBB, 0x12, 0x34)), 443u);  // upper bytes ignored
    EXPECT_EQ(PortFromField(Bytes(0xFF, 0xFF, 0, 0)), 65535u);
}

TEST(DottedAddress, BytesInMemoryOrder) {
    EXPECT_EQ(DottedAddress(Bytes(192, 168, 0, 1)), "192.168.0.1");
    EXPECT_EQ(DottedAddress(0), "0.0.0.0");
    EXPECT_EQ(DottedAddress(Bytes(255, 255, 255, 255)), "255.255.255.255");
    EXPECT_EQ(DottedAddress(Bytes(10, 0, 200, 7)), "10.0.200.7");
}

TEST(Ipv6AddressText, ShortFormWithTheScopeWhenThereIsOne) {
    struct Case {
        std::vector<int> bytes;
        iphlp::DWORD scope;
        const char* text;
    };
    const Case cases[] = {
        {{}, 0, "::"},
        {{0xFD, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}, 0, "fd00::1"},
        {{0x20, 0x01, 0x0D, 0xB8, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x80}, 0, "2001:db8:1::80"},
        {{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 192, 0, 2, 1}, 0, "::ffff:192.0.2.1"},
        {{0xFE, 0x80, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2}, 3, "fe80::2%3"},
    };
    for (const Case& c : cases) {
        iphlp::IN6_ADDR address{};
        for (std::size_t i = 0; i < c.bytes.size(); ++i)
            address.Byte[i] = static_cast<iphlp::BYTE>(c.bytes[i]);
        EXPECT_EQ(Ipv6AddressText(address, c.scope), c.text);
    }
}

}  // namespace
}  // namespace dialogs
