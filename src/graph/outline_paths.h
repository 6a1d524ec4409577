// The star style's polygons keep their shapes from tick to tick: the outline a wide pen strokes
// around each (round joins, worked out with arcs) is made once per shape as a QPainterPath and
// then only filled where the polygon lies. (Single lines and curves are kept as stencils instead:
// filling a kept path of theirs costs as much as stroking it; see stroke_stencils.h.)
#pragma once

#include <QPainterPath>
#include <map>
#include <utility>
#include <vector>

namespace graph {

class OutlinePaths {
  public:
    // The corners' x, y in turn from the first corner, which is left out; the pen width.
    using Key = std::pair<std::vector<int>, int>;

    // The kept outline, or an empty path the caller makes (it is then kept).
    QPainterPath& Slot(const Key& key);
    std::size_t Size() const { return paths_.size(); }

  private:
    std::map<Key, QPainterPath> paths_;
};

}  // namespace graph
