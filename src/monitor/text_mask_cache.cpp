#include "monitor/text_mask_cache.h"

#include <QFontMetrics>
#include <QPainter>
#include <algorithm>

namespace monitor {
namespace {

// x * a / 255 per byte, rounded as Qt's raster engine rounds it.
std::uint32_t ByteMul(std::uint32_t x, std::uint32_t a) {
    std::uint32_t t = (x & 0xff00ffu) * a;
    t = ((t + ((t >> 8) & 0xff00ffu) + 0x800080u) >> 8) & 0xff00ffu;
    x = ((x >> 8) & 0xff00ffu) * a;
    x = (x + ((x >> 8) & 0xff00ffu) + 0x800080u) & 0xff00ff00u;
    return x | t;
}

// Exact at both ends: coverage 255 gives the colour, 0 the destination.
std::uint32_t Blend(std::uint32_t destination, std::uint32_t colour, std::uint32_t coverage) {
    const std::uint32_t source = ByteMul(colour, coverage);
    return source + ByteMul(destination, 255 - (source >> 24));
}

void DrawWithPainter(QImage& image, const QString& text, const QFont& font, std::uint32_t colour,
                     int pad, int ascent) {
    QPainter painter(&image);
    painter.setFont(font);
    painter.setPen(QColor::fromRgb(colour));
    painter.drawText(QPoint(pad, pad + ascent), text);
}

// Keeps only the box of the pixels the text touches: the rest of the drawn mask is zero, and
// blending a frame then walks only the ink.
void CropToInk(TextMaskCache::Mask& mask) {
    int left = mask.width, top = mask.height, right = 0, bottom = 0;
    for (int y = 0; y < mask.height; ++y)
        for (int x = 0; x < mask.width; ++x)
            if (mask.coverage[static_cast<std::size_t>(y * mask.width + x)] != 0) {
                left = std::min(left, x);
                right = std::max(right, x + 1);
                top = std::min(top, y);
                bottom = std::max(bottom, y + 1);
            }
    if (left >= right) {
        mask.coverage.clear();
        mask.width = mask.height = 0;
        return;
    }
    std::vector<std::uint8_t> ink(static_cast<std::size_t>((right - left) * (bottom - top)));
    for (int y = top; y < bottom; ++y)
        std::copy_n(mask.coverage.begin() + y * mask.width + left, right - left,
                    ink.begin() + (y - top) * (right - left));
    mask.coverage = std::move(ink);
    mask.ink_left = left - mask.pad;
    mask.ink_top = top - mask.pad;
    mask.width = right - left;
    mask.height = bottom - top;
}

}  // namespace

const TextMaskCache::Mask& TextMaskCache::Find(const QString& text, const QFont& font,
                                               std::uint32_t colour, const QImage& like) {
    ++uses_;
    for (Mask& mask : masks_) {
        if (mask.colour == colour && mask.text == text &&
            mask.dots_per_meter_x == like.dotsPerMeterX() &&
            mask.dots_per_meter_y == like.dotsPerMeterY() && mask.font == font) {
            mask.last_use = uses_;
            return mask;
        }
    }
    Mask made = Make(text, font, colour, like);
    made.last_use = uses_;
    if (masks_.size() < capacity_) {
        masks_.push_back(std::move(made));
        return masks_.back();
    }
    auto oldest = std::min_element(masks_.begin(), masks_.end(), [](const Mask& a, const Mask& b) {
        return a.last_use < b.last_use;
    });
    *oldest = std::move(made);
    return *oldest;
}

TextMaskCache::Mask TextMaskCache::Make(const QString& text, const QFont& font,
                                        std::uint32_t colour, const QImage& like) {
    Mask mask;
    mask.text = text;
    mask.font = font;
    mask.colour = colour;
    mask.dots_per_meter_x = like.dotsPerMeterX();
    mask.dots_per_meter_y = like.dotsPerMeterY();

    const auto device = [&](int w, int h) {
        QImage image(w, h, QImage::Format_RGB32);
        image.setDotsPerMeterX(mask.dots_per_meter_x);
        image.setDotsPerMeterY(mask.dots_per_meter_y);
        return image;
    };
    QImage probe_device = device(1, 1);
    const QFontMetrics metrics(font, &probe_device);
    mask.advance = metrics.horizontalAdvance(text);
    mask.font_height = metrics.height();
    // Room for glyphs that reach past the text's box (bearings, accents, slant).
    mask.pad = mask.font_height / 2 + 2;
    mask.width = mask.advance + 2 * mask.pad;
    mask.height = mask.font_height + 2 * mask.pad;
    if (mask.advance < 0 || mask.font_height <= 0) return mask;

    // Coverage: the text in white on black.
    QImage white = device(mask.width, mask.height);
    white.fill(0xFF000000u);
    DrawWithPainter(white, text, font, 0xFFFFFFFFu, mask.pad, metrics.ascent());
    mask.coverage.resize(static_cast<std::size_t>(mask.width) *
                         static_cast<std::size_t>(mask.height));
    bool grey = true;
    bool inside_pad = true;
    for (int y = 0; y < mask.height; ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(white.constScanLine(y));
        for (int x = 0; x < mask.width; ++x) {
            const QRgb c = row[x];
            grey = grey && qRed(c) == qGreen(c) && qGreen(c) == qBlue(c);
            const bool edge = x == 0 || y == 0 || x == mask.width - 1 || y == mask.height - 1;
            if (edge && qRed(c) != 0) inside_pad = false;
            mask.coverage[static_cast<std::size_t>(y) * static_cast<std::size_t>(mask.width) +
                          static_cast<std::size_t>(x)] = static_cast<std::uint8_t>(qRed(c));
        }
    }
    if (!grey || !inside_pad) return mask;
    CropToInk(mask);

    // Kept only if blending by hand gives QPainter's own pixels on a background of many colours.
    QImage painted = device(mask.width, mask.height);
    for (int y = 0; y < mask.height; ++y) {
        auto* row = reinterpret_cast<QRgb*>(painted.scanLine(y));
        for (int x = 0; x < mask.width; ++x)
            row[x] = 0xFF000000u |
                     ((0x2F1D0Bu * static_cast<std::uint32_t>(x + 13 * y) + ~colour) & 0xFFFFFFu);
    }
    QImage blended = painted.copy();
    DrawWithPainter(painted, text, font, colour, mask.pad, metrics.ascent());
    BlendTextMask(mask, mask.pad, mask.pad, reinterpret_cast<std::uint32_t*>(blended.bits()),
                  blended.bytesPerLine() / 4, blended.width(), blended.height());
    mask.blendable = blended == painted;
    return mask;
}

int TextMaskCache::FontHeight(const QFont& font, const QImage& like) {
    if (!height_font_ || height_font_->dots_per_meter_y != like.dotsPerMeterY() ||
        !(height_font_->font == font))
        height_font_ =
            FontHeightEntry{font, like.dotsPerMeterY(), QFontMetrics(font, &like).height()};
    return height_font_->height;
}

void BlendTextMask(const TextMaskCache::Mask& mask, int x, int y, std::uint32_t* pixels,
                   std::int64_t stride, int width, int height) {
    const std::int64_t left = std::int64_t{x} + mask.ink_left;
    const std::int64_t top = std::int64_t{y} + mask.ink_top;
    const std::int64_t x0 = std::max<std::int64_t>(left, 0);
    const std::int64_t x1 = std::min<std::int64_t>(left + mask.width, width);
    const std::int64_t y0 = std::max<std::int64_t>(top, 0);
    const std::int64_t y1 = std::min<std::int64_t>(top + mask.height, height);
    const std::uint32_t colour = mask.colour;
    for (std::int64_t row = y0; row < y1; ++row) {
        const std::uint8_t* coverage =
            mask.coverage.data() + (row - top) * mask.width + (x0 - left);
        std::uint32_t* out = pixels + row * stride;
        // No test for empty coverage: the blend leaves those pixels as they were, and a loop
        // without branches is quicker over glyphs.
        for (std::int64_t column = x0; column < x1; ++column, ++coverage)
            out[column] = Blend(out[column], colour, *coverage);
    }
}

}  // namespace monitor
