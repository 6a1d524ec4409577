#include "platform/vcl/glyph_changes.h"

#include <algorithm>
#include <cstddef>

namespace vcl {
namespace {

// A glyph's box is its drawn image's; one drawn at a fraction of a pixel may land a pixel
// further than that.
constexpr int kInkMargin = 1;

QRect Ink(const PlacedGlyphs& placed, const PlacedGlyphs::Glyph& glyph) {
    const QRawFont& font = placed.fonts[static_cast<std::size_t>(glyph.font)];
    const QRectF box = font.boundingRect(glyph.index).translated(glyph.position);
    if (box.isEmpty()) return {};  // a space draws nothing
    return box.toAlignedRect().adjusted(-kInkMargin, -kInkMargin, kInkMargin, kInkMargin);
}

}  // namespace

QRegion ChangedArea(const PlacedGlyphs& before, const PlacedGlyphs& after) {
    // For each of the new layout's fonts, the same font's number in the old one, or -1.
    std::vector<int> old_font(after.fonts.size(), -1);
    for (std::size_t f = 0; f < after.fonts.size(); ++f) {
        const auto found = std::find(before.fonts.begin(), before.fonts.end(), after.fonts[f]);
        if (found != before.fonts.end())
            old_font[f] = static_cast<int>(found - before.fonts.begin());
    }
    const auto same = [&old_font](const PlacedGlyphs::Glyph& old_glyph,
                                  const PlacedGlyphs::Glyph& new_glyph) {
        return old_glyph.index == new_glyph.index && old_glyph.position == new_glyph.position &&
               old_font[static_cast<std::size_t>(new_glyph.font)] == old_glyph.font;
    };
    const std::vector<PlacedGlyphs::Glyph>& old_glyphs = before.glyphs;
    const std::vector<PlacedGlyphs::Glyph>& new_glyphs = after.glyphs;
    // The glyphs both begin and end with stay; in between, glyph for glyph if as many are left
    // on both sides, or all of them if not.
    std::size_t head = 0;
    while (head < old_glyphs.size() && head < new_glyphs.size() &&
           same(old_glyphs[head], new_glyphs[head]))
        ++head;
    std::size_t tail = 0;
    while (tail < old_glyphs.size() - head && tail < new_glyphs.size() - head &&
           same(old_glyphs[old_glyphs.size() - 1 - tail], new_glyphs[new_glyphs.size() - 1 - tail]))
        ++tail;
    const std::size_t old_end = old_glyphs.size() - tail;
    const std::size_t new_end = new_glyphs.size() - tail;
    const bool paired = old_end == new_end;
    // Neighbouring changed glyphs make one rectangle: adding to a region costs more than the
    // few pixels between them.
    QRegion changed;
    QRect run;
    const auto add = [&run](const PlacedGlyphs& placed, const PlacedGlyphs::Glyph& glyph) {
        run |= Ink(placed, glyph);
    };
    const auto end_run = [&changed, &run] {
        if (!run.isEmpty()) changed += run;
        run = QRect();
    };
    for (std::size_t i = head; i < old_end; ++i) {
        if (paired && same(old_glyphs[i], new_glyphs[i])) {
            end_run();
            continue;
        }
        add(before, old_glyphs[i]);
        if (paired) add(after, new_glyphs[i]);
    }
    end_run();
    if (!paired) {
        for (std::size_t i = head; i < new_end; ++i) add(after, new_glyphs[i]);
        end_run();
    }
    return changed;
}

}  // namespace vcl
