// How Qt hands the window's pixels to the X server, chosen before the display is opened.
//
// Qt's X backing store passes each repaint through shared memory and, before it paints again
// where it passed pixels that way, waits for the server: one round trip, and both of the
// process's threads woken, on every tick, however few pixels changed. A window near its design
// size costs less sending its changed pixels down the socket; a large one copies more than the
// wait costs. Qt reads its switch once, when it connects to the display, so the window size the
// settings file stores decides for the whole run.
#pragma once

#include "settings/profile_file.h"

namespace monitor {

// The name of Qt's switch; a value the user set is left as it is.
inline constexpr char kNoSharedImagesVariable[] = "QT_XCB_NO_MITSHM";

// Sets Qt's switch for the window size the settings file stores (its defaults where the file or
// a value is missing), unless the switch is set already.
void ChooseImageTransfer(const settings::ProfileFile& settings_file);

}  // namespace monitor
