#include "linux/netns.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <random>
#include <thread>
#include <utility>

#include "platform/iphlp/module.h"

namespace vesmo::test {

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
    if (pid == 0) {
        dup2(out[1], STDOUT_FILENO);
        execvp(args[0], args.data());
        _exit(127);
    }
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
    std::random_device random;
    std::string name = "vesmo-test-" + std::to_string(getpid()) + "-" +
                       std::to_string(random() % 1000000) + "-" + tag;
    CommandResult r = RunCommand({"ip", "netns", "add", name});
    if (r.status != 0) {
        if (why_not)
            *why_not = "`ip netns add " + name + "` failed with status " + std::to_string(r.status);
        return std::nullopt;
    }
    return NetworkNamespace(name);
}

NetworkNamespace::NetworkNamespace(NetworkNamespace&& other) noexcept
    : name_(std::move(other.name_)) {
    other.name_.clear();
}

NetworkNamespace::~NetworkNamespace() {
    if (!name_.empty()) RunCommand({"ip", "netns", "del", name_});
}

bool NetworkNamespace::Ip(const std::vector<std::string>& args) const {
    std::vector<std::string> argv = {"ip", "-n", name_};
    argv.insert(argv.end(), args.begin(), args.end());
    return RunOrReport(argv);
}

CommandResult NetworkNamespace::IpOutput(const std::vector<std::string>& args) const {
    std::vector<std::string> argv = {"ip", "-n", name_};
    argv.insert(argv.end(), args.begin(), args.end());
    return RunCommand(argv);
}

bool NetworkNamespace::Exec(const std::vector<std::string>& command) const {
    std::vector<std::string> argv = {"ip", "netns", "exec", name_};
    argv.insert(argv.end(), command.begin(), command.end());
    return RunOrReport(argv);
}

bool NetworkNamespace::RunInside(const std::function<void()>& fn) const {
    bool entered = false;
    std::thread worker([&] {
        int fd = open(("/run/netns/" + name_).c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return;
        entered = setns(fd, CLONE_NEWNET) == 0;
        close(fd);
        if (entered) fn();
    });
    worker.join();
    if (!entered) ADD_FAILURE() << "could not enter network namespace " << name_;
    return entered;
}

std::optional<NetworkNamespace::ThreadEntry> NetworkNamespace::EnterOnThisThread() const {
    int home = open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC);
    int fd = open(("/run/netns/" + name_).c_str(), O_RDONLY | O_CLOEXEC);
    const bool entered = home >= 0 && fd >= 0 && setns(fd, CLONE_NEWNET) == 0;
    if (fd >= 0) close(fd);
    if (!entered) {
        if (home >= 0) close(home);
        ADD_FAILURE() << "could not enter network namespace " << name_;
        return std::nullopt;
    }
    iphlp::TellModulesThreadNamespaceChanged();
    return ThreadEntry(home);
}

NetworkNamespace::ThreadEntry::ThreadEntry(ThreadEntry&& other) noexcept
    : home_(std::exchange(other.home_, -1)) {}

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
    auto probe = NetworkNamespace::Create("probe", &why);
    if (!probe) return "network namespaces cannot be made here: " + why;
    return std::nullopt;
}

}  // namespace vesmo::test
