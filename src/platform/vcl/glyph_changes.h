// Which pixels of a laid-out text a new layout changes: the rate text keeps most of its glyphs
// in place from tick to tick (its units, its separator, the leading digits), and drawing glyphs
// is most of what its repaint costs, so only the glyphs that differ are drawn again.
#pragma once

#include <QPointF>
#include <QRawFont>
#include <QRegion>
#include <vector>

namespace vcl {

struct PlacedGlyphs {
    struct Glyph {
        int font = 0;  // in `fonts`
        quint32 index = 0;
        QPointF position;  // of the glyph's origin, in the drawing's coordinates
    };
    std::vector<QRawFont> fonts;
    std::vector<Glyph> glyphs;
};

// Every pixel whose colour may differ between the two drawings of the glyphs over one
// background: the ink of each glyph that is not in both at the same place, with a margin.
QRegion ChangedArea(const PlacedGlyphs& before, const PlacedGlyphs& after);

}  // namespace vcl
