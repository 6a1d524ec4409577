#include "platform/vcl/termination.h"

#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <utility>

namespace vcl {
namespace {

// Time the close has to finish before a further signal may cut it short. A session's end sends
// several signals at once; the ones that come with the first must not end the program unsaved.
constexpr std::int64_t kForceEndAfterNs = 2'000'000'000;

// The write end for the signal handler; a handler may touch nothing but these.
volatile std::sig_atomic_t g_write_fd = -1;
// Monotonic times in nanoseconds, 0 while not yet: the first signal, and the start of its close.
std::atomic<std::int64_t> g_first_signal_ns{0};
std::atomic<std::int64_t> g_close_started_ns{0};
static_assert(std::atomic<std::int64_t>::is_always_lock_free, "used in a signal handler");

std::int64_t MonotonicNs() {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);  // safe in a signal handler
    return std::int64_t{now.tv_sec} * 1'000'000'000 + now.tv_nsec;
}

extern "C" void OnTerminationSignal(int sig) {
    const std::int64_t now = MonotonicNs();
    std::int64_t first = 0;
    if (!g_first_signal_ns.compare_exchange_strong(first, now)) {
        // A further signal joins the close under way, unless the close (or, in a loop that never
        // got to it, the first signal) is long past: then the end hangs, and this one ends the
        // program as the signal's default action does.
        const std::int64_t close_started = g_close_started_ns.load();
        const std::int64_t since = close_started != 0 ? close_started : first;
        if (now - since < kForceEndAfterNs) return;
        std::signal(sig, SIG_DFL);
        std::raise(sig);
        return;
    }
    const int fd = g_write_fd;
    if (fd < 0) return;
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(fd, &byte, 1);
}

constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};

std::function<void()>& ExitFunction() {
    static std::function<void()> on_exit;
    return on_exit;
}

extern "C" void RunExitFunction() {
    // Taken out first, so that an exit() called from inside it cannot run it again.
    std::function<void()> on_exit = std::exchange(ExitFunction(), nullptr);
    if (on_exit) on_exit();
}

}  // namespace

TerminationSignals::TerminationSignals(std::function<void()> on_signal)
    : on_signal_(std::move(on_signal)) {
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, fds_) != 0) return;
    g_write_fd = fds_[0];
    g_first_signal_ns = 0;
    g_close_started_ns = 0;
    notifier_ = std::make_unique<QSocketNotifier>(fds_[1], QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, [this] {
        char buffer[16];
        while (::read(fds_[1], buffer, sizeof buffer) > 0) {
        }
        g_close_started_ns = MonotonicNs();
        if (on_signal_) on_signal_();
    });
    struct sigaction action {};
    action.sa_handler = OnTerminationSignal;
    sigemptyset(&action.sa_mask);
    for (int sig : kSignals) sigaddset(&action.sa_mask, sig);
    action.sa_flags = SA_RESTART;
    for (int sig : kSignals) ::sigaction(sig, &action, nullptr);
}

TerminationSignals::~TerminationSignals() {
    struct sigaction action {};
    action.sa_handler = SIG_DFL;
    sigemptyset(&action.sa_mask);
    for (int sig : kSignals) ::sigaction(sig, &action, nullptr);
    g_write_fd = -1;
    notifier_.reset();
    for (int& fd : fds_) {
        if (fd >= 0) ::close(fd);
        fd = -1;
    }
}

ExitWithoutClose::ExitWithoutClose(std::function<void()> on_exit) {
    // Made before the handler is registered, so it is destroyed only after the handler has run.
    std::function<void()>& slot = ExitFunction();
    static const bool registered = std::atexit(RunExitFunction) == 0;
    if (registered) slot = std::move(on_exit);
}

ExitWithoutClose::~ExitWithoutClose() { ExitFunction() = nullptr; }

}  // namespace vcl
