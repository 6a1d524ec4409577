// Start-up, close and peak memory of the real program with large settings files, beside the same
// program with the file it writes itself (the reference), in one run on the offscreen platform.
//
//   settings_file_bench VESMO [RUNS]
//
// Start-up is the time from the start of the process until it catches SIGTERM (its handlers are
// installed right after the main window is built, settings read); close is the time from SIGTERM
// until the process has ended (settings written); peak memory is the process's largest resident
// size over its whole life. Each figure is the median of RUNS runs (default 5).
#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

struct Run {
    double start_ms = 0;
    double close_ms = 0;
    long peak_kb = 0;
};

struct Case {
    std::string name;
    std::string path;  // the file each run starts from, kept out of this process's memory
};

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

bool CatchesSigterm(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("SigCgt:", 0) == 0) {
            const unsigned long long mask = std::strtoull(line.c_str() + 7, nullptr, 16);
            return (mask & (1ull << (SIGTERM - 1))) != 0;
        }
    }
    return false;
}

double MsSince(Clock::time_point t0) {
    return std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
}

// One start and close of the program in folder; false when it ended or did not come up within a
// minute.
bool RunOnce(const std::string& vesmo, const std::string& folder, Run& run) {
    const Clock::time_point t0 = Clock::now();
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (::chdir(folder.c_str()) != 0) ::_exit(126);
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 1);
        ::dup2(null, 2);
        ::execl(vesmo.c_str(), vesmo.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    while (!CatchesSigterm(pid)) {
        if (::waitpid(pid, nullptr, WNOHANG) == pid) return false;
        if (MsSince(t0) > 60000) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
            return false;
        }
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    run.start_ms = MsSince(t0);
    const Clock::time_point t1 = Clock::now();
    ::kill(pid, SIGTERM);
    int status = 0;
    rusage usage{};
    ::wait4(pid, &status, 0, &usage);
    run.close_ms = MsSince(t1);
    run.peak_kb = usage.ru_maxrss;
    return true;
}

double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// A file of short entry lines in the program's own section ahead of its keys, as a file that grew
// by appending looks: every lookup of the reader passes them. Written as it is made, so that the
// programs started later do not inherit it as resident memory of this process.
std::string ShortLines(const std::string& folder, const std::string& ordinary, std::size_t size) {
    const std::string path = folder + "/short-" + std::to_string(size) + ".ini";
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    std::size_t written = 0;
    const auto put = [&](const std::string& text) {
        out << text;
        written += text.size();
    };
    put("[vesmo]\r\n");
    for (int i = 0; written + ordinary.size() < size; ++i)
        put("k" + std::to_string(i % 100000) + "=1\r\n");
    put(ordinary);
    return path;
}

// A file of one short line repeated up to `size` bytes, the kind that cost the reader most per
// byte.
std::string Repeated(const std::string& folder, const std::string& name, const std::string& line,
                     std::size_t size) {
    const std::string path = folder + "/" + name + ".ini";
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    for (std::size_t written = 0; written + line.size() <= size; written += line.size())
        out << line;
    return path;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s VESMO [RUNS]\n", argv[0]);
        return 2;
    }
    std::error_code error;
    const std::string vesmo = std::filesystem::canonical(argv[1], error).string();
    if (error) {
        std::fprintf(stderr, "%s: %s\n", argv[1], error.message().c_str());
        return 2;
    }
    const int runs = argc > 2 ? std::max(1, std::atoi(argv[2])) : 5;
    char pattern[] = "/tmp/vesmo-settings-bench.XXXXXX";
    if (::mkdtemp(pattern) == nullptr) return 1;
    const std::string work = pattern;
    const std::string run_dir = work + "/run";
    ::mkdir(run_dir.c_str(), 0700);
    ::setenv("XDG_RUNTIME_DIR", run_dir.c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "offscreen", 1);

    // The reference: the file the program writes with no file to start from.
    Run first;
    if (!RunOnce(vesmo, work, first)) {
        std::fprintf(stderr, "%s did not start\n", vesmo.c_str());
        std::filesystem::remove_all(work, error);
        return 1;
    }
    const std::string files = work + "/files";
    ::mkdir(files.c_str(), 0700);
    const std::string ordinary = ReadFile(work + "/vesmo0.ini");
    WriteFile(files + "/own.ini", ordinary);
    const std::vector<Case> cases = {
        {"its own file", files + "/own.ini"},
        {"1 MB of short lines", ShortLines(files, ordinary, 1000000)},
        {"10 MB of short lines", ShortLines(files, ordinary, 10000000)},
        {"50 MB of short lines", ShortLines(files, ordinary, 50000000)},
        // Just under the 16 MiB limit (16,777,216 bytes), 64 bytes short.
        {"16777152 line feeds", Repeated(files, "feeds", "\n", 16777152)},
        {"16777152 B of \"[\" lines", Repeated(files, "sections", "[\n", 16777152)},
    };

    std::printf("Settings file sizes, %d runs each (median; peak is the largest)\n", runs);
    std::printf("%-24s %12s %10s %10s %12s %8s\n", "file", "bytes", "start ms", "close ms",
                "peak kB", "peak x");
    double reference_peak = 0;
    for (const Case& c : cases) {
        std::vector<double> starts;
        std::vector<double> closes;
        long peak = 0;
        for (int i = 0; i < runs; ++i) {
            // Each run starts from the same file: the close may have rewritten it.
            std::filesystem::copy_file(c.path, work + "/vesmo0.ini",
                                       std::filesystem::copy_options::overwrite_existing, error);
            Run run;
            if (!RunOnce(vesmo, work, run)) {
                std::printf("%-24s did not start\n", c.name.c_str());
                break;
            }
            starts.push_back(run.start_ms);
            closes.push_back(run.close_ms);
            peak = std::max(peak, run.peak_kb);
        }
        if (starts.empty()) continue;
        if (reference_peak == 0) reference_peak = static_cast<double>(peak);
        std::printf("%-24s %12ju %10.1f %10.1f %12ld %8.2f\n", c.name.c_str(),
                    static_cast<std::uintmax_t>(std::filesystem::file_size(c.path, error)),
                    Median(starts), Median(closes), peak,
                    static_cast<double>(peak) / reference_peak);
    }
    std::filesystem::remove_all(work, error);
    return 0;
}
