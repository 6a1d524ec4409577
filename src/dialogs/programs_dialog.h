// "通信中のプログラム": which programs use the network, live. A table of the programs (icon, name,
// user, rates received and sent, amounts since the dialog opened, connections), the rest row last,
// read again at every tick of the window's interval while the dialog is open; a note under it
// says what only the rest row can hold. Closed, it reads nothing.
#pragma once

#include <QTimer>
#include <memory>
#include <optional>

#include "dialogs/info_dialog.h"
#include "dialogs/program_list.h"
#include "programs/program_sampler.h"
#include "sampling/adapter_sum.h"

class QLabel;
class QPushButton;
class QTableWidget;

namespace dialogs {

class ProgramsDialog : public InfoDialog {
    Q_OBJECT
  public:
    // interval_ms: the window's tick. setup says whose the sockets are (the user, where desktop
    // entries are); by default this process's user and the desktop's folders.
    ProgramsDialog(const iphlp::ModuleLoader& loader, std::uint32_t interval_ms,
                   vcl::ShowMessageFn show_message = vcl::ShowMessage,
                   std::optional<programs::SamplerSetup> setup = std::nullopt);
    ~ProgramsDialog() override;

    // One tick: read, work the rates out over the time that passed, show.
    void Tick();
    const std::vector<ProgramCells>& Cells() const { return cells_; }
    bool Sampling() const { return timer_.isActive(); }
    int SamplingInterval() const { return timer_.interval(); }

    QTableWidget* ListView1 = nullptr;
    QLabel* Label1 = nullptr;  // the note under the table
    QPushButton* Button1 = nullptr;

  signals:
    void Updated();

  protected:
    void FormClose() override;

  private:
    void BuildDesign();
    void Show(const programs::ProgramTable& table);

    QTimer timer_;
    std::unique_ptr<programs::ProgramSampler> sampler_;
    std::unique_ptr<sampling::AdapterSum> adapters_;
    std::optional<programs::Measurement> last_;
    programs::RunningTotals totals_;
    std::vector<ProgramCells> cells_;
};

}  // namespace dialogs
