// Tray presence: the icon, minimising to it and restoring from it.
#include <QEvent>

#include "monitor/form1.h"

namespace monitor {

struct TrayState {};
void TrayStateDeleter::operator()(TrayState* state) const { delete state; }

void TForm1::AddTrayIcon() {}
void TForm1::RemoveTrayIcon() {}
void TForm1::SetTrayTip(const QString& tip) { tray_tip = tip; }
void TForm1::DrawTrayIcon() {}
void TForm1::AppMinimize() {}
void TForm1::AppRestore() {}
void TForm1::menu_monoClick(TMenuItem*) { menu_mono->SetChecked(!menu_mono->Checked()); }

void TForm1::changeEvent(QEvent* event) { QWidget::changeEvent(event); }

}  // namespace monitor
