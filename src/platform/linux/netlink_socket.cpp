#include "platform/linux/netlink_socket.h"

#include <sys/socket.h>
#include <sys/time.h>

#include <cerrno>
#include <cstring>
#include <ctime>

namespace vesmo::linux_iphlp {

NetlinkRequest::NetlinkRequest(std::uint16_t type, std::uint16_t flags, ReplyEnd end)
    : bytes_(NLMSG_HDRLEN, 0) {
    bytes_.reserve(256);
    header().nlmsg_len = NLMSG_HDRLEN;
    header().nlmsg_type = type;
    const bool dump = (flags & NLM_F_DUMP) == NLM_F_DUMP;
    one_message_ = !dump && end == ReplyEnd::OneMessage;
    // A request that is not a dump is acknowledged, so the receive loop knows where it ends,
    // unless its one reply message ends it.
    if (!dump && !one_message_) flags = static_cast<std::uint16_t>(flags | NLM_F_ACK);
    header().nlmsg_flags = static_cast<std::uint16_t>(flags | NLM_F_REQUEST);
}

nlmsghdr& NetlinkRequest::header() { return *reinterpret_cast<nlmsghdr*>(bytes_.data()); }
const nlmsghdr& NetlinkRequest::header() const {
    return *reinterpret_cast<const nlmsghdr*>(bytes_.data());
}

void NetlinkRequest::Append(const void* data, std::size_t len) {
    std::size_t at = bytes_.size();
    bytes_.resize(at + NLMSG_ALIGN(len), 0);
    std::memcpy(bytes_.data() + at, data, len);
    header().nlmsg_len = static_cast<std::uint32_t>(bytes_.size());
}

NetlinkRequest& NetlinkRequest::Attribute(std::uint16_t type, const void* data, std::size_t len) {
    std::uint16_t head[2] = {static_cast<std::uint16_t>(4 + len), type};
    std::size_t at = bytes_.size();
    bytes_.resize(at + AlignAttr(4 + len), 0);
    std::memcpy(bytes_.data() + at, head, sizeof head);
    if (len > 0) std::memcpy(bytes_.data() + at + 4, data, len);
    header().nlmsg_len = static_cast<std::uint32_t>(bytes_.size());
    return *this;
}

void NetlinkRequest::SetSequence(std::uint32_t seq) { header().nlmsg_seq = seq; }
std::uint32_t NetlinkRequest::sequence() const { return header().nlmsg_seq; }
bool NetlinkRequest::is_dump() const { return (header().nlmsg_flags & NLM_F_DUMP) == NLM_F_DUMP; }

ReplyDecision ClassifyReply(const nlmsghdr& message, std::uint32_t seq, std::uint32_t port_id) {
    if (message.nlmsg_seq != seq || (message.nlmsg_pid != 0 && message.nlmsg_pid != port_id))
        return {ReplyStep::Skip, 0};
    Bytes payload = MessagePayload(message);
    switch (message.nlmsg_type) {
        case NLMSG_NOOP:
            return {ReplyStep::Skip, 0};
        case NLMSG_ERROR: {
            // An error of 0 is the acknowledgement; a message too short to say is a failure.
            int error = -EBADMSG;
            if (payload.size() >= sizeof(int)) std::memcpy(&error, payload.data(), sizeof(int));
            return {ReplyStep::Finished, error > 0 ? -error : error};
        }
        case NLMSG_DONE: {
            // A dump that failed part-way says so in the int after the header.
            int error = 0;
            if (payload.size() >= sizeof(int)) std::memcpy(&error, payload.data(), sizeof(int));
            return {ReplyStep::Finished, error > 0 ? -error : error};
        }
        case NLMSG_OVERRUN:
            return {ReplyStep::Finished, -EOVERFLOW};
        default:
            return {ReplyStep::Deliver, 0};
    }
}

NetlinkSocket::NetlinkSocket(base::UniqueFd fd, std::uint32_t port_id, std::uint32_t first_seq)
    : fd_(std::move(fd)), port_id_(port_id), next_seq_(first_seq) {}

std::optional<NetlinkSocket> NetlinkSocket::Open(int protocol) {
    base::UniqueFd fd(::socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, protocol));
    if (!fd) return std::nullopt;
    // The kernel always answers; the timeout only guards against a query it silently dropped.
    timeval timeout{5, 0};
    ::setsockopt(fd.get(), SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    // Acknowledgements then carry only the header of the request, not all of it.
    int on = 1;
    ::setsockopt(fd.get(), SOL_NETLINK, NETLINK_CAP_ACK, &on, sizeof on);
    sockaddr_nl local{};
    local.nl_family = AF_NETLINK;
    if (::bind(fd.get(), reinterpret_cast<sockaddr*>(&local), sizeof local) != 0)
        return std::nullopt;
    socklen_t len = sizeof local;
    if (::getsockname(fd.get(), reinterpret_cast<sockaddr*>(&local), &len) != 0)
        return std::nullopt;
    // Start the sequence from the clock so replies meant for an earlier socket that had the
    // same port cannot match.
    auto first_seq = static_cast<std::uint32_t>(std::time(nullptr));
    return NetlinkSocket(std::move(fd), local.nl_pid, first_seq);
}

int NetlinkSocket::Query(NetlinkRequest& request, const MessageCallback& on_message) {
    std::uint32_t seq = next_seq_++;
    request.SetSequence(seq);
    if (int err = Send(request); err != 0) return err;
    return Receive(seq, request.ends_with_one_message(), on_message);
}

int NetlinkSocket::Send(const NetlinkRequest& request) {
    sockaddr_nl kernel{};
    kernel.nl_family = AF_NETLINK;
    for (;;) {
        ssize_t n = ::sendto(fd_.get(), request.data(), request.size(), 0,
                             reinterpret_cast<sockaddr*>(&kernel), sizeof kernel);
        if (n >= 0) return static_cast<std::size_t>(n) == request.size() ? 0 : -EMSGSIZE;
        if (errno != EINTR) return -errno;
    }
}

NetlinkSocket::Datagram NetlinkSocket::ReceiveDatagram(std::span<std::uint8_t> room,
                                                       std::vector<std::uint8_t>& spill) {
    // Peek at the size first: a single message of a big dump (a link with many VFs) can exceed
    // any fixed buffer, and a truncated datagram would be lost.
    ssize_t size;
    do {
        size = ::recv(fd_.get(), nullptr, 0, MSG_PEEK | MSG_TRUNC);
    } while (size < 0 && errno == EINTR);
    if (size < 0) return {nullptr, -errno};
    std::uint8_t* target = room.data();
    std::size_t capacity = room.size();
    if (static_cast<std::size_t>(size) > capacity) {
        if (spill.size() < static_cast<std::size_t>(size))
            spill.resize(static_cast<std::size_t>(size));
        target = spill.data();
        capacity = spill.size();
    }
    for (;;) {
        sockaddr_nl from{};
        socklen_t from_len = sizeof from;
        ssize_t n = ::recvfrom(fd_.get(), target, capacity, 0, reinterpret_cast<sockaddr*>(&from),
                               &from_len);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return {nullptr, -errno};
        if (from.nl_pid != 0) return {target, 0};  // not from the kernel: ignore it
        return {target, n};
    }
}

NetlinkSocket::Datagram NetlinkSocket::ReceiveSmallDatagram(std::span<std::uint8_t> room) {
    for (;;) {
        sockaddr_nl from{};
        socklen_t from_len = sizeof from;
        ssize_t n = ::recvfrom(fd_.get(), room.data(), room.size(), MSG_TRUNC,
                               reinterpret_cast<sockaddr*>(&from), &from_len);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return {nullptr, -errno};
        if (static_cast<std::size_t>(n) > room.size()) return {nullptr, -EMSGSIZE};
        if (from.nl_pid != 0) return {room.data(), 0};  // not from the kernel: ignore it
        return {room.data(), n};
    }
}

int NetlinkSocket::Receive(std::uint32_t seq, bool one_message, const MessageCallback& on_message) {
    // The kernel fills dump datagrams up to 32 KiB (more only for a single larger message):
    // a buffer on the stack takes them without an allocation per query.
    alignas(nlmsghdr) std::uint8_t room[32768];
    std::vector<std::uint8_t> spill;
    for (;;) {
        Datagram datagram = one_message ? ReceiveSmallDatagram(room) : ReceiveDatagram(room, spill);
        if (datagram.length < 0) return static_cast<int>(datagram.length);
        auto remaining = static_cast<int>(datagram.length);
        for (auto* msg = reinterpret_cast<const nlmsghdr*>(datagram.data); NLMSG_OK(msg, remaining);
             msg = NLMSG_NEXT(msg, remaining)) {
            ReplyDecision decision = ClassifyReply(*msg, seq, port_id_);
            if (decision.step == ReplyStep::Finished) return decision.error;
            if (decision.step == ReplyStep::Deliver) {
                on_message(*msg);
                if (one_message) return 0;
            }
        }
    }
}

}  // namespace vesmo::linux_iphlp
