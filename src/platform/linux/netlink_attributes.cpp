#include "platform/linux/netlink_attributes.h"

namespace vesmo::linux_iphlp {

AttributeTable::AttributeTable(Bytes bytes, std::uint16_t max_type) : slots_(max_type + 1u) {
    ForEachAttribute(bytes, [this](std::uint16_t type, Bytes payload) {
        if (type < slots_.size() && !slots_[type]) slots_[type] = payload;
    });
}

std::optional<Bytes> AttributeTable::Get(std::uint16_t type) const {
    if (type >= slots_.size()) return std::nullopt;
    return slots_[type];
}

namespace {
template <typename T>
std::optional<T> ReadScalar(std::optional<Bytes> payload) {
    if (!payload || payload->size() < sizeof(T)) return std::nullopt;
    T value;
    std::memcpy(&value, payload->data(), sizeof(T));
    return value;
}
}  // namespace

std::optional<std::uint8_t> ReadU8(std::optional<Bytes> payload) {
    return ReadScalar<std::uint8_t>(payload);
}
std::optional<std::uint32_t> ReadU32(std::optional<Bytes> payload) {
    return ReadScalar<std::uint32_t>(payload);
}
std::optional<std::uint64_t> ReadU64(std::optional<Bytes> payload) {
    return ReadScalar<std::uint64_t>(payload);
}

std::optional<std::string> ReadString(std::optional<Bytes> payload) {
    if (!payload) return std::nullopt;
    const auto* begin = reinterpret_cast<const char*>(payload->data());
    std::size_t n = 0;
    while (n < payload->size() && begin[n] != '\0') ++n;
    return std::string(begin, n);
}

Bytes MessagePayload(const nlmsghdr& header) {
    if (header.nlmsg_len < NLMSG_HDRLEN) return {};
    const auto* base = reinterpret_cast<const std::uint8_t*>(&header);
    return Bytes(base + NLMSG_HDRLEN, header.nlmsg_len - NLMSG_HDRLEN);
}

}  // namespace vesmo::linux_iphlp
