// Holds a number of established loopback TCP sockets open until it is told to stop (SIGTERM), so
// the TCP table benchmark has a known load. Usage: tcp_socket_holder <sockets> <ready-file>.
// The ready file is created once every connection is up.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <vector>

#include "base/unique_fd.h"

using base::UniqueFd;

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <sockets> <ready-file>\n", argv[0]);
        return 2;
    }
    const long sockets = std::strtol(argv[1], nullptr, 10);
    UniqueFd listener(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    if (::bind(listener.get(), reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::listen(listener.get(), 4096) != 0 ||
        ::getsockname(listener.get(), reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        std::perror("listener");
        return 1;
    }
    // Each connection is two sockets of the table: the client's and the accepted one.
    std::vector<UniqueFd> held;
    held.reserve(static_cast<std::size_t>(sockets));
    for (long i = 0; i + 1 < sockets; i += 2) {
        UniqueFd client(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
        if (!client ||
            ::connect(client.get(), reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
            std::perror("connect");
            return 1;
        }
        UniqueFd server(::accept4(listener.get(), nullptr, nullptr, SOCK_CLOEXEC));
        if (!server) {
            std::perror("accept");
            return 1;
        }
        held.push_back(std::move(client));
        held.push_back(std::move(server));
    }
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGTERM);
    sigaddset(&stop, SIGINT);
    sigprocmask(SIG_BLOCK, &stop, nullptr);
    std::ofstream(argv[2]) << held.size() << "\n";
    int signal_number = 0;
    sigwait(&stop, &signal_number);
    return 0;
}
