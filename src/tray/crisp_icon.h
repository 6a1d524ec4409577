// Icons that stay pixel-sharp at any size: the 16x16 picture is enlarged by whole factors only,
// repeating pixels and never blending them, and centred in the size a tray host asks for.
#pragma once

#include <QIcon>
#include <QImage>
#include <QSize>

namespace tray {

// Nearest-neighbour scaling; the result's format is the source's.
QImage ScaleNearest(const QImage& image, QSize size);

// image enlarged by the largest whole factor that fits size (each pixel a k x k block), centred
// with transparent padding: 16 px in a 22 or 24 px slot stays 16 px, in 32 px it doubles. Where
// size is smaller than image there is no whole factor, and it is scaled nearest-neighbour.
QImage CrispScaled(const QImage& image, QSize size);

// An icon drawn from image, by CrispScaled, at whatever size it is painted or asked for.
QIcon CrispIcon(const QImage& image);

}  // namespace tray
