// A network namespace with N ifb links for the benchmarks, removed with its links at the end.
#pragma once

#include <fcntl.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "base/unique_fd.h"
#include "platform/iphlp/module.h"

namespace benchns {

using base::UniqueFd;

inline int Run(const std::vector<std::string>& argv) {
    pid_t pid = fork();
    if (pid == 0) {
        std::vector<char*> args;
        for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
        args.push_back(nullptr);
        execvp(args[0], args.data());
        _exit(127);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A namespace holding `links` ifb links; deleted with its links when this goes away.
class BenchNamespace {
  public:
    BenchNamespace(int links) {
        std::random_device random;
        name_ = "vesmo-bench-" + std::to_string(getpid()) + "-" +
                std::to_string(random() % 100000) + "-" + std::to_string(links);
        if (Run({"ip", "netns", "add", name_}) != 0) {
            name_.clear();
            return;
        }
        std::string batch = "/tmp/" + name_ + ".batch";
        {
            std::ofstream out(batch);
            for (int i = 0; i < links; ++i)
                out << "link add ifb" << i << " type ifb\nlink set ifb" << i << " up\n";
        }
        ok_ = Run({"ip", "-n", name_, "-batch", batch}) == 0;
        std::remove(batch.c_str());
        fd_ = UniqueFd(open(("/run/netns/" + name_).c_str(), O_RDONLY | O_CLOEXEC));
        ok_ = ok_ && static_cast<bool>(fd_);
    }
    ~BenchNamespace() {
        fd_.reset();
        if (!name_.empty()) Run({"ip", "netns", "del", name_});
    }
    BenchNamespace(const BenchNamespace&) = delete;
    BenchNamespace& operator=(const BenchNamespace&) = delete;
    bool ok() const { return ok_; }
    // Moves the calling thread in; the loaded module then drops the socket it kept for the thread.
    bool Enter() const {
        if (setns(fd_.get(), CLONE_NEWNET) != 0) return false;
        iphlp::TellModulesThreadNamespaceChanged();
        return true;
    }

  private:
    std::string name_;
    UniqueFd fd_;
    bool ok_ = false;
};

}  // namespace benchns
