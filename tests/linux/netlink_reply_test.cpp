#include <gtest/gtest.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "platform/linux/netlink_attributes.h"
#include "platform/linux/netlink_socket.h"

namespace vesmo::linux_iphlp {
namespace {

constexpr std::uint32_t kSeq = 77;
constexpr std::uint32_t kPort = 4242;

// A message of the given type with an int payload (an error code, or a dump's final status).
std::vector<std::uint8_t> Message(std::uint16_t type, std::uint32_t seq, std::uint32_t pid,
                                  int status, bool with_status = true) {
    std::vector<std::uint8_t> bytes(NLMSG_HDRLEN + (with_status ? sizeof(nlmsgerr) : 0), 0);
    nlmsghdr h{};
    h.nlmsg_len = static_cast<std::uint32_t>(bytes.size());
    h.nlmsg_type = type;
    h.nlmsg_seq = seq;
    h.nlmsg_pid = pid;
    std::memcpy(bytes.data(), &h, sizeof h);
    if (with_status) std::memcpy(bytes.data() + NLMSG_HDRLEN, &status, sizeof status);
    return bytes;
}

struct ReplyCase {
    const char* what;
    std::uint16_t type;
    std::uint32_t seq;
    std::uint32_t pid;
    int status;
    bool with_status;
    ReplyStep step;
    int error;
};

class Reply : public ::testing::TestWithParam<ReplyCase> {};

TEST_P(Reply, IsClassified) {
    const ReplyCase& c = GetParam();
    auto bytes = Message(c.type, c.seq, c.pid, c.status, c.with_status);
    auto decision = ClassifyReply(*reinterpret_cast<const nlmsghdr*>(bytes.data()), kSeq, kPort);
    EXPECT_EQ(decision.step, c.step);
    EXPECT_EQ(decision.error, c.error);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Reply,
    ::testing::Values(
        ReplyCase{"data", RTM_NEWLINK, kSeq, kPort, 0, true, ReplyStep::Deliver, 0},
        ReplyCase{"data_from_kernel_pid0", RTM_NEWLINK, kSeq, 0, 0, true, ReplyStep::Deliver, 0},
        ReplyCase{"stale_sequence", RTM_NEWLINK, kSeq - 1, kPort, 0, true, ReplyStep::Skip, 0},
        ReplyCase{"other_port", RTM_NEWLINK, kSeq, kPort + 1, 0, true, ReplyStep::Skip, 0},
        ReplyCase{"stale_error", NLMSG_ERROR, kSeq + 5, kPort, -EINVAL, true, ReplyStep::Skip, 0},
        ReplyCase{"ack", NLMSG_ERROR, kSeq, kPort, 0, true, ReplyStep::Finished, 0},
        ReplyCase{"error", NLMSG_ERROR, kSeq, kPort, -ENODEV, true, ReplyStep::Finished, -ENODEV},
        ReplyCase{"error_cut_short", NLMSG_ERROR, kSeq, kPort, 0, false, ReplyStep::Finished,
                  -EBADMSG},
        ReplyCase{"done", NLMSG_DONE, kSeq, kPort, 0, true, ReplyStep::Finished, 0},
        ReplyCase{"done_without_status", NLMSG_DONE, kSeq, kPort, 0, false, ReplyStep::Finished, 0},
        ReplyCase{"dump_failed", NLMSG_DONE, kSeq, kPort, -EMSGSIZE, true, ReplyStep::Finished,
                  -EMSGSIZE},
        ReplyCase{"noop", NLMSG_NOOP, kSeq, kPort, 0, true, ReplyStep::Skip, 0},
        ReplyCase{"overrun", NLMSG_OVERRUN, kSeq, kPort, 0, true, ReplyStep::Finished, -EOVERFLOW}),
    [](const auto& param_info) { return std::string(param_info.param.what); });

TEST(NetlinkRequest, LaysOutHeaderFamilyHeaderAndAlignedAttributes) {
    NetlinkRequest request(RTM_GETLINK, 0);
    ifinfomsg header{};
    header.ifi_index = 9;
    request.FamilyHeader(header).Attribute(IFLA_IFNAME, "ab", 3).AttributeU32(IFLA_EXT_MASK, 8);
    request.SetSequence(5);
    const auto* h = reinterpret_cast<const nlmsghdr*>(request.data());
    EXPECT_EQ(h->nlmsg_len, request.size());
    EXPECT_EQ(h->nlmsg_seq, 5u);
    EXPECT_EQ(h->nlmsg_flags, NLM_F_REQUEST | NLM_F_ACK);  // not a dump: acknowledged
    EXPECT_EQ(request.size(), NLMSG_HDRLEN + NLMSG_ALIGN(sizeof header) + 8 + 8);
    Bytes attrs(request.data() + NLMSG_HDRLEN + NLMSG_ALIGN(sizeof header),
                request.size() - NLMSG_HDRLEN - NLMSG_ALIGN(sizeof header));
    AttributeTable table(attrs, IFLA_MAX);
    EXPECT_EQ(ReadString(table.Get(IFLA_IFNAME)), "ab");
    EXPECT_EQ(ReadU32(table.Get(IFLA_EXT_MASK)), 8u);

    NetlinkRequest dump(RTM_GETLINK, NLM_F_DUMP);
    EXPECT_TRUE(dump.is_dump());
    EXPECT_EQ(reinterpret_cast<const nlmsghdr*>(dump.data())->nlmsg_flags & NLM_F_ACK, 0);
}

}  // namespace
}  // namespace vesmo::linux_iphlp
