#include "tray/tray_image.h"

#include <cstddef>

#include "tray/crisp_icon.h"
#include "tray/program_icon.h"

namespace tray {

namespace {

bool MaskBit(const TrayMask& mask, int x, int y) {
    return (mask[static_cast<std::size_t>(2 * y + x / 8)] >> (7 - x % 8)) & 1;
}

}  // namespace

QImage TrayColorImage(const TrayPixels& pixels) {
    QImage image(kTraySize, kTraySize, QImage::Format_RGB32);
    for (int y = 0; y < kTraySize; ++y)
        for (int x = 0; x < kTraySize; ++x) {
            const Color c = TrayPixelAt(pixels, x, y);  // 0x00BBGGRR
            image.setPixel(x, y,
                           qRgb(static_cast<int>(c & 0xFF), static_cast<int>((c >> 8) & 0xFF),
                                static_cast<int>((c >> 16) & 0xFF)));
        }
    return image;
}

QImage TrayMonoImage(const TrayMask& and_mask, const TrayMask& xor_mask) {
    QImage image(kTraySize, kTraySize, QImage::Format_ARGB32);
    for (int y = 0; y < kTraySize; ++y)
        for (int x = 0; x < kTraySize; ++x) {
            QRgb rgb = 0;
            if (!MaskBit(and_mask, x, y))
                rgb = MaskBit(xor_mask, x, y) ? qRgb(255, 255, 255) : qRgb(0, 0, 0);
            image.setPixel(x, y, rgb);
        }
    return image;
}

QImage TrayPictureImage(const TrayPicture& picture) {
    return picture.mono ? TrayMonoImage(TrayAndMask, picture.xor_mask)
                        : TrayColorImage(picture.pixels);
}

QImage ImageList1() {
    const ProgramIconPixels argb = ProgramIconArgb();
    QImage image(16, 16, QImage::Format_ARGB32);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 16; ++x)
            image.setPixel(x, y, argb[static_cast<std::size_t>(y * 16 + x)]);
    return image;
}

QIcon ProgramIcon() { return CrispIcon(ImageList1()); }

bool WriteProgramIconPng(const QString& path, int size) {
    if (size <= 0) return false;
    return CrispScaled(ImageList1(), QSize(size, size)).save(path, "PNG");
}

}  // namespace tray
