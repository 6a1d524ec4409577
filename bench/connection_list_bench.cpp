// Opening the connection list with a large TCP table, against reading that table alone, in the
// same run. The scripted module serves the rows; names come from an instant resolver.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "dialogs/form4.h"
#include "platform/iphlp/module.h"
#include "platform/iphlp/sized_call.h"
#include "scripted_module/script_control.h"

namespace {

iphlp::ModuleLoader Loader() { return iphlp::ModuleLoader({VESMO_SCRIPTED_DIR}); }

iphlp::DWORD Bytes(unsigned b0, unsigned b1, unsigned b2, unsigned b3) {
    const unsigned char bytes[4] = {static_cast<unsigned char>(b0), static_cast<unsigned char>(b1),
                                    static_cast<unsigned char>(b2), static_cast<unsigned char>(b3)};
    iphlp::DWORD value = 0;
    std::memcpy(&value, bytes, sizeof value);
    return value;
}

// Every row has its own remote address: the most lookups a table of this size can ask for.
std::vector<iphlp::MIB_TCPROW> Rows(std::size_t count) {
    std::vector<iphlp::MIB_TCPROW> rows(count);
    for (std::size_t i = 0; i < count; ++i) {
        const unsigned n = static_cast<unsigned>(i);
        rows[i] = {i % 10 == 0 ? iphlp::MIB_TCP_STATE_LISTEN : iphlp::MIB_TCP_STATE_ESTAB,
                   Bytes(192, 168, 1, 10), Bytes((n >> 8) & 255, n & 255, 0, 0),
                   Bytes(10, (n >> 16) & 255, (n >> 8) & 255, n & 255), Bytes(1, 187, 0, 0)};
    }
    return rows;
}

// Holds the scripted module open and serves count rows for as long as it lives.
class ServedTable {
  public:
    explicit ServedTable(std::size_t count) : module_(Loader().LoadLibraryA("iphlpapi.dll")) {
        if (!module_) {
            std::fprintf(stderr, "no scripted module in %s\n", VESMO_SCRIPTED_DIR);
            std::abort();
        }
        reset_ = module_.Proc<ScriptResetFn>(kScriptReset);
        auto set = module_.Proc<ScriptSetTcpTableFn>(kScriptSetTcpTable);
        reset_();
        const auto rows = Rows(count);
        set(rows.data(), static_cast<std::uint32_t>(rows.size()));
    }
    ~ServedTable() { reset_(); }
    const iphlp::Module& module() const { return module_; }

  private:
    iphlp::Module module_;
    ScriptResetFn reset_ = nullptr;
};

std::optional<std::string> InstantName(iphlp::DWORD) { return std::string("host.example"); }

// GetTcpTable with its size query, sorted, as the connection list asks for it.
iphlp::DWORD ReadSortedTcpTable(iphlp::GetTcpTableFn get, iphlp::ResultBuffer& buffer) {
    return iphlp::CallWithSizeQuery(
        [get](std::byte* out, iphlp::ULONG* size) {
            return get(reinterpret_cast<iphlp::MIB_TCPTABLE*>(out), size, 1);
        },
        buffer);
}

void BM_GetTcpTableAlone(benchmark::State& state) {
    ServedTable served(static_cast<std::size_t>(state.range(0)));
    const auto get = served.module().Proc<iphlp::GetTcpTableFn>(iphlp::kGetTcpTable);
    for (auto _ : state) {
        iphlp::ResultBuffer buffer;
        const iphlp::DWORD result = ReadSortedTcpTable(get, buffer);
        benchmark::DoNotOptimize(result);
        benchmark::DoNotOptimize(buffer.data());
    }
}

// From construction to the filled list (the rows are in the view's model).
void BM_OpenConnectionList(benchmark::State& state) {
    ServedTable served(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        auto form = std::make_unique<dialogs::TForm4>(
            Loader(), [](const QString&) {}, InstantName);
        if (form->ListView1->model()->rowCount() != state.range(0))
            state.SkipWithError("not filled");
        state.PauseTiming();
        form.reset();
        state.ResumeTiming();
    }
}

// The same, up to the first painted frame of the shown dialog.
void BM_OpenAndPaintConnectionList(benchmark::State& state) {
    ServedTable served(static_cast<std::size_t>(state.range(0)));
    for (auto _ : state) {
        auto form = std::make_unique<dialogs::TForm4>(
            Loader(), [](const QString&) {}, InstantName);
        form->show();
        benchmark::DoNotOptimize(form->grab());
        state.PauseTiming();
        form.reset();
        QApplication::processEvents();
        state.ResumeTiming();
    }
}

// A refresh with names: every distinct address looked up (instantly) on the workers.
void BM_RefreshWithNames(benchmark::State& state) {
    ServedTable served(static_cast<std::size_t>(state.range(0)));
    dialogs::TForm4 form(
        Loader(), [](const QString&) {}, InstantName);
    form.RadioButton2->setChecked(true);
    for (auto _ : state) {
        form.Button1->click();
        while (form.IsLookingUp()) QApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
    }
}

// The same pair over the Linux module and the sockets of the network namespace the benchmark runs
// in (bench/run_tcp.sh loads one with 50000 sockets).
iphlp::ModuleLoader RealLoader() { return iphlp::ModuleLoader({VESMO_BIN_DIR}); }

void BM_RealGetTcpTableAlone(benchmark::State& state) {
    const iphlp::Module module(RealLoader().LoadLibraryA("iphlpapi.dll"));
    const auto get = module.Proc<iphlp::GetTcpTableFn>(iphlp::kGetTcpTable);
    if (get == nullptr) {
        state.SkipWithError("no Linux module");
        return;
    }
    iphlp::DWORD rows = 0;
    for (auto _ : state) {
        iphlp::ResultBuffer buffer;
        const iphlp::DWORD result = ReadSortedTcpTable(get, buffer);
        if (result == iphlp::NO_ERROR)
            rows = reinterpret_cast<const iphlp::MIB_TCPTABLE*>(buffer.data())->dwNumEntries;
        benchmark::DoNotOptimize(buffer.data());
    }
    state.counters["rows"] = rows;
}

void BM_RealOpenConnectionList(benchmark::State& state) {
    int rows = 0;
    for (auto _ : state) {
        auto form = std::make_unique<dialogs::TForm4>(
            RealLoader(), [](const QString&) {}, InstantName);
        rows = form->ListView1->model()->rowCount();
        state.PauseTiming();
        form.reset();
        state.ResumeTiming();
    }
    state.counters["rows"] = rows;
}

BENCHMARK(BM_GetTcpTableAlone)->Arg(0)->Arg(50000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RealGetTcpTableAlone)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RealOpenConnectionList)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenConnectionList)->Arg(0)->Arg(50000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_OpenAndPaintConnectionList)->Arg(50000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RefreshWithNames)->Arg(50000)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
