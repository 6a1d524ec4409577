// libFuzzer entry point for the lease file parsers: the first eight bytes are the file's time,
// the rest its content. Whatever the bytes, no parser overflows (the sanitizers stop the run) and
// a lease never expires before it was obtained.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string_view>

#include "platform/linux/lease_parsers.h"

namespace {

void Check(const std::optional<vesmo::linux_iphlp::DhcpLease>& lease, const char* parser) {
    if (!lease || !lease->obtained || !lease->expires) return;
    if (*lease->expires < *lease->obtained) {
        std::fprintf(stderr, "%s: a lease that expires before it was obtained\n", parser);
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vesmo::linux_iphlp;
    std::time_t written = 0;
    const std::size_t head = size < sizeof written ? size : sizeof written;
    std::memcpy(&written, data, head);
    const std::span<const std::uint8_t> content(data + head, size - head);
    const std::string_view text(reinterpret_cast<const char*>(content.data()), content.size());
    Check(ParseKeyValueLease(text, written), "key-value");
    Check(ParseDhclientLeases(text, "eth0"), "dhclient");
    Check(ParseDhcpMessageLease(content, written), "dhcpcd");
    return 0;
}
