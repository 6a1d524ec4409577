// GetTcpTable of the Linux module beside a bare sock_diag dump, the /proc/net/tcp fallback and
// `ss -tan state all > /dev/null`, in one run. Run it through bench/run_tcp.sh, which makes a
// namespace, loads it with sockets and runs this inside.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <linux/inet_diag.h>
#include <linux/netlink.h>
#include <linux/sock_diag.h>
#include <netinet/in.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "base/unique_fd.h"
#include "platform/iphlp/iphlp_types.h"
#include "platform/iphlp/module.h"
#include "platform/linux/fs_root.h"
#include "platform/linux/tcp_source.h"

extern char** environ;

namespace {

using base::UniqueFd;

std::string ExecutableFolder() {
    char path[4096] = {};
    const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
    std::string exe(path, n > 0 ? static_cast<std::size_t>(n) : 0);
    return exe.substr(0, exe.rfind('/'));
}

class ModuleTable {
  public:
    ModuleTable()
        : module_(
              iphlp::ModuleLoader::ForExecutable(ExecutableFolder()).LoadLibraryA("iphlpapi.dll")),
          get_(module_.Proc<iphlp::GetTcpTableFn>(iphlp::kGetTcpTable)) {}
    iphlp::GetTcpTableFn get() const { return get_; }

  private:
    iphlp::Module module_;
    iphlp::GetTcpTableFn get_;
};

// What the dialog does: the size query, then the call with a buffer of that size.
void BM_GetTcpTable_TwoCalls(benchmark::State& state) {
    ModuleTable module;
    if (module.get() == nullptr) return state.SkipWithError("module not found");
    std::size_t rows = 0;
    for (auto _ : state) {
        iphlp::ULONG size = 0;
        module.get()(nullptr, &size, 1);
        std::vector<std::byte> buffer(size);
        auto* table = reinterpret_cast<iphlp::MIB_TCPTABLE*>(buffer.data());
        if (module.get()(table, &size, 1) != iphlp::NO_ERROR) return state.SkipWithError("failed");
        rows = table->dwNumEntries;
    }
    state.counters["rows"] = static_cast<double>(rows);
}

// One call with a buffer that is already big enough: the cost of one table.
void BM_GetTcpTable_OneCall(benchmark::State& state) {
    ModuleTable module;
    if (module.get() == nullptr) return state.SkipWithError("module not found");
    iphlp::ULONG size = 0;
    module.get()(nullptr, &size, 1);
    std::vector<std::byte> buffer(size * 2);
    std::size_t rows = 0;
    for (auto _ : state) {
        iphlp::ULONG room = static_cast<iphlp::ULONG>(buffer.size());
        auto* table = reinterpret_cast<iphlp::MIB_TCPTABLE*>(buffer.data());
        if (module.get()(table, &room, 1) != iphlp::NO_ERROR) return state.SkipWithError("failed");
        rows = table->dwNumEntries;
    }
    state.counters["rows"] = static_cast<double>(rows);
}

// The /proc/net/tcp fallback, sorted, through the same path as the module.
void BM_ProcFallback_OneCall(benchmark::State& state) {
    const vesmo::linux_iphlp::FsRoot root;
    iphlp::ULONG size = 0;
    vesmo::linux_iphlp::FillTcpTable(root, vesmo::linux_iphlp::TcpSource::kProc, nullptr, &size, 1);
    std::vector<std::byte> buffer(size * 2);
    std::size_t rows = 0;
    for (auto _ : state) {
        iphlp::ULONG room = static_cast<iphlp::ULONG>(buffer.size());
        auto* table = reinterpret_cast<iphlp::MIB_TCPTABLE*>(buffer.data());
        if (vesmo::linux_iphlp::FillTcpTable(root, vesmo::linux_iphlp::TcpSource::kProc, table,
                                             &room, 1) != iphlp::NO_ERROR)
            return state.SkipWithError("failed");
        rows = table->dwNumEntries;
    }
    state.counters["rows"] = static_cast<double>(rows);
}

// The least any sock_diag reader must do: open a socket, send the request, receive every
// datagram and walk the messages, counting them.
void BM_BareSockDiagDump(benchmark::State& state) {
    std::vector<char> buffer(32768);
    std::size_t rows = 0;
    for (auto _ : state) {
        UniqueFd fd(::socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, NETLINK_SOCK_DIAG));
        struct {
            nlmsghdr header;
            inet_diag_req_v2 body;
        } request{};
        request.header.nlmsg_len = sizeof request;
        request.header.nlmsg_type = SOCK_DIAG_BY_FAMILY;
        request.header.nlmsg_flags = NLM_F_REQUEST | NLM_F_DUMP;
        request.header.nlmsg_seq = 1;
        request.body.sdiag_family = AF_INET;
        request.body.sdiag_protocol = IPPROTO_TCP;
        request.body.idiag_states = 0x1FFE;
        sockaddr_nl kernel{};
        kernel.nl_family = AF_NETLINK;
        if (::sendto(fd.get(), &request, sizeof request, 0, reinterpret_cast<sockaddr*>(&kernel),
                     sizeof kernel) < 0)
            return state.SkipWithError("sendto");
        std::size_t count = 0;
        for (bool done = false; !done;) {
            const ssize_t n = ::recv(fd.get(), buffer.data(), buffer.size(), 0);
            if (n <= 0) return state.SkipWithError("recv");
            int left = static_cast<int>(n);
            for (auto* msg = reinterpret_cast<const nlmsghdr*>(buffer.data()); NLMSG_OK(msg, left);
                 msg = NLMSG_NEXT(msg, left)) {
                if (msg->nlmsg_type == NLMSG_DONE || msg->nlmsg_type == NLMSG_ERROR) {
                    done = true;
                    break;
                }
                ++count;
            }
        }
        rows = count;
        benchmark::DoNotOptimize(rows);
    }
    state.counters["rows"] = static_cast<double>(rows);
}

// `ss -tan state all > /dev/null`, started directly with its output sent to /dev/null.
void BM_SsTanStateAll(benchmark::State& state) {
    char arg0[] = "ss", arg1[] = "-tan", arg2[] = "state", arg3[] = "all";
    char* argv[] = {arg0, arg1, arg2, arg3, nullptr};
    for (auto _ : state) {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        pid_t pid = 0;
        const int rc = posix_spawnp(&pid, "ss", &actions, nullptr, argv, environ);
        posix_spawn_file_actions_destroy(&actions);
        if (rc != 0) return state.SkipWithError("cannot start ss");
        int status = 0;
        ::waitpid(pid, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return state.SkipWithError("ss failed");
    }
}

BENCHMARK(BM_BareSockDiagDump)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GetTcpTable_OneCall)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_GetTcpTable_TwoCalls)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_ProcFallback_OneCall)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SsTanStateAll)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
