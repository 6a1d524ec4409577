// Full-scale and interval commands.
#include "monitor/form1.h"

namespace monitor {

void TForm1::memu_rcvd56kClick(TMenuItem* sender) {
    sender->SetChecked(true);
    sender->Parent()->Tag = sender->MenuIndex();
    Redraw();
}

void TForm1::menu_1sClick(TMenuItem* sender) {
    Timer1.SetInterval(static_cast<std::uint32_t>(sender->Tag));
    menu_interval->Tag = sender->MenuIndex();
    sender->SetChecked(true);
}

}  // namespace monitor
