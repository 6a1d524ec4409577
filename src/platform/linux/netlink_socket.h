// A netlink query as build request, send, receive loop with one callback per reply message.
#pragma once

#include <linux/netlink.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "base/unique_fd.h"
#include "platform/linux/netlink_attributes.h"

namespace vesmo::linux_iphlp {

// How the kernel's answer to a request that is not a dump ends: with its acknowledgement, or
// with the one message a lookup of one object gives (no acknowledgement is asked for, which
// spares the sampling tick a datagram; that message must then fit 32 KiB).
enum class ReplyEnd { Acknowledged, OneMessage };

// One request message: the netlink header, the family header, then attributes.
class NetlinkRequest {
  public:
    NetlinkRequest(std::uint16_t type, std::uint16_t flags, ReplyEnd end = ReplyEnd::Acknowledged);

    // Appends the family header (ifinfomsg, rtmsg, if_stats_msg, ...); call once, first.
    template <typename Header>
    NetlinkRequest& FamilyHeader(const Header& header) {
        Append(&header, sizeof header);
        return *this;
    }
    NetlinkRequest& Attribute(std::uint16_t type, const void* data, std::size_t len);
    NetlinkRequest& AttributeU32(std::uint16_t type, std::uint32_t value) {
        return Attribute(type, &value, sizeof value);
    }

    void SetSequence(std::uint32_t seq);
    std::uint32_t sequence() const;
    bool is_dump() const;
    bool ends_with_one_message() const { return one_message_; }
    const std::uint8_t* data() const { return bytes_.data(); }
    std::size_t size() const { return bytes_.size(); }

  private:
    void Append(const void* data, std::size_t len);
    nlmsghdr& header();
    const nlmsghdr& header() const;
    std::vector<std::uint8_t> bytes_;
    bool one_message_ = false;
};

// Called once for each reply message that is neither an acknowledgement nor the end of a dump.
using MessageCallback = std::function<void(const nlmsghdr&)>;

// A netlink socket of one protocol (NETLINK_ROUTE, NETLINK_SOCK_DIAG, ...) in the calling
// thread's network namespace. Copying is not allowed.
class NetlinkSocket {
  public:
    // Opens and binds; nothing when the kernel refuses (errno tells why).
    static std::optional<NetlinkSocket> Open(int protocol);

    NetlinkSocket(NetlinkSocket&&) = default;
    NetlinkSocket& operator=(NetlinkSocket&&) = default;
    NetlinkSocket(const NetlinkSocket&) = delete;
    NetlinkSocket& operator=(const NetlinkSocket&) = delete;

    // Sends the request under a fresh sequence number and hands every reply to on_message
    // until the dump ends, the request is acknowledged, or (ReplyEnd::OneMessage) its one
    // message has come. Replies of other sequence numbers
    // (left over from an earlier query) are skipped. Gives 0, or a negative errno: the kernel's
    // error for the request, or the socket's own failure.
    int Query(NetlinkRequest& request, const MessageCallback& on_message);

    int fd() const { return fd_.get(); }
    std::uint32_t port_id() const { return port_id_; }

  private:
    NetlinkSocket(base::UniqueFd fd, std::uint32_t port_id, std::uint32_t first_seq);
    int Send(const NetlinkRequest& request);
    int Receive(std::uint32_t seq, bool one_message, const MessageCallback& on_message);
    // Receives one datagram into the span, or into spill grown to the datagram's size when the
    // span is too small; gives where it landed and its length, or a negative errno.
    struct Datagram {
        const std::uint8_t* data = nullptr;
        long length = 0;
    };
    Datagram ReceiveDatagram(std::span<std::uint8_t> room, std::vector<std::uint8_t>& spill);
    // Receives one datagram into the span without asking its size first; one larger than the
    // span is an error (-EMSGSIZE), as its end is lost.
    Datagram ReceiveSmallDatagram(std::span<std::uint8_t> room);

    base::UniqueFd fd_;
    std::uint32_t port_id_ = 0;
    std::uint32_t next_seq_ = 1;
};

// What the receive loop does with one message of the reply stream. Pure, so the rules can be
// tested with crafted messages.
enum class ReplyStep { Deliver, Skip, Finished };
struct ReplyDecision {
    ReplyStep step = ReplyStep::Skip;
    int error = 0;  // with Finished: 0 or the negative errno the kernel gave
};
ReplyDecision ClassifyReply(const nlmsghdr& message, std::uint32_t seq, std::uint32_t port_id);

}  // namespace vesmo::linux_iphlp
