// One tick of per-program traffic beside the bare sock_diag dump it rests on, in one run: the
// dump of both families with tcp_info and nothing parsed, the module's socket table, and the
// whole tick (table, growth, whose each socket is, the sum of adapters, the rows). Run it through
// bench/run_programs.sh, which loads a namespace with idle connections that cross a veth.
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <unistd.h>

#include <string>

#include "platform/iphlp/iphlp_types.h"
#include "platform/iphlp/module.h"
#include "platform/linux/netlink_socket.h"
#include "platform/linux/tcp_sockets.h"
#include "programs/program_sampler.h"
#include "sampling/adapter_sum.h"

namespace {

namespace lx = vesmo::linux_iphlp;

std::string ExecutableFolder() {
    char path[4096] = {};
    const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
    std::string exe(path, n > 0 ? static_cast<std::size_t>(n) : 0);
    return exe.substr(0, exe.rfind('/'));
}

iphlp::Module LoadModule() {
    return iphlp::Module(iphlp::ModuleLoader::ForExecutable(ExecutableFolder()).LoadLibraryA("iphlpapi.dll"));
}

// The reference: the two dumps the table needs, on a kept socket, each message only counted.
void BM_BareDump(benchmark::State& state) {
    auto socket = lx::NetlinkSocket::Open(NETLINK_SOCK_DIAG);
    if (!socket) return state.SkipWithError("no sock_diag");
    std::size_t messages = 0;
    for (auto _ : state) {
        messages = 0;
        for (const std::uint8_t family : {std::uint8_t{AF_INET}, std::uint8_t{AF_INET6}}) {
            lx::NetlinkRequest request = lx::MakeTcpSocketDumpRequest(family);
            socket->Query(request, [&messages](const nlmsghdr&) { ++messages; });
        }
        benchmark::DoNotOptimize(messages);
    }
    state.counters["sockets"] = static_cast<double>(messages);
}

void BM_SocketTable(benchmark::State& state) {
    const iphlp::Module module = LoadModule();
    auto get = module.Proc<iphlp::VesmoGetTcpSocketTableFn>(iphlp::kVesmoGetTcpSocketTable);
    if (get == nullptr) return state.SkipWithError("module not found");
    iphlp::ULONG size = 0;
    get(nullptr, &size);
    std::vector<std::uint64_t> buffer(size / 4 + 1);
    std::size_t rows = 0;
    for (auto _ : state) {
        iphlp::ULONG room = static_cast<iphlp::ULONG>(buffer.size() * 8);
        auto* table = reinterpret_cast<iphlp::VESMO_TCPSOCKETTABLE*>(buffer.data());
        if (get(table, &room) != iphlp::NO_ERROR) return state.SkipWithError("failed");
        rows = table->dwNumEntries;
    }
    state.counters["sockets"] = static_cast<double>(rows);
}

// What the dialog does at each tick, without drawing.
void BM_ProgramTick(benchmark::State& state) {
    const iphlp::Module module = LoadModule();
    programs::ProgramSampler sampler(programs::SocketModuleOf(module), programs::SetupForThisProcess());
    if (!sampler.Available()) return state.SkipWithError("module not found");
    sampling::AdapterSum adapters(module);
    auto last = sampler.Take();
    adapters.Rebase();
    std::size_t programs_seen = 0;
    for (auto _ : state) {
        auto now = sampler.Take();
        const sampling::Growth growth = adapters.Advance();
        if (!now || !last) return state.SkipWithError("failed");
        const auto table = programs::MakeProgramTable(
            now->traffic, std::chrono::duration<double>(now->at - last->at).count(),
            {growth.in_octets, growth.out_octets});
        programs_seen = table.programs.size();
        last = std::move(now);
    }
    state.counters["programs"] = static_cast<double>(programs_seen);
}

// The dialog's first reading: every socket is new, so the user's processes are read (every
// descriptor of theirs) and each socket's owner is worked out.
void BM_FirstReading(benchmark::State& state) {
    const iphlp::Module module = LoadModule();
    std::size_t connections = 0;
    for (auto _ : state) {
        programs::ProgramSampler sampler(programs::SocketModuleOf(module), programs::SetupForThisProcess());
        const auto first = sampler.Take();
        if (!first) return state.SkipWithError("failed");
        connections = 0;
        for (const auto& program : first->traffic) connections += static_cast<std::size_t>(program.connections);
    }
    state.counters["connections"] = static_cast<double>(connections);
}

BENCHMARK(BM_BareDump)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SocketTable)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ProgramTick)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstReading)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
