#include "platform/vcl/termination.h"

#include <sys/socket.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <utility>

namespace vcl {
namespace {

// The write end for the signal handler; a handler may touch nothing but these.
volatile std::sig_atomic_t g_write_fd = -1;
volatile std::sig_atomic_t g_signal_seen = 0;

extern "C" void OnTerminationSignal(int sig) {
    if (g_signal_seen != 0) {
        // The first one is still being handled: end as the signal's default action does.
        std::signal(sig, SIG_DFL);
        std::raise(sig);
        return;
    }
    g_signal_seen = 1;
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
    g_signal_seen = 0;
    notifier_ = std::make_unique<QSocketNotifier>(fds_[1], QSocketNotifier::Read);
    connect(notifier_.get(), &QSocketNotifier::activated, this, [this] {
        char buffer[16];
        while (::read(fds_[1], buffer, sizeof buffer) > 0) {
        }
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
