/*
 * Runs commands and code inside network namespaces that are held only by an open descriptor.
 * Programs get in through a command line that opens the descriptor's path under /proc, while code
 * in this process gets in with setns, either on a short-lived thread or on the calling thread
 * until a guard goes. Commands go through one fork and exec helper that collects their output, and
 * failures become test failures where the caller asked for that.
 */
#include "support/netns.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>
#include <utility>

#include "platform/iphlp/module.h"

namespace testsupport {

CommandResult RunCommand(const std::vector<std::string>& argv) {
    CommandResult result;
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0) return result;
    std::vector<char*> args;
    for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = fork();
    if (pid < 0) {
        close(out[0]);
        close(out[1]);
        return result;
    }
    // The copy that dup2 makes lacks the close-on-exec flag, so standard output survives the exec
    // while both pipe descriptors close. execvp returns only on failure, and _exit then skips the
    // exit handlers inherited from the test process.
    if (pid == 0) {
        dup2(out[1], STDOUT_FILENO);
        execvp(args[0], args.data());
        _exit(127);
    }
    // The read loop sees the end of the output only once no write end is open, this one included.
    // Reading comes before waitpid because a child facing a full pipe would never exit.
    close(out[1]);
    char chunk[4096];
    for (;;) {
        ssize_t n = read(out[0], chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        result.output.append(chunk, static_cast<std::size_t>(n));
    }
    close(out[0]);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

namespace {
std::string Joined(const std::vector<std::string>& argv) {
    std::string text;
    for (const auto& a : argv) text += (text.empty() ? "" : " ") + a;
    return text;
}
}  // namespace

bool RunOrReport(const std::vector<std::string>& argv) {
    CommandResult r = RunCommand(argv);
    if (r.status != 0) ADD_FAILURE() << "command failed (" << r.status << "): " << Joined(argv);
    return r.status == 0;
}

std::optional<NetworkNamespace> NetworkNamespace::Create(const std::string& tag,
                                                         std::string* why_not) {
    // A thread of its own unshares, so the calling thread stays where it is; the descriptor then
    // holds the namespace after that thread ends.
    base::UniqueFd fd;
    int error = 0;
    std::thread maker([&] {
        if (unshare(CLONE_NEWNET) != 0) {
            // errno belongs to the thread, so it must be copied here for the caller to see it.
            error = errno;
            return;
        }
        // The path is thread-self because /proc/self would give the main thread's namespace, which
        // has not changed.
        fd = base::UniqueFd(open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC));
        if (!fd) error = errno;
    });
    maker.join();
    if (!fd) {
        if (why_not)
            *why_not =
                "a new network namespace could not be made: " + std::string(std::strerror(error));
        return std::nullopt;
    }
    return NetworkNamespace(tag, std::move(fd));
}

// The path is built from fd_, so fd_ must stay declared before path_. It holds the process id in
// numbers because /proc/self would mean the other program when that program opens it.
NetworkNamespace::NetworkNamespace(std::string name, base::UniqueFd fd)
    : name_(std::move(name)),
      fd_(std::move(fd)),
      path_("/proc/" + std::to_string(getpid()) + "/fd/" + std::to_string(fd_.get())) {}

bool NetworkNamespace::Ip(const std::vector<std::string>& args) const {
    std::vector<std::string> argv = {"ip"};
    argv.insert(argv.end(), args.begin(), args.end());
    return RunOrReport(Inside(argv));
}

CommandResult NetworkNamespace::IpOutput(const std::vector<std::string>& args) const {
    std::vector<std::string> argv = {"ip"};
    argv.insert(argv.end(), args.begin(), args.end());
    return RunCommand(Inside(argv));
}

std::vector<std::string> NetworkNamespace::Inside(const std::vector<std::string>& command) const {
    // As `ip netns exec` does: a private mount namespace in which /sys is mounted afresh, so that
    // it shows the namespace's links; nsenter and unshare exec without forking.
    std::vector<std::string> argv = {"nsenter",
                                     "--net=" + path_,
                                     "unshare",
                                     "--mount",
                                     "--propagation=private",
                                     "sh",
                                     "-c",
                                     "mount -t sysfs sysfs /sys && exec \"$@\"",
                                     "sh"};
    // The second "sh" fills $0, so the command starts at $1 and "$@" passes its arguments on
    // unsplit.
    argv.insert(argv.end(), command.begin(), command.end());
    return argv;
}

bool NetworkNamespace::Exec(const std::vector<std::string>& command) const {
    return RunOrReport(Inside(command));
}

bool NetworkNamespace::RunInside(const std::function<void()>& fn) const {
    bool entered = false;
    std::thread worker([&] {
        entered = setns(fd_.get(), CLONE_NEWNET) == 0;
        if (entered) fn();
    });
    worker.join();
    if (!entered) ADD_FAILURE() << "could not enter network namespace " << name_;
    return entered;
}

std::optional<NetworkNamespace::ThreadEntry> NetworkNamespace::EnterOnThisThread() const {
    // This must be opened before setns; afterwards the same path would give the new namespace and
    // the way back would be lost.
    int home = open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC);
    const bool entered = home >= 0 && setns(fd_.get(), CLONE_NEWNET) == 0;
    if (!entered) {
        if (home >= 0) close(home);
        ADD_FAILURE() << "could not enter network namespace " << name_;
        return std::nullopt;
    }
    iphlp::TellModulesThreadNamespaceChanged();
    return ThreadEntry(home);
}

// The source is left with -1, so its destructor does nothing and the thread goes back only once.
NetworkNamespace::ThreadEntry::ThreadEntry(ThreadEntry&& other) noexcept
    : home_(std::exchange(other.home_, -1)) {}

// setns acts on the calling thread, so the guard must be destroyed on the thread that entered.
NetworkNamespace::ThreadEntry::~ThreadEntry() {
    if (home_ < 0) return;
    if (setns(home_, CLONE_NEWNET) != 0) ADD_FAILURE() << "could not go back: " << errno;
    close(home_);
    iphlp::TellModulesThreadNamespaceChanged();
}

std::optional<std::string> WhyNoNamespaces() {
    if (geteuid() != 0)
        return std::string("network namespaces need root; run the kernel tests as root");
    std::string why;
    // Root may still be refused, so one namespace is really made; it is dropped on return.
    auto probe = NetworkNamespace::Create("probe", &why);
    if (!probe) return "network namespaces cannot be made here: " + why;
    return std::nullopt;
}

}  // namespace testsupport
