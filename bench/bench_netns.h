// A network namespace with N ifb links for the benchmarks, gone with its links at the end.
#pragma once

#include <fcntl.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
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

// A namespace holding `links` ifb links. It has no name: this object's descriptor holds it, so
// the kernel removes it with its links when this goes away or the benchmark is killed.
class BenchNamespace {
  public:
    BenchNamespace(int links) {
        // A thread of its own unshares, so the calling thread stays where it is.
        std::thread([this] {
            if (unshare(CLONE_NEWNET) == 0)
                fd_ = UniqueFd(open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC));
        }).join();
        if (!fd_) return;
        const std::string held =
            "/proc/" + std::to_string(getpid()) + "/fd/" + std::to_string(fd_.get());
        std::string batch =
            "/tmp/vesmo-bench-" + std::to_string(getpid()) + "-" + std::to_string(links) + ".batch";
        {
            std::ofstream out(batch);
            for (int i = 0; i < links; ++i)
                out << "link add ifb" << i << " type ifb\nlink set ifb" << i << " up\n";
        }
        ok_ = Run({"nsenter", "--net=" + held, "ip", "-batch", batch}) == 0;
        std::remove(batch.c_str());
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
    UniqueFd fd_;
    bool ok_ = false;
};

}  // namespace benchns
