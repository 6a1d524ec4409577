// TForm4, "接続状況": the TCP connection tables (IPv4, then IPv6), with addresses as numbers or
// names, and the ping and trace-route scripts for the selected connection's remote address.
#pragma once

#include <memory>
#include <vector>

#include "dialogs/connection_model.h"
#include "dialogs/info_dialog.h"
#include "dialogs/reverse_lookup.h"
#include "dialogs/tcp_table.h"
#include "platform/iphlp/iphlp_types.h"
#include "platform/iphlp/module.h"

class QPushButton;
class QRadioButton;
class QTableView;

namespace dialogs {

class TForm4 : public InfoDialog {
    Q_OBJECT
  public:
    explicit TForm4(const iphlp::ModuleLoader& loader,
                    vcl::ShowMessageFn show_message = vcl::ShowMessage,
                    ReverseResolver resolver = ResolveWithGetNameInfo,
                    ReverseResolver6 resolver6 = ResolveWithGetNameInfo6);
    ~TForm4() override;

    void Button1Click();
    void Button2Click();
    void Button3Click();
    void Button4Click();

    // True while a refresh waits for its reverse lookups.
    bool IsLookingUp() const { return lookups_ != nullptr; }
    const ConnectionListModel& Rows() const { return model_; }

    QTableView* ListView1 = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button2 = nullptr;
    QPushButton* Button3 = nullptr;
    QPushButton* Button4 = nullptr;
    QRadioButton* RadioButton1 = nullptr;
    QRadioButton* RadioButton2 = nullptr;

  signals:
    // The list was rebuilt from a new table.
    void ListFilled();

  protected:
    void FormClose() override;
    void resizeEvent(QResizeEvent* event) override;

  private:
    void BuildDesign();
    void ShowTable(std::shared_ptr<const TcpTable> table, std::shared_ptr<const HostNames> names,
                   std::shared_ptr<const Tcp6Table> table6,
                   std::shared_ptr<const HostNames6> names6);
    void LookUpNames(std::shared_ptr<const TcpTable> table,
                     std::shared_ptr<const Tcp6Table> table6);
    // The IPv6 table, or an empty one where the module or the system has none; false on failure.
    bool ReadTcp6Table(std::shared_ptr<const Tcp6Table>& table6);
    void SetWaiting(bool waiting);
    void StartScript(const char* script);
    void FollowAnchors();

    ConnectionListModel model_;
    ReverseResolver resolver_;
    ReverseResolver6 resolver6_;
    iphlp::GetTcpTableFn GetTcpTable_ = nullptr;
    iphlp::GetTcp6TableFn GetTcp6Table_ = nullptr;
    std::shared_ptr<const TcpTable> connection_table_;
    std::shared_ptr<const Tcp6Table> connection_table6_;
    std::unique_ptr<LookupBatch> lookups_;
};

}  // namespace dialogs
