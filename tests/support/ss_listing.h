// What `ss` lists of this network namespace's TCP sockets, as the kernel tests compare it with
// the module's tables: each socket's published state number and its two endpoint texts.
#pragma once

#include <cstdio>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace testsupport {

struct SsSocket {
    unsigned state = 0;  // 0 for a state ss names that the published table has no number for
    std::string local;
    std::string remote;
};

// family_flag is "-4" or "-6".
inline std::vector<SsSocket> ListTcpSockets(const std::string& family_flag) {
    static const std::map<std::string, unsigned> kStates = {
        {"ESTAB", 5},      {"SYN-SENT", 3},   {"SYN-RECV", 4}, {"FIN-WAIT-1", 6},
        {"FIN-WAIT-2", 7}, {"TIME-WAIT", 11}, {"UNCONN", 1},   {"CLOSE-WAIT", 8},
        {"LAST-ACK", 10},  {"LISTEN", 2},     {"CLOSING", 9}};
    std::vector<SsSocket> sockets;
    FILE* pipe = ::popen(("ss -H -t -a -n " + family_flag).c_str(), "r");
    if (pipe == nullptr) return sockets;
    char line[1024];
    while (std::fgets(line, sizeof line, pipe) != nullptr) {
        std::istringstream words(line);
        std::string state, recvq, sendq;
        SsSocket s;
        if (!(words >> state >> recvq >> sendq >> s.local >> s.remote)) continue;
        const auto known = kStates.find(state);
        s.state = known == kStates.end() ? 0u : known->second;
        sockets.push_back(std::move(s));
    }
    ::pclose(pipe);
    return sockets;
}

}  // namespace testsupport
