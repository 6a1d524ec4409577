// The window's CPU with the programs dialog open against closed: the real window (offscreen, the
// Linux module, 1 s ticks) for ROUNDS rounds of SECONDS each way, alternating, as the process's
// user + system time per second of wall time. Run it through run_programs.sh, which gives it
// connections to list. Usage: programs_dialog_cpu SECONDS ROUNDS
#include <sys/resource.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <cstdlib>
#include <memory>

#include "dialogs/programs_dialog.h"
#include "monitor/form1.h"
#include "monitor/programs_command.h"

namespace {

double ProcessCpuSeconds() {
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// Runs the event loop for the given time; gives the CPU share of one core it took.
double RunFor(int seconds) {
    const double cpu = ProcessCpuSeconds();
    QElapsedTimer wall;
    wall.start();
    QTimer::singleShot(seconds * 1000, [] { QCoreApplication::exit(0); });
    QCoreApplication::exec();
    return (ProcessCpuSeconds() - cpu) / (static_cast<double>(wall.elapsed()) / 1000.0);
}

}  // namespace

int main(int argc, char** argv) {
    const int seconds = argc > 1 ? std::atoi(argv[1]) : 10;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 3;
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QTemporaryDir dir;
    const std::string bin = monitor::ExecutableFolder();
    monitor::FormEnvironment env;
    env.module_folders = {bin};
    env.current_dir = dir.path().toStdString();
    env.runtime_dir = (dir.path() + "/run").toStdString();
    env.exe_folder = dir.path().toStdString();
    env.fatal_message = [](const QString&) {};
    env.open_document = [](const QString&, const QString&) {};
    monitor::TForm1 form(std::move(env));
    form.Timer1.SetInterval(1000);
    form.show();
    for (int round = 0; round < rounds; ++round) {
        const double closed = RunFor(seconds);
        dialogs::ProgramsDialog dialog(iphlp::ModuleLoader({bin}), form.Timer1.Interval());
        dialog.show();
        const double open = RunFor(seconds);
        const std::size_t rows = dialog.Cells().size();
        dialog.close();
        std::printf("round %d: dialog closed %.3f %% of a core, open %.3f %% (%zu rows)\n", round + 1,
                    100 * closed, 100 * open, rows);
        std::fflush(stdout);
    }
    return 0;
}
