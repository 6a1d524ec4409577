// Reading netlink messages and their attributes from plain bytes, without a socket, so parsers
// can be fed crafted messages. Every reader checks lengths: a truncated attribute ends the walk.
#pragma once

#include <linux/netlink.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace vesmo::linux_iphlp {

using Bytes = std::span<const std::uint8_t>;

inline constexpr std::size_t AlignAttr(std::size_t n) { return (n + 3u) & ~std::size_t{3}; }

// Calls fn(type, payload) for each attribute (struct rtattr / struct nlattr layout: 16-bit
// length including the 4-byte header, 16-bit type) in bytes. The nested and byte-order flags of
// nlattr are masked off the type. Stops at the first attribute whose length does not fit.
template <typename Fn>
void ForEachAttribute(Bytes bytes, Fn&& fn) {
    std::size_t pos = 0;
    while (bytes.size() - pos >= 4) {
        std::uint16_t len = 0;
        std::uint16_t type = 0;
        std::memcpy(&len, bytes.data() + pos, 2);
        std::memcpy(&type, bytes.data() + pos + 2, 2);
        if (len < 4 || len > bytes.size() - pos) return;
        fn(static_cast<std::uint16_t>(type & NLA_TYPE_MASK), bytes.subspan(pos + 4, len - 4u));
        pos += AlignAttr(len);
        if (pos > bytes.size()) return;
    }
}

// The attributes of one level, by type; a type seen twice keeps its first payload.
class AttributeTable {
  public:
    AttributeTable(Bytes bytes, std::uint16_t max_type);
    // The payload of a type, or nothing when absent or beyond max_type.
    std::optional<Bytes> Get(std::uint16_t type) const;
    bool Has(std::uint16_t type) const { return Get(type).has_value(); }

  private:
    std::vector<std::optional<Bytes>> slots_;
};

// Fixed-size values: nothing unless the payload holds at least the value's size.
std::optional<std::uint8_t> ReadU8(std::optional<Bytes> payload);
std::optional<std::uint32_t> ReadU32(std::optional<Bytes> payload);
std::optional<std::uint64_t> ReadU64(std::optional<Bytes> payload);
// A string attribute up to its first NUL (or its end when it has none).
std::optional<std::string> ReadString(std::optional<Bytes> payload);

// A kernel structure that has grown over kernel versions: the bytes present are copied and the
// rest stays zero. Nothing when fewer than min_size bytes are there.
template <typename T>
std::optional<T> ReadStructPrefix(std::optional<Bytes> payload, std::size_t min_size = sizeof(T)) {
    if (!payload || payload->size() < min_size) return std::nullopt;
    T value{};
    std::memcpy(&value, payload->data(), payload->size() < sizeof(T) ? payload->size() : sizeof(T));
    return value;
}

// The fixed family header (ifinfomsg, rtmsg, ...) at the start of a message payload, and the
// attributes after it. Nothing when the payload is shorter than the header.
template <typename Header>
std::optional<Header> ReadFamilyHeader(Bytes payload) {
    if (payload.size() < sizeof(Header)) return std::nullopt;
    Header h;
    std::memcpy(&h, payload.data(), sizeof(Header));
    return h;
}
template <typename Header>
Bytes AttributesAfter(Bytes payload) {
    std::size_t start = NLMSG_ALIGN(sizeof(Header));
    return start >= payload.size() ? Bytes{} : payload.subspan(start);
}

// The payload of a message (what follows its nlmsghdr), bounded by nlmsg_len.
Bytes MessagePayload(const nlmsghdr& header);

}  // namespace vesmo::linux_iphlp
