// The tray pictures as Qt images: the colour picture as it stands, the black-and-white picture
// from its mask pair, and the program's own picture.
#pragma once

#include <QIcon>
#include <QImage>
#include <QString>

#include "tray/tray_picture.h"

namespace tray {

// 16x16, opaque.
QImage TrayColorImage(const TrayPixels& pixels);
// 16x16 from an AND and an XOR mask: AND 0 is opaque (XOR 0 black, XOR 1 white); AND 1 is
// transparent, as the desktop cannot invert what lies behind an icon.
QImage TrayMonoImage(const TrayMask& and_mask, const TrayMask& xor_mask);
// The image the icon shows for a picture: colour, or black and white from TrayAndMask.
QImage TrayPictureImage(const TrayPicture& picture);

// The window's image list: its one 16x16 image, the program's static picture.
QImage ImageList1();
QIcon ProgramIcon();
// The program's picture as a PNG of size x size pixels, for the desktop entry. False when the
// file cannot be written.
bool WriteProgramIconPng(const QString& path, int size = 16);

}  // namespace tray
