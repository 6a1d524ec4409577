// Counter reading for one sampling tick with 1, 100 and 1000 adapters (ifb links in namespaces
// made here), side by side with one bare RTM_GETSTATS dump and with reading /proc/net/dev.
// Needs root; the namespaces are removed at the end.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <linux/if_link.h>
#include <linux/netlink.h>
#include <linux/rtnetlink.h>
#include <sched.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "base/unique_fd.h"
#include "bench_netns.h"
#include "platform/iphlp/iphlp_types.h"
#include "platform/iphlp/module.h"
#include "sampling/counters.h"

namespace {

using namespace iphlp;
using base::UniqueFd;
using benchns::BenchNamespace;

const int kSizes[] = {1, 100, 1000};

struct Setup {
    Module module;
    GetIfEntryFn if_entry = nullptr;
    GetAdaptersInfoFn adapters_info = nullptr;
    VesmoGetIfCounterTableFn counter_table = nullptr;
    std::map<int, std::unique_ptr<BenchNamespace>> namespaces;
};

// Enters the namespace of the size and gives its adapter indexes, as the program's interface
// menu holds them (from the adapter list).
bool Enter(const Setup& setup, benchmark::State& state, std::vector<std::uint32_t>& indexes) {
    auto& ns = setup.namespaces.at(static_cast<int>(state.range(0)));
    if (!ns->Enter()) {
        state.SkipWithError("cannot enter the namespace");
        return false;
    }
    ULONG size = 0;
    setup.adapters_info(nullptr, &size);
    std::vector<std::uint64_t> buffer(size / 8 + 1);
    auto* first = reinterpret_cast<IP_ADAPTER_INFO*>(buffer.data());
    if (setup.adapters_info(first, &size) != NO_ERROR) {
        state.SkipWithError("no adapter list");
        return false;
    }
    for (auto* a = first; a != nullptr; a = a->Next) indexes.push_back(a->Index);
    if (indexes.size() != static_cast<std::size_t>(state.range(0))) {
        state.SkipWithError("unexpected number of adapters");
        return false;
    }
    return true;
}

void BM_TickCounterTable(benchmark::State& state, const Setup& setup) {
    std::vector<std::uint32_t> indexes;
    if (!Enter(setup, state, indexes)) return;
    sampling::CounterReader reader({setup.if_entry, setup.counter_table});
    for (auto _ : state) {
        sampling::Reading r = reader.Read(indexes);
        if (r.failures != 0) state.SkipWithError("a reading failed");
        benchmark::DoNotOptimize(r.in_total);
    }
}

void BM_TickIfEntryPerIndex(benchmark::State& state, const Setup& setup) {
    std::vector<std::uint32_t> indexes;
    if (!Enter(setup, state, indexes)) return;
    sampling::CounterReader reader({setup.if_entry, nullptr});
    for (auto _ : state) {
        sampling::Reading r = reader.Read(indexes);
        if (r.failures != 0) state.SkipWithError("a reading failed");
        benchmark::DoNotOptimize(r.in_total);
    }
}

// The module's bulk call alone, into a buffer kept between calls.
void BM_CounterTableCall(benchmark::State& state, const Setup& setup) {
    std::vector<std::uint32_t> indexes;
    if (!Enter(setup, state, indexes)) return;
    std::vector<std::uint64_t> buffer(64 * 1024);
    for (auto _ : state) {
        ULONG size = static_cast<ULONG>(buffer.size() * 8);
        DWORD r =
            setup.counter_table(reinterpret_cast<VESMO_IFCOUNTERTABLE*>(buffer.data()), &size);
        benchmark::DoNotOptimize(r);
    }
}

// The reference: one RTM_GETSTATS dump on a socket kept open, the 64-bit octets summed.
void BM_BareStatsDump(benchmark::State& state, const Setup& setup) {
    std::vector<std::uint32_t> indexes;
    if (!Enter(setup, state, indexes)) return;
    UniqueFd fd(socket(AF_NETLINK, SOCK_RAW | SOCK_CLOEXEC, NETLINK_ROUTE));
    sockaddr_nl local{};
    local.nl_family = AF_NETLINK;
    bind(fd.get(), reinterpret_cast<sockaddr*>(&local), sizeof local);
    struct {
        nlmsghdr h;
        if_stats_msg m;
    } request{};
    request.h.nlmsg_len = sizeof request;
    request.h.nlmsg_type = RTM_GETSTATS;
    request.h.nlmsg_flags = NLM_F_REQUEST | NLM_F_DUMP;
    request.m.filter_mask = IFLA_STATS_FILTER_BIT(IFLA_STATS_LINK_64);
    std::vector<char> buffer(32768);
    std::uint32_t seq = 0;
    for (auto _ : state) {
        request.h.nlmsg_seq = ++seq;
        send(fd.get(), &request, sizeof request, 0);
        std::uint64_t total = 0;
        bool done = false;
        while (!done) {
            ssize_t n = recv(fd.get(), buffer.data(), buffer.size(), 0);
            if (n <= 0) break;
            int len = static_cast<int>(n);
            for (auto* h = reinterpret_cast<nlmsghdr*>(buffer.data()); NLMSG_OK(h, len);
                 h = NLMSG_NEXT(h, len)) {
                if (h->nlmsg_type == NLMSG_DONE || h->nlmsg_type == NLMSG_ERROR) {
                    done = true;
                    break;
                }
                auto* attr = reinterpret_cast<rtattr*>(static_cast<char*>(NLMSG_DATA(h)) +
                                                       NLMSG_ALIGN(sizeof(if_stats_msg)));
                if (attr->rta_type == IFLA_STATS_LINK_64)
                    total += reinterpret_cast<rtnl_link_stats64*>(RTA_DATA(attr))->rx_bytes;
            }
        }
        benchmark::DoNotOptimize(total);
    }
}

// What most monitors do: read /proc/net/dev and parse every line.
void BM_ProcNetDev(benchmark::State& state, const Setup& setup) {
    std::vector<std::uint32_t> indexes;
    if (!Enter(setup, state, indexes)) return;
    std::vector<char> buffer(1 << 20);
    for (auto _ : state) {
        UniqueFd fd(open("/proc/thread-self/net/dev", O_RDONLY | O_CLOEXEC));
        std::size_t used = 0;
        for (;;) {
            ssize_t n = read(fd.get(), buffer.data() + used, buffer.size() - used - 1);
            if (n <= 0) break;
            used += static_cast<std::size_t>(n);
        }
        buffer[used] = '\0';
        std::uint64_t total = 0;
        int links = 0;
        char* line = buffer.data();
        for (int skip = 0; skip < 2 && line; ++skip)
            line = std::strchr(line, '\n') ? std::strchr(line, '\n') + 1 : nullptr;
        while (line && *line) {
            char* colon = std::strchr(line, ':');
            if (!colon) break;
            char* p = colon + 1;
            std::uint64_t fields[16];
            for (auto& f : fields) f = std::strtoull(p, &p, 10);
            total += fields[0] + fields[8];
            ++links;
            char* end = std::strchr(p, '\n');
            line = end ? end + 1 : nullptr;
        }
        benchmark::DoNotOptimize(total);
        benchmark::DoNotOptimize(links);
    }
}

void Sizes(benchmark::internal::Benchmark* b) {
    for (int n : kSizes) b->Arg(n);
    b->Unit(benchmark::kMicrosecond);
}

void Register(const Setup& setup) {
    using Fn = void (*)(benchmark::State&, const Setup&);
    const std::pair<const char*, Fn> benchmarks[] = {
        {"BM_TickCounterTable", BM_TickCounterTable},
        {"BM_CounterTableCall", BM_CounterTableCall},
        {"BM_BareStatsDump", BM_BareStatsDump},
        {"BM_ProcNetDev", BM_ProcNetDev},
        {"BM_TickIfEntryPerIndex", BM_TickIfEntryPerIndex},
    };
    for (const auto& [name, fn] : benchmarks)
        benchmark::RegisterBenchmark(name, [fn = fn, &setup](benchmark::State& state) {
            fn(state, setup);
        })->Apply(Sizes);
}

// Collects each run's time per iteration, for the table of ratios printed at the end.
class CollectingReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const auto& r : runs)
            if (!r.error_occurred && r.aggregate_name.empty())
                times[r.benchmark_name()] = r.GetAdjustedRealTime();
    }
    std::map<std::string, double> times;  // microseconds
};

void PrintRatios(const CollectingReporter& reporter) {
    std::printf("\nOne tick's counter reading (microseconds per tick)\n");
    std::printf("%-6s %12s %12s %12s %12s %14s %10s %10s\n", "links", "tick(table)", "module call",
                "bare dump", "/proc/net/dev", "tick(ifentry)", "tick/dump", "tick/proc");
    for (int n : kSizes) {
        auto at = [&](const char* name) {
            auto it = reporter.times.find(std::string(name) + "/" + std::to_string(n));
            return it == reporter.times.end() ? 0.0 : it->second;
        };
        double tick = at("BM_TickCounterTable"), call = at("BM_CounterTableCall"),
               dump = at("BM_BareStatsDump"), proc = at("BM_ProcNetDev"),
               per_index = at("BM_TickIfEntryPerIndex");
        std::printf("%-6d %12.1f %12.1f %12.1f %12.1f %14.1f %10.2f %10.2f\n", n, tick, call, dump,
                    proc, per_index, dump > 0 ? tick / dump : 0.0, proc > 0 ? tick / proc : 0.0);
    }
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (geteuid() != 0) {
        std::fprintf(stderr, "counters_bench makes network namespaces: run it as root\n");
        return 2;
    }
    Setup setup;
    setup.module = Module(ModuleLoader({VESMO_BIN_DIR}).LoadLibraryA("iphlpapi.dll"));
    if (!setup.module) {
        std::fprintf(stderr, "the module did not load from %s\n", VESMO_BIN_DIR);
        return 2;
    }
    setup.if_entry = setup.module.Proc<GetIfEntryFn>(kGetIfEntry);
    setup.adapters_info = setup.module.Proc<GetAdaptersInfoFn>(kGetAdaptersInfo);
    setup.counter_table = setup.module.Proc<VesmoGetIfCounterTableFn>(kVesmoGetIfCounterTable);
    for (int n : kSizes) {
        setup.namespaces[n] = std::make_unique<BenchNamespace>(n);
        if (!setup.namespaces[n]->ok()) {
            std::fprintf(stderr, "could not make a namespace with %d ifb links\n", n);
            return 2;
        }
    }
    Register(setup);
    CollectingReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    PrintRatios(reporter);
    benchmark::Shutdown();
    return 0;
}
