// Texts drawn once by QPainter into a coverage mask and blended into the image by hand after:
// the scale indicator's two texts change only with the full scales and the font, and QPainter's
// set-up and shaping cost more than the rest of a frame. A mask is kept only when blending it
// gives exactly QPainter's pixels (grey coverage, no gamma); otherwise its text is drawn by
// QPainter each time. Holds a few masks and forgets the one used longest ago.
#pragma once

#include <QFont>
#include <QImage>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace monitor {

class TextMaskCache {
  public:
    struct Mask {
        QString text;
        QFont font;
        std::uint32_t colour = 0;  // 0xAARRGGBB, opaque
        int dots_per_meter_x = 0;
        int dots_per_meter_y = 0;
        bool blendable = false;  // false: draw this text with QPainter
        int pad = 0;             // the mask was drawn this far beyond the text's box on every side
        // The coverage kept: the box of the pixels the text touches, from the text's top-left.
        int ink_left = 0;
        int ink_top = 0;
        int width = 0;
        int height = 0;
        int advance = 0;  // the text's box: advance x font height
        int font_height = 0;
        std::vector<std::uint8_t> coverage;  // width x height, 0 to 255, of the ink's box
        std::uint64_t last_use = 0;
    };

    explicit TextMaskCache(std::size_t capacity = 8) : capacity_(capacity > 0 ? capacity : 1) {}

    // The mask of the text in the font and colour, made on first use for a device of `like`'s
    // resolution.
    const Mask& Find(const QString& text, const QFont& font, std::uint32_t colour,
                     const QImage& like);
    // The font's height on a device of `like`'s resolution, remembered for the last font asked.
    int FontHeight(const QFont& font, const QImage& like);
    void Clear() {
        masks_.clear();
        height_font_.reset();
    }
    std::size_t Size() const { return masks_.size(); }

  private:
    Mask Make(const QString& text, const QFont& font, std::uint32_t colour, const QImage& like);

    std::size_t capacity_;
    std::vector<Mask> masks_;
    std::uint64_t uses_ = 0;
    struct FontHeightEntry {
        QFont font;
        int dots_per_meter_y = 0;
        int height = 0;
    };
    std::optional<FontHeightEntry> height_font_;
};

// Blends the mask's text into the image with its top-left corner at (x, y), clipped, as
// QPainter's opaque text on a 32-bit image does.
void BlendTextMask(const TextMaskCache::Mask& mask, int x, int y, std::uint32_t* pixels,
                   std::int64_t stride, int width, int height);

}  // namespace monitor
