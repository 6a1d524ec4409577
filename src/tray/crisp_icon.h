// Icons that stay pixel-sharp at any size: the 16x16 picture is enlarged by repeating pixels,
// never by blending them, for every size and device pixel ratio a tray host asks for.
#pragma once

#include <QIcon>
#include <QImage>
#include <QSize>

namespace tray {

// Nearest-neighbour scaling; the result's format is the source's.
QImage ScaleNearest(const QImage& image, QSize size);

// An icon drawn from image at whatever size it is painted or asked for.
QIcon CrispIcon(const QImage& image);

}  // namespace tray
