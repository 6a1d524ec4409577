// Known traffic for the end-to-end tests: "send IP PORT WIRE_BPS SECONDS PAYLOAD" paces UDP
// datagrams on monotonic time in 1 ms slices so that the link carries WIRE_BPS counting the 42
// bytes of Ethernet, IPv4 and UDP headers of each datagram; "sink PORT SECONDS" binds the port and
// never reads, so no ICMP port-unreachable replies come back.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

constexpr int kHeaderBytes = 42;

class Socket {
  public:
    Socket() : fd_(::socket(AF_INET, SOCK_DGRAM, 0)) {}
    ~Socket() {
        if (fd_ >= 0) ::close(fd_);
    }
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    int fd() const { return fd_; }

  private:
    int fd_;
};

sockaddr_in Address(const char* ip, int port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    if (ip != nullptr) inet_pton(AF_INET, ip, &a.sin_addr);
    return a;
}

int Sink(int port, int seconds) {
    Socket s;
    sockaddr_in a = Address("0.0.0.0", port);
    if (s.fd() < 0 || bind(s.fd(), reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
        std::perror("bind");
        return 1;
    }
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    return 0;
}

int Send(const char* ip, int port, double wire_bps, double seconds, int payload) {
    Socket s;
    const sockaddr_in to = Address(ip, port);
    std::vector<char> data(static_cast<std::size_t>(payload), 'v');
    const double wire_bytes_per_datagram = payload + kHeaderBytes;
    const auto start = std::chrono::steady_clock::now();
    long sent = 0;
    for (;;) {
        const double elapsed =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        if (elapsed >= seconds) break;
        const auto due = static_cast<long>(elapsed * wire_bps / 8.0 / wire_bytes_per_datagram);
        for (; sent < due; ++sent)
            sendto(s.fd(), data.data(), data.size(), 0, reinterpret_cast<const sockaddr*>(&to),
                   sizeof to);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    std::printf("%ld datagrams\n", sent);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 4 && std::strcmp(argv[1], "sink") == 0)
        return Sink(std::atoi(argv[2]), std::atoi(argv[3]));
    if (argc == 7 && std::strcmp(argv[1], "send") == 0)
        return Send(argv[2], std::atoi(argv[3]), std::atof(argv[4]), std::atof(argv[5]),
                    std::atoi(argv[6]));
    std::fprintf(stderr,
                 "usage: netpace sink PORT SECONDS | send IP PORT WIRE_BPS SECONDS PAYLOAD\n");
    return 2;
}
