#include "platform/linux/proc_tcp.h"

#include <charconv>
#include <cstdint>
#include <cstring>
#include <optional>

#include "platform/linux/tcp_table.h"

namespace vesmo::linux_iphlp {

namespace {

// Reads exactly `digits` hexadecimal digits from the front of `text`.
std::optional<std::uint32_t> TakeHex(std::string_view& text, std::size_t digits) {
    if (text.size() < digits) return std::nullopt;
    std::uint32_t value = 0;
    for (std::size_t i = 0; i < digits; ++i) {
        const char c = text[i];
        std::uint32_t nibble = 0;
        if (c >= '0' && c <= '9') {
            nibble = static_cast<std::uint32_t>(c - '0');
        } else if (c >= 'A' && c <= 'F') {
            nibble = static_cast<std::uint32_t>(c - 'A' + 10);
        } else if (c >= 'a' && c <= 'f') {
            nibble = static_cast<std::uint32_t>(c - 'a' + 10);
        } else {
            return std::nullopt;
        }
        value = value << 4 | nibble;
    }
    text.remove_prefix(digits);
    return value;
}

bool TakeChar(std::string_view& text, char wanted) {
    if (text.empty() || text.front() != wanted) return false;
    text.remove_prefix(1);
    return true;
}

void SkipBlanks(std::string_view& text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
}

// "0100007F:0016": the address word and the port.
bool TakeEndpoint(std::string_view& text, iphlp::DWORD& addr, iphlp::DWORD& port) {
    const auto a = TakeHex(text, 8);
    if (!a || !TakeChar(text, ':')) return false;
    const auto p = TakeHex(text, 4);
    if (!p) return false;
    addr = *a;
    port = PortField(static_cast<std::uint16_t>(*p));
    return true;
}

// "00000000000000000000000001000000:0016": four address words and the port.
bool TakeEndpoint6(std::string_view& text, iphlp::IN6_ADDR& addr, iphlp::DWORD& port) {
    for (int word = 0; word < 4; ++word) {
        const auto w = TakeHex(text, 8);
        if (!w) return false;
        std::memcpy(addr.Byte + 4 * word, &*w, 4);
    }
    if (!TakeChar(text, ':')) return false;
    const auto p = TakeHex(text, 4);
    if (!p) return false;
    port = PortField(static_cast<std::uint16_t>(*p));
    return true;
}

// The state after the two endpoints, ending its field.
std::optional<iphlp::DWORD> TakeState(std::string_view& line) {
    SkipBlanks(line);
    const auto state = TakeHex(line, 2);
    if (!state || (!line.empty() && line.front() != ' ')) return std::nullopt;
    return PublishedTcpState(*state);
}

std::optional<iphlp::MIB_TCP6ROW> ParseLine6(std::string_view line) {
    const auto colon = line.find(':');
    if (colon == std::string_view::npos) return std::nullopt;
    line.remove_prefix(colon + 1);
    iphlp::MIB_TCP6ROW row{};
    SkipBlanks(line);
    if (!TakeEndpoint6(line, row.LocalAddr, row.dwLocalPort)) return std::nullopt;
    SkipBlanks(line);
    if (!TakeEndpoint6(line, row.RemoteAddr, row.dwRemotePort)) return std::nullopt;
    const auto state = TakeState(line);
    if (!state) return std::nullopt;
    row.State = *state;
    return row;
}

// One line: "  sl: local remote st ...".
std::optional<iphlp::MIB_TCPROW> ParseLine(std::string_view line) {
    const auto colon = line.find(':');
    if (colon == std::string_view::npos) return std::nullopt;
    line.remove_prefix(colon + 1);
    iphlp::MIB_TCPROW row{};
    SkipBlanks(line);
    if (!TakeEndpoint(line, row.dwLocalAddr, row.dwLocalPort)) return std::nullopt;
    SkipBlanks(line);
    if (!TakeEndpoint(line, row.dwRemoteAddr, row.dwRemotePort)) return std::nullopt;
    const auto state = TakeState(line);
    if (!state) return std::nullopt;
    row.dwState = *state;
    return row;
}

}  // namespace

namespace {
template <typename Row, typename Parse>
std::vector<Row> ParseLines(std::string_view text, std::size_t bytes_per_line, Parse parse) {
    std::vector<Row> rows;
    // Reserving once saves the regrowths on large tables.
    rows.reserve(text.size() / bytes_per_line + 1);
    while (!text.empty()) {
        const auto end = text.find('\n');
        const std::string_view line = text.substr(0, end);
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (auto row = parse(line)) rows.push_back(*row);
    }
    return rows;
}
}  // namespace

std::vector<iphlp::MIB_TCPROW> ParseProcNetTcp(std::string_view text) {
    return ParseLines<iphlp::MIB_TCPROW>(text, 150, ParseLine);
}

std::vector<iphlp::MIB_TCP6ROW> ParseProcNetTcp6(std::string_view text) {
    return ParseLines<iphlp::MIB_TCP6ROW>(text, 175, ParseLine6);
}

std::optional<std::size_t> ParseSockstat6TcpCount(std::string_view text) {
    constexpr std::string_view kTag = "TCP6:";
    const std::size_t at = text.starts_with(kTag) ? 0 : text.find("\nTCP6:");
    if (at == std::string_view::npos) return std::nullopt;
    std::string_view line = text.substr(at == 0 ? kTag.size() : at + 1 + kTag.size());
    line = line.substr(0, line.find('\n'));
    SkipBlanks(line);
    if (!line.starts_with("inuse ")) return std::nullopt;
    line.remove_prefix(6);
    std::size_t number = 0;
    const auto [end, ec] = std::from_chars(line.data(), line.data() + line.size(), number);
    if (ec != std::errc{} || end == line.data()) return std::nullopt;
    return number;
}

std::optional<std::size_t> ParseSockstatTcpCount(std::string_view text) {
    constexpr std::string_view kTag = "TCP:";
    std::size_t at = text.starts_with(kTag) ? 0 : text.find("\nTCP:");
    if (at == std::string_view::npos) return std::nullopt;
    std::string_view line = text.substr(at == 0 ? 0 : at + 1);
    line = line.substr(kTag.size(), line.find('\n') - kTag.size());
    std::optional<std::size_t> inuse, tw;
    // Name-value pairs: "inuse 5 orphan 0 tw 2 alloc 7 mem 1".
    while (!line.empty()) {
        SkipBlanks(line);
        const std::string_view name = line.substr(0, line.find(' '));
        line.remove_prefix(name.size());
        SkipBlanks(line);
        const std::string_view value = line.substr(0, line.find(' '));
        line.remove_prefix(value.size());
        std::size_t number = 0;
        const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), number);
        if (ec != std::errc{} || end != value.data() + value.size()) break;
        if (name == "inuse") inuse = number;
        if (name == "tw") tw = number;
    }
    if (!inuse || !tw) return std::nullopt;
    return *inuse + *tw;
}

}  // namespace vesmo::linux_iphlp
