// How Qt hands the window's pixels to the X server, chosen before the display is opened.
//
// Qt's X backing store passes each repaint through shared memory and, before it paints again
// where it passed pixels that way, waits for the server: one round trip, and both of the
// process's threads woken, on every tick, however few pixels changed. A window near its design
// size costs less sending its changed pixels down the socket; a large one copies more than the
// wait costs. Qt reads its switch once, when it connects to the display, so the window size the
// settings file stores decides for the whole run.
#pragma once

#include <string>

namespace monitor {

// The name of Qt's switch; a value the user set is left as it is.
inline constexpr char kNoSharedImagesVariable[] = "QT_XCB_NO_MITSHM";

// Reads the window size stored in the settings file at settings_path (its defaults where the
// file or a value is missing) and sets Qt's switch for it, unless it is set already.
void ChooseImageTransfer(const std::string& settings_path);

}  // namespace monitor
