// Running a command, and a network namespace that lives as long as its owner.
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace vesmo::testing {

// Runs argv[0] found on PATH with `env` added to the environment; gives its exit status, or -1
// when it could not be run or did not exit normally.
inline int RunCommand(const std::vector<std::string>& argv,
                      const std::vector<std::pair<std::string, std::string>>& env = {}) {
    const pid_t pid = ::fork();
    if (pid < 0) return -1;
    if (pid == 0) {
        for (const auto& [name, value] : env) ::setenv(name.c_str(), value.c_str(), 1);
        std::vector<char*> args;
        for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        ::execvp(args[0], args.data());
        ::_exit(127);
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// `ip netns add vesmo-test-<random>`, removed again by the destructor.
class NetworkNamespace {
  public:
    NetworkNamespace() {
        std::random_device random;
        name_ =
            "vesmo-test-" + std::to_string(::getpid()) + "-" + std::to_string(random() % 100000);
        ok_ = RunCommand({"ip", "netns", "add", name_}) == 0;
    }
    ~NetworkNamespace() {
        if (ok_) RunCommand({"ip", "netns", "del", name_});
    }
    NetworkNamespace(const NetworkNamespace&) = delete;
    NetworkNamespace& operator=(const NetworkNamespace&) = delete;

    bool ok() const { return ok_; }
    const std::string& name() const { return name_; }

  private:
    std::string name_;
    bool ok_ = false;
};

}  // namespace vesmo::testing
