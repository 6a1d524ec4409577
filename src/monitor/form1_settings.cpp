// Reading the settings at start-up and writing them at close.
#include "monitor/form1.h"

namespace monitor {

struct SettingsState {};
void SettingsStateDeleter::operator()(SettingsState* state) const { delete state; }

void TForm1::ReadSettings() {
    // Without a settings store the defaults of a missing file stand.
    SetOuterPosition(0, 0);
    SetOuterSize(200, 100);
    ApplyStayOnTop();
}

void TForm1::WriteSettings() {}

}  // namespace monitor
