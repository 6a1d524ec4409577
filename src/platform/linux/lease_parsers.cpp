#include "platform/linux/lease_parsers.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <charconv>
#include <string>
#include <vector>

namespace vesmo::linux_iphlp {

namespace {

std::optional<std::uint32_t> ParseIpv4(std::string_view text) {
    if (text.empty() || text.size() >= INET_ADDRSTRLEN) return std::nullopt;
    char buffer[INET_ADDRSTRLEN] = {};
    text.copy(buffer, text.size());
    in_addr addr{};
    if (inet_pton(AF_INET, buffer, &addr) != 1) return std::nullopt;
    return addr.s_addr;
}

template <typename Number>
std::optional<Number> ParseNumber(std::string_view text) {
    Number value{};
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc{} || end != text.data() + text.size()) return std::nullopt;
    return value;
}

std::string_view Trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

// --- dhclient's lease database -------------------------------------------------------------

struct Token {
    enum Kind { kWord, kString, kOpen, kClose, kEnd } kind;
    std::string_view text;
};

// Words, quoted strings, braces and semicolons; '#' starts a comment up to the line's end.
std::vector<Token> Tokenize(std::string_view text) {
    std::vector<Token> tokens;
    std::size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (c == ' ' || c == '\t' || c == '\r' || c == '\n') {
            ++i;
        } else if (c == '#') {
            while (i < text.size() && text[i] != '\n') ++i;
        } else if (c == '{' || c == '}' || c == ';') {
            const Token::Kind kind = c == '{'   ? Token::kOpen
                                     : c == '}' ? Token::kClose
                                                : Token::kEnd;
            tokens.push_back({kind, text.substr(i, 1)});
            ++i;
        } else if (c == '"') {
            std::size_t end = i + 1;
            while (end < text.size() && text[end] != '"') end += text[end] == '\\' ? 2 : 1;
            end = std::min(end, text.size());
            tokens.push_back({Token::kString, text.substr(i + 1, end - i - 1)});
            i = end + 1;
        } else {
            std::size_t end = i;
            while (end < text.size() &&
                   std::string_view(" \t\r\n{};\"#").find(text[end]) == std::string_view::npos)
                ++end;
            tokens.push_back({Token::kWord, text.substr(i, end - i)});
            i = end;
        }
    }
    return tokens;
}

// Splits "a<sep>b<sep>c" into three numbers within their ranges.
bool ParseTriple(std::string_view text, char separator, const int (&low)[3], const int (&high)[3],
                 int (&out)[3]) {
    for (int i = 0; i < 3; ++i) {
        const std::size_t end = i == 2 ? text.size() : text.find(separator);
        if (end == std::string_view::npos) return false;
        const auto value = ParseNumber<int>(text.substr(0, end));
        if (!value || *value < low[i] || *value > high[i]) return false;
        out[i] = *value;
        text.remove_prefix(i == 2 ? end : end + 1);
    }
    return true;
}

// "YYYY/MM/DD" "HH:MM:SS" in UTC; fields out of their ranges give nothing.
std::optional<std::time_t> ParseUtcDate(std::string_view date, std::string_view time) {
    int ymd[3] = {};
    int hms[3] = {};
    if (!ParseTriple(date, '/', {1, 1, 1}, {9999, 12, 31}, ymd) ||
        !ParseTriple(time, ':', {0, 0, 0}, {23, 59, 60}, hms))
        return std::nullopt;
    const int year = ymd[0], month = ymd[1], day = ymd[2];
    const int hour = hms[0], minute = hms[1], second = hms[2];
    std::tm tm{};
    tm.tm_year = year - 1900;
    tm.tm_mon = month - 1;
    tm.tm_mday = day;
    tm.tm_hour = hour;
    tm.tm_min = minute;
    tm.tm_sec = second;
    return timegm(&tm);
}

struct DhclientBlock {
    std::optional<std::string_view> interface;
    DhcpLease lease;
    std::optional<std::int64_t> lease_seconds;
};

void ApplyStatement(const std::vector<std::string_view>& words, DhclientBlock& block) {
    if (words.empty()) return;
    if (words[0] == "interface" && words.size() >= 2) {
        block.interface = words[1];
    } else if (words[0] == "fixed-address" && words.size() >= 2) {
        block.lease.address = ParseIpv4(words[1]).value_or(0);
    } else if (words[0] == "option" && words.size() >= 3) {
        if (words[1] == "dhcp-server-identifier") {
            block.lease.server = ParseIpv4(words[2]).value_or(0);
        } else if (words[1] == "dhcp-lease-time") {
            block.lease_seconds = ParseNumber<std::int64_t>(words[2]);
        }
    } else if (words[0] == "expire" && words.size() >= 3) {
        if (words[1] == "epoch") {
            block.lease.expires = ParseNumber<std::time_t>(words[2]);
        } else if (words.size() >= 4) {
            block.lease.expires = ParseUtcDate(words[2], words[3]);
        }
    }
}

// Reads the block whose '{' is at tokens[open]; gives the index after its '}'.
std::size_t ReadBlock(const std::vector<Token>& tokens, std::size_t open, DhclientBlock& block) {
    std::vector<std::string_view> words;
    int depth = 0;
    std::size_t i = open + 1;
    for (; i < tokens.size(); ++i) {
        const Token& token = tokens[i];
        if (token.kind == Token::kOpen) {
            ++depth;  // a nested block: not a lease field
        } else if (token.kind == Token::kClose) {
            if (depth == 0) return i + 1;
            --depth;
            words.clear();
        } else if (token.kind == Token::kEnd) {
            if (depth == 0) ApplyStatement(words, block);
            words.clear();
        } else {
            words.push_back(token.text);
        }
    }
    return i;
}

}  // namespace

std::optional<std::time_t> AddSeconds(std::time_t t, std::int64_t seconds) {
    std::time_t sum = 0;
    if (__builtin_add_overflow(t, seconds, &sum)) return std::nullopt;
    return sum;
}

std::optional<DhcpLease> ParseKeyValueLease(std::string_view text, std::time_t written) {
    DhcpLease lease;
    bool have_address = false;
    std::optional<std::int64_t> lifetime;
    while (!text.empty()) {
        const auto end = text.find('\n');
        const std::string_view line = Trim(text.substr(0, end));
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        if (line.empty() || line.front() == '#') continue;
        const auto eq = line.find('=');
        if (eq == std::string_view::npos) continue;
        const std::string_view key = Trim(line.substr(0, eq));
        const std::string_view value = Trim(line.substr(eq + 1));
        if (key == "ADDRESS") {
            if (auto addr = ParseIpv4(value)) {
                lease.address = *addr;
                have_address = true;
            }
        } else if (key == "SERVER_ADDRESS") {
            lease.server = ParseIpv4(value).value_or(0);
        } else if (key == "LIFETIME") {
            lifetime = ParseNumber<std::int64_t>(value);
        }
    }
    if (!have_address) return std::nullopt;
    // A lifetime that is negative or runs past what a time holds says nothing of the lease.
    if (lifetime && *lifetime >= 0) {
        if (const auto expires = AddSeconds(written, *lifetime)) {
            lease.obtained = written;
            lease.expires = expires;
        }
    }
    return lease;
}

std::optional<DhcpLease> ParseDhclientLeases(std::string_view text, std::string_view ifname) {
    const std::vector<Token> tokens = Tokenize(text);
    std::optional<DhcpLease> last;
    for (std::size_t i = 0; i < tokens.size();) {
        const bool opens_lease = tokens[i].kind == Token::kWord && tokens[i].text == "lease" &&
                                 i + 1 < tokens.size() && tokens[i + 1].kind == Token::kOpen;
        if (!opens_lease) {
            ++i;
            continue;
        }
        DhclientBlock block;
        i = ReadBlock(tokens, i + 1, block);
        if (block.interface && *block.interface != ifname) continue;
        if (block.lease.expires && block.lease_seconds && *block.lease_seconds >= 0)
            block.lease.obtained = AddSeconds(*block.lease.expires, -*block.lease_seconds);
        last = block.lease;
    }
    return last;
}

std::optional<DhcpLease> ParseDhcpMessageLease(std::span<const std::uint8_t> message,
                                               std::time_t written) {
    // Fixed BOOTP header of 236 bytes, then the magic cookie, then the options.
    constexpr std::size_t kYiaddr = 16;
    constexpr std::size_t kCookie = 236;
    constexpr std::size_t kOptions = 240;
    constexpr std::uint8_t kMagic[4] = {99, 130, 83, 99};
    if (message.size() < kOptions || message[0] != 2 /* BOOTREPLY */) return std::nullopt;
    for (std::size_t i = 0; i < 4; ++i)
        if (message[kCookie + i] != kMagic[i]) return std::nullopt;
    auto word_at = [&](std::size_t at) {
        std::uint32_t value = 0;
        for (std::size_t i = 0; i < 4; ++i) value = value << 8 | message[at + i];
        return value;  // host order
    };
    DhcpLease lease;
    lease.address = htonl(word_at(kYiaddr));
    std::optional<std::uint32_t> lease_seconds;
    for (std::size_t at = kOptions; at < message.size();) {
        const std::uint8_t code = message[at];
        if (code == 0) {  // pad
            ++at;
            continue;
        }
        if (code == 255 || at + 1 >= message.size()) break;  // end
        const std::size_t len = message[at + 1];
        const std::size_t data = at + 2;
        if (data + len > message.size()) break;
        if (code == 54 && len == 4) lease.server = htonl(word_at(data));
        if (code == 51 && len == 4) lease_seconds = word_at(data);
        at = data + len;
    }
    if (lease_seconds && *lease_seconds != 0xFFFFFFFFu) {
        if (const auto expires = AddSeconds(written, *lease_seconds)) {
            lease.obtained = written;
            lease.expires = expires;
        }
    }
    return lease;
}

}  // namespace vesmo::linux_iphlp
