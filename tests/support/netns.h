// Network namespaces for kernel tests. Each has no name: it is held by a descriptor of the test
// process (and by whatever runs inside it), so the kernel removes it when the test ends, even
// when the test is killed.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "base/unique_fd.h"

namespace testsupport {

struct CommandResult {
    int status = -1;     // exit status, or -1 when it could not run or was killed
    std::string output;  // standard output
};

// Runs a program directly (no shell) and waits for it; its standard error is passed through.
CommandResult RunCommand(const std::vector<std::string>& argv);

// Runs the command and reports a failure (with the command line) when it does not exit with 0.
bool RunOrReport(const std::vector<std::string>& argv);

class NetworkNamespace {
  public:
    // Makes a new namespace; nothing when it cannot be made, with the reason. The tag names it
    // in messages only.
    static std::optional<NetworkNamespace> Create(const std::string& tag, std::string* why_not);
    NetworkNamespace(NetworkNamespace&& other) noexcept = default;
    NetworkNamespace& operator=(NetworkNamespace&&) = delete;
    NetworkNamespace(const NetworkNamespace&) = delete;
    NetworkNamespace& operator=(const NetworkNamespace&) = delete;

    const std::string& name() const { return name_; }
    // A file that opens the namespace, for other programs of this test (`ip link ... netns PATH`,
    // `nsenter --net=PATH`); valid while this object lives.
    const std::string& path() const { return path_; }

    // Runs `ip args...` inside the namespace.
    bool Ip(const std::vector<std::string>& args) const;
    CommandResult IpOutput(const std::vector<std::string>& args) const;
    // The command line that runs `command` inside the namespace, seeing the namespace's own links
    // in /sys as well, under the same process id (nothing forks on the way).
    std::vector<std::string> Inside(const std::vector<std::string>& command) const;
    // Runs a program inside the namespace and reports a failure when it fails.
    bool Exec(const std::vector<std::string>& command) const;

    // Calls fn on a thread that has entered the namespace, and waits for it. Sockets made
    // there stay in the namespace after the thread ends. False when the thread could not enter.
    bool RunInside(const std::function<void()>& fn) const;

    // Moves the calling thread into the namespace until the guard goes, then back where it was:
    // for code that must run on one thread, such as a window. Both moves are told to the loaded
    // IP Helper modules, so the sockets they keep for the thread follow it.
    class ThreadEntry {
      public:
        ThreadEntry(ThreadEntry&& other) noexcept;
        ThreadEntry& operator=(ThreadEntry&&) = delete;
        ThreadEntry(const ThreadEntry&) = delete;
        ThreadEntry& operator=(const ThreadEntry&) = delete;
        ~ThreadEntry();

      private:
        friend class NetworkNamespace;
        explicit ThreadEntry(int home) : home_(home) {}
        int home_ = -1;  // the namespace the thread came from
    };
    std::optional<ThreadEntry> EnterOnThisThread() const;

  private:
    NetworkNamespace(std::string name, base::UniqueFd fd);
    std::string name_;
    base::UniqueFd fd_;
    std::string path_;
};

// Why kernel tests cannot run here, or nothing when they can.
std::optional<std::string> WhyNoNamespaces();

}  // namespace testsupport
