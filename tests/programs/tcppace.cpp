// Known TCP traffic for the per-program tests and figures. "sink PORT SECONDS" accepts any number
// of connections and reads them all; "send IP PORT PAYLOAD_BPS SECONDS" sends payload paced on
// monotonic time in 1 ms slices; "short IP PORT COUNT BYTES GAP_MS" makes COUNT connections one
// after the other, each sending BYTES (paced at PAYLOAD_BPS when given) and closing, GAP_MS apart;
// "hold IP PORT COUNT READY_FILE" keeps COUNT idle connections open until SIGTERM, the ready file
// written once all are up. Each prints what it moved.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

sockaddr_in Address(const char* ip, int port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    inet_pton(AF_INET, ip, &a.sin_addr);
    return a;
}

// Ends the whole process when the connection fails, so callers get a connected descriptor and need
// no check of their own.
int Connect(const char* ip, int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_in to = Address(ip, port);
    if (fd < 0 || ::connect(fd, reinterpret_cast<const sockaddr*>(&to), sizeof to) != 0) {
        std::perror("connect");
        std::exit(1);
    }
    return fd;
}

// send may take only part of the data, so the loop moves on by what was accepted until nothing is
// left. With MSG_NOSIGNAL a closed peer shows up as a failed send and a false result, where
// SIGPIPE would end the process.
bool SendAll(int fd, const char* data, std::size_t n) {
    while (n > 0) {
        const ssize_t s = ::send(fd, data, n, MSG_NOSIGNAL);
        if (s <= 0) return false;
        data += s;
        n -= static_cast<std::size_t>(s);
    }
    return true;
}

int Sink(int port, double seconds) {
    // Non-blocking, so that the accept loop below ends with an error once the queue is empty and
    // does not hang there.
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    const int on = 1;
    ::setsockopt(listener, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    const sockaddr_in at = Address("0.0.0.0", port);
    if (::bind(listener, reinterpret_cast<const sockaddr*>(&at), sizeof at) != 0 ||
        ::listen(listener, 128) != 0) {
        std::perror("bind");
        return 1;
    }
    // Slot 0 is the listener for the whole run, and the loop tells it from clients by that
    // position.
    std::vector<pollfd> fds = {{listener, POLLIN, 0}};
    std::vector<char> buffer(1 << 16);
    long long total = 0;
    const auto end = Clock::now() + std::chrono::duration<double>(seconds);
    while (Clock::now() < end) {
        // The 100 ms limit brings the loop back to the deadline check even when no traffic
        // arrives.
        if (::poll(fds.data(), fds.size(), 100) <= 0) continue;
        // Goes by index because accepting appends to fds and may move its storage. Entries added
        // during this pass have revents 0 and are passed over until the next poll.
        for (std::size_t i = 0; i < fds.size(); ++i) {
            // Hang-ups and errors go on to recv as well: it hands out data still queued and then
            // returns 0 or less, which closes the client.
            if ((fds[i].revents & (POLLIN | POLLHUP | POLLERR)) == 0) continue;
            if (i == 0) {
                // Every waiting connection at once: thousands may queue up.
                for (;;) {
                    const int client =
                        ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
                    if (client < 0) break;
                    fds.push_back({client, POLLIN, 0});
                }
                continue;
            }
            // One read of at most 64 KiB per client and round, so a busy sender cannot starve the
            // others. What remains makes the next poll report the socket again.
            const ssize_t n = ::recv(fds[i].fd, buffer.data(), buffer.size(), 0);
            if (n > 0) {
                total += n;
            } else {
                ::close(fds[i].fd);
                // Descriptor 5 becomes -6. The extra 1 makes descriptor 0 negative too, and the
                // slot stays in place so that no index shifts during the pass.
                fds[i].fd = -fds[i].fd - 1;  // poll skips negative descriptors
            }
        }
    }
    std::printf("%lld bytes\n", total);
    return 0;
}

// Pacing compares the bytes sent with the bytes due since the start, not with a fixed amount per
// slice, so a sleep that runs long is made up in the next round. At 8000000 bit/s, 10 ms after the
// start 10000 bytes are due; if 9000 have gone out, 1000 follow.
int Send(const char* ip, int port, double payload_bps, double seconds) {
    const int fd = Connect(ip, port);
    std::vector<char> data(1 << 16, 's');
    const auto start = Clock::now();
    long long sent = 0;
    for (;;) {
        const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
        // Checked before the amount due is computed, so the total never exceeds payload_bps / 8 *
        // seconds.
        if (elapsed >= seconds) break;
        const auto due = static_cast<long long>(elapsed * payload_bps / 8.0);
        while (sent < due) {
            const std::size_t n = static_cast<std::size_t>(std::min<long long>(due - sent, data.size()));
            if (!SendAll(fd, data.data(), n)) return 1;
            sent += static_cast<long long>(n);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ::close(fd);
    std::printf("%lld bytes\n", sent);
    return 0;
}

// Sends n bytes on fd paced at payload_bps (0: as fast as the socket takes them).
bool SendPaced(int fd, std::size_t n, double payload_bps) {
    std::vector<char> data(1 << 16, 'c');
    const auto start = Clock::now();
    std::size_t sent = 0;
    while (sent < n) {
        // Without a rate everything is due at once, and the inner loop sends it without sleeping.
        std::size_t due = n;
        if (payload_bps > 0) {
            const double elapsed = std::chrono::duration<double>(Clock::now() - start).count();
            // Capped at n, since the time that passed may call for more bytes than the connection
            // is to carry.
            due = std::min(n, static_cast<std::size_t>(elapsed * payload_bps / 8.0));
        }
        while (sent < due) {
            const std::size_t chunk = std::min(due - sent, data.size());
            if (!SendAll(fd, data.data(), chunk)) return false;
            sent += chunk;
        }
        // No sleep after the last byte, so the caller can close the connection at once.
        if (sent < n) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Each connection is closed before the next one opens, and the gap also follows the last one. The
// pacing clock starts anew per connection, so connecting and waiting do not count towards the
// rate.
int Short(const char* ip, int port, int count, std::size_t bytes, int gap_ms, double payload_bps) {
    for (int i = 0; i < count; ++i) {
        const int fd = Connect(ip, port);
        if (!SendPaced(fd, bytes, payload_bps)) return 1;
        ::close(fd);
        std::this_thread::sleep_for(std::chrono::milliseconds(gap_ms));
    }
    // The product is what was really sent, because a failed send has returned before this point.
    std::printf("%zu bytes\n", bytes * static_cast<std::size_t>(count));
    return 0;
}

int Hold(const char* ip, int port, int count, const char* ready_file) {
    sigset_t stop;
    sigemptyset(&stop);
    sigaddset(&stop, SIGTERM);
    sigaddset(&stop, SIGINT);
    // Blocked before the first connection opens: a SIGTERM that arrives during the setup stays
    // pending for sigwait, where its default action would kill the process halfway.
    sigprocmask(SIG_BLOCK, &stop, nullptr);
    std::vector<int> held;
    for (int i = 0; i < count; ++i) held.push_back(Connect(ip, port));
    // Connect exits on failure, so the file appears only when all count connections are up.
    if (FILE* ready = std::fopen(ready_file, "w")) {
        std::fprintf(ready, "%d\n", count);
        std::fclose(ready);
    }
    int signal_number = 0;
    sigwait(&stop, &signal_number);
    for (const int fd : held) ::close(fd);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // Without arguments the mode is empty, matches no branch and ends in the usage text with exit
    // code 2. A known mode with the wrong number of arguments ends there too.
    const std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "sink" && argc == 4) return Sink(std::atoi(argv[2]), std::atof(argv[3]));
    if (mode == "send" && argc == 6)
        return Send(argv[2], std::atoi(argv[3]), std::atof(argv[4]), std::atof(argv[5]));
    if (mode == "short" && (argc == 7 || argc == 8))
        return Short(argv[2], std::atoi(argv[3]), std::atoi(argv[4]),
                     static_cast<std::size_t>(std::atol(argv[5])), std::atoi(argv[6]),
                     argc == 8 ? std::atof(argv[7]) : 0.0);
    if (mode == "hold" && argc == 6) return Hold(argv[2], std::atoi(argv[3]), std::atoi(argv[4]), argv[5]);
    std::fputs("usage: tcppace sink PORT SECONDS | send IP PORT PAYLOAD_BPS SECONDS | "
               "short IP PORT COUNT BYTES GAP_MS [PAYLOAD_BPS] | hold IP PORT COUNT READY_FILE\n",
               stderr);
    return 2;
}
