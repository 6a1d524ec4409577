// Builds message payloads (family header, then attributes) the way the kernel lays them out, so
// parser tests can craft odd kernel data.
#pragma once

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <span>
#include <vector>

namespace testsupport {

class PayloadBuilder {
  public:
    template <typename H>
    PayloadBuilder& Header(const H& header) {
        Raw(&header, sizeof header);
        Pad();
        return *this;
    }
    PayloadBuilder& Attr(std::uint16_t type, const void* data, std::size_t len) {
        std::uint16_t head[2] = {static_cast<std::uint16_t>(4 + len), type};
        Raw(head, sizeof head);
        Raw(data, len);
        Pad();
        return *this;
    }
    PayloadBuilder& Attr(std::uint16_t type, std::initializer_list<std::uint8_t> bytes) {
        std::vector<std::uint8_t> v(bytes);
        return Attr(type, v.data(), v.size());
    }
    PayloadBuilder& Attr(std::uint16_t type, const PayloadBuilder& nested) {
        return Attr(type, nested.bytes_.data(), nested.bytes_.size());
    }
    PayloadBuilder& U32(std::uint16_t type, std::uint32_t value) { return Attr(type, &value, 4); }
    PayloadBuilder& U8(std::uint16_t type, std::uint8_t value) { return Attr(type, &value, 1); }
    PayloadBuilder& Str(std::uint16_t type, const char* text) {
        return Attr(type, text, std::strlen(text) + 1);
    }
    // Bytes as they are, no padding: for attributes that claim more than is there.
    PayloadBuilder& Raw(const void* data, std::size_t len) {
        const auto* p = static_cast<const std::uint8_t*>(data);
        bytes_.insert(bytes_.end(), p, p + len);
        return *this;
    }
    PayloadBuilder& Pad() {
        while (bytes_.size() % 4 != 0) bytes_.push_back(0);
        return *this;
    }

    std::span<const std::uint8_t> span() const { return bytes_; }
    const std::vector<std::uint8_t>& bytes() const { return bytes_; }

  private:
    std::vector<std::uint8_t> bytes_;
};

}  // namespace testsupport
