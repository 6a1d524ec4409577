// The information items: each dialog made afresh, shown modally and destroyed.
#include "monitor/form1.h"

namespace monitor {

void TForm1::menu_netinfoClick(TMenuItem*) {}
void TForm1::menu_adapClick(TMenuItem*) {}
void TForm1::menu_reportClick(TMenuItem*) {}

}  // namespace monitor
