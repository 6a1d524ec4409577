// Network namespaces for kernel tests: made with iproute2, entered by a helper thread, always
// deleted by their owner.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace vesmo::test {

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
    // Makes "vesmo-test-<pid>-<random>-<tag>"; nothing when it cannot be made, with the reason.
    static std::optional<NetworkNamespace> Create(const std::string& tag, std::string* why_not);
    ~NetworkNamespace();
    NetworkNamespace(NetworkNamespace&& other) noexcept;
    NetworkNamespace& operator=(NetworkNamespace&&) = delete;
    NetworkNamespace(const NetworkNamespace&) = delete;
    NetworkNamespace& operator=(const NetworkNamespace&) = delete;

    const std::string& name() const { return name_; }

    // Runs `ip -n NAME args...`.
    bool Ip(const std::vector<std::string>& args) const;
    CommandResult IpOutput(const std::vector<std::string>& args) const;
    // Runs a program inside the namespace (`ip netns exec`).
    bool Exec(const std::vector<std::string>& argv) const;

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
    explicit NetworkNamespace(std::string name) : name_(std::move(name)) {}
    std::string name_;
};

// Why kernel tests cannot run here, or nothing when they can.
std::optional<std::string> WhyNoNamespaces();

}  // namespace vesmo::test
