// Per-program rows tick by tick, as the dialog takes them, for the accuracy figures: one JSON
// object a line (the `vesmo --programs --json` form) every INTERVAL seconds for SECONDS. With
// --no-closed the kernel's notices of closed sockets are dropped before the rules see them, to
// show what the rows would be without them. Usage: programs_accuracy INTERVAL SECONDS [--no-closed]
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "monitor/programs_command.h"
#include "monitor/programs_output.h"
#include "platform/iphlp/module.h"
#include "programs/program_sampler.h"
#include "sampling/adapter_sum.h"

namespace {

iphlp::VesmoGetTcpSocketTableFn module_table = nullptr;

// The module's table with its closed sockets taken out.
iphlp::DWORD TableWithoutClosed(iphlp::VESMO_TCPSOCKETTABLE* table, iphlp::ULONG* size) {
    const iphlp::DWORD result = module_table(table, size);
    if (result != iphlp::NO_ERROR) return result;
    iphlp::DWORD kept = 0;
    for (iphlp::DWORD i = 0; i < table->dwNumEntries; ++i)
        if ((table->table[i].dwFlags & iphlp::VESMO_SOCKET_CLOSED) == 0) table->table[kept++] = table->table[i];
    table->dwNumEntries = kept;
    table->dwFlags &= ~iphlp::VESMO_TABLE_CLOSED_SOCKETS;
    return result;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fputs("usage: programs_accuracy INTERVAL SECONDS [--no-closed]\n", stderr);
        return 2;
    }
    const double interval = std::atof(argv[1]);
    const double seconds = std::atof(argv[2]);
    const bool no_closed = argc > 3 && std::strcmp(argv[3], "--no-closed") == 0;
    const iphlp::Module module(
        iphlp::ModuleLoader::ForExecutable(monitor::ExecutableFolder()).LoadLibraryA("iphlpapi.dll"));
    programs::SocketModule entry_points = programs::SocketModuleOf(module);
    module_table = entry_points.sockets;
    if (no_closed) entry_points.sockets = TableWithoutClosed;
    programs::ProgramSampler sampler(entry_points, programs::SetupForThisProcess());
    sampling::AdapterSum adapters(module);
    auto last = sampler.Take();
    adapters.Rebase();
    if (!last) return 1;
    const auto start = last->at;
    for (int tick = 1; tick * interval <= seconds + 1e-9; ++tick) {
        std::this_thread::sleep_until(start + std::chrono::duration<double>(tick * interval));
        auto now = sampler.Take();
        const sampling::Growth growth = adapters.Advance();
        if (!now) return 1;
        const auto table = programs::MakeProgramTable(
            now->traffic, std::chrono::duration<double>(now->at - last->at).count(),
            {growth.in_octets, growth.out_octets});
        std::fputs(monitor::ProgramsJson(table).c_str(), stdout);
        std::fflush(stdout);
        last = std::move(now);
    }
    return 0;
}
