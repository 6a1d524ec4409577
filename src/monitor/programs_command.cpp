/*
 * Measures network traffic per program over one interval and prints it as text or JSON. Two socket
 * samples enclose a sleep, and the adapters are read beside each, both through one loaded module.
 * The table reaches out only when both samples succeed; a failure writes to err and returns 1.
 */
#include "monitor/programs_command.h"

#include <unistd.h>

#include <chrono>
#include <thread>

#include "monitor/programs_output.h"
#include "platform/iphlp/module.h"
#include "programs/program_sampler.h"
#include "sampling/adapter_sum.h"

namespace monitor {

std::string ExecutableFolder() {
    char path[4096];
    // readlink adds no terminating zero, so the returned length bounds the string.
    const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return ".";
    const std::string exe(path, static_cast<std::size_t>(n));
    const std::size_t slash = exe.rfind('/');
    return slash == std::string::npos || slash == 0 ? std::string(slash == 0 ? "/" : ".")
                                                    : exe.substr(0, slash);
}

int RunProgramsCommand(const ProgramsRequest& request, const std::string& exe_folder,
                       std::FILE* out, std::FILE* err) {
    const iphlp::Module module(
        iphlp::ModuleLoader::ForExecutable(exe_folder).LoadLibraryA("iphlpapi.dll"));
    if (!module) {
        std::fputs("vesmo: IP ヘルパーモジュールを読み込めません\n", err);
        return 1;
    }
    programs::ProgramSampler sampler(programs::SocketModuleOf(module),
                                     programs::SetupForThisProcess());
    sampling::AdapterSum adapters(module);
    const auto first = sampler.Take();
    // Taken right after the first sample, so the adapters' growth covers nearly the same span as
    // the sockets' traffic.
    adapters.Rebase();
    if (!first) {
        std::fputs("vesmo: TCP ソケットの一覧を読めません\n", err);
        return 1;
    }
    std::this_thread::sleep_until(first->at + std::chrono::duration<double>(request.seconds));
    const auto second = sampler.Take();
    const sampling::Growth growth = adapters.Advance();
    if (!second) {
        std::fputs("vesmo: TCP ソケットの一覧を読めません\n", err);
        return 1;
    }
    // The time that really passed, not the time requested: if a 2 s wait ends at 2.5 s, the rates
    // are worked out over 2.5.
    const double seconds = std::chrono::duration<double>(second->at - first->at).count();
    const programs::ProgramTable table = programs::MakeProgramTable(
        second->traffic, seconds, {growth.in_octets, growth.out_octets});
    std::fputs((request.json ? ProgramsJson(table) : ProgramsText(table)).c_str(), out);
    return 0;
}

}  // namespace monitor
