// The program's own static 16x16 picture: the tray icon while the window is shown, the window's
// icon and the desktop entry's icon. A small bar graph in the default graph colours.
#pragma once

#include <array>
#include <cstdint>

namespace tray {

// 256 pixels 0xAARRGGBB, row 0 at the top; the rounded corners are transparent.
using ProgramIconPixels = std::array<std::uint32_t, 256>;
ProgramIconPixels ProgramIconArgb();

}  // namespace tray
