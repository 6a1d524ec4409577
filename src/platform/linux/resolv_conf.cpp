#include "platform/linux/resolv_conf.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <strings.h>

#include <algorithm>

namespace vesmo::linux_iphlp {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

// Splits a line into its blank-separated words.
std::vector<std::string_view> Words(std::string_view line) {
    std::vector<std::string_view> words;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && IsBlank(line[i])) ++i;
        std::size_t end = i;
        while (end < line.size() && !IsBlank(line[end])) ++end;
        if (end > i) words.push_back(line.substr(i, end - i));
        i = end;
    }
    return words;
}

template <typename Visit>
void ForEachLine(std::string_view text, Visit visit) {
    while (!text.empty()) {
        const auto end = text.find('\n');
        visit(text.substr(0, end));
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
    }
}

bool SameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && strncasecmp(a.data(), b.data(), a.size()) == 0;
}

}  // namespace

ResolverConfig ParseResolvConf(std::string_view text) {
    ResolverConfig config;
    ForEachLine(text, [&](std::string_view line) {
        if (line.empty() || line.front() == '#' || line.front() == ';') return;
        const auto words = Words(line);
        if (words.size() < 2) return;
        if (words[0] == "nameserver") {
            config.nameservers.emplace_back(words[1]);
        } else if (words[0] == "domain" || words[0] == "search") {
            // The two exclude each other: the later line replaces the earlier.
            if (words[1] == ".") {
                config.domain.reset();
            } else {
                std::string_view name = words[1];
                if (name.size() > 1 && name.back() == '.') name.remove_suffix(1);
                config.domain = std::string(name);
            }
        }
    });
    return config;
}

std::vector<std::string> Ipv4Nameservers(const ResolverConfig& config) {
    std::vector<std::string> servers;
    for (const std::string& server : config.nameservers) {
        in_addr addr{};
        if (inet_aton(server.c_str(), &addr) == 0) continue;
        char dotted[INET_ADDRSTRLEN] = {};
        inet_ntop(AF_INET, &addr, dotted, sizeof dotted);
        servers.emplace_back(dotted);
    }
    return servers;
}

bool NamesOnlyResolvedStub(const ResolverConfig& config) {
    return !config.nameservers.empty() &&
           std::all_of(config.nameservers.begin(), config.nameservers.end(),
                       [](const std::string& s) { return s == kResolvedStubAddress; });
}

std::optional<std::string> CanonicalNameFromHosts(std::string_view hosts_text,
                                                  std::string_view host_name) {
    std::optional<std::string> canonical;
    ForEachLine(hosts_text, [&](std::string_view line) {
        if (canonical) return;
        line = line.substr(0, line.find('#'));
        const auto words = Words(line);
        // words[0] is the address; the names follow, the canonical one first.
        for (std::size_t i = 1; i < words.size(); ++i) {
            if (SameName(words[i], host_name)) {
                canonical = std::string(words[1]);
                return;
            }
        }
    });
    return canonical;
}

std::string DomainOfName(std::string_view name) {
    const auto dot = name.find('.');
    if (dot == std::string_view::npos) return "";
    std::string_view domain = name.substr(dot + 1);
    if (!domain.empty() && domain.back() == '.') domain.remove_suffix(1);
    return std::string(domain);
}

}  // namespace vesmo::linux_iphlp
