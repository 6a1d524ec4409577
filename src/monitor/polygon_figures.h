// The pixels of polygons as the image canvas writes them, kept between frames: the star style
// draws some twenty stars a frame, and from one tick to the next each keeps its shape and place
// while only its colour moves along the gradient. A polygon found again is written from its
// runs and edge walks, without working out its edges.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "monitor/graph/canvas.h"

namespace monitor {

// A run of pixels on one row: its first pixel's index from the image's first, and its length.
struct PixelRun {
    std::int32_t offset = 0;  // an image holds fewer than 2^31 pixels
    std::int32_t length = 0;
};

// A line the canvas walks inside the image by a fixed-point count: from the pixel at `start`
// (back by the pen's reach), `steps` pixels `along` apart, each also `across` once more when
// the count's whole part has grown by one; the count starts at `count` and grows by `slope`.
struct InsideWalk {
    std::int64_t start = 0;
    std::int64_t along = 0;
    std::int64_t across = 0;
    std::int64_t slope = 0;
    std::int64_t count = 0;
    std::int64_t steps = 0;
};

// One edge of an outline: a walk kept, or else the edge to draw as a line.
struct OutlineEdge {
    bool walked = false;
    InsideWalk walk;
    graph::Point from;
    graph::Point to;
};

// What a polygon writes, with a solid brush and a solid pen.
struct PolygonFigure {
    std::vector<PixelRun> fill;  // the brush's runs
    std::vector<PixelRun> pen;   // the pen's runs where edges cross the image's edges
    std::vector<OutlineEdge> outline;
};

// What a figure depends on besides its colours.
struct PolygonKey {
    std::span<const graph::Point> points;
    int pen_width = 1;
    int width = 0;  // the image's
    int height = 0;
    std::int64_t stride = 0;
};

// Figures by key, the least recently used giving way when full; a lookup compares a hash per
// figure held, then the key.
class PolygonFigureCache {
  public:
    // The figure kept under the key, or null.
    const PolygonFigure* Find(const PolygonKey& key);
    // An empty figure kept under the key from now on, for the caller to fill.
    PolygonFigure& Keep(const PolygonKey& key);

    std::size_t Size() const { return entries_.size(); }
    std::size_t Hits() const { return hits_; }

    static constexpr std::size_t kCapacity = 48;
    // Polygons with more runs than this (brush and pen together) are drawn afresh each time,
    // which bounds the memory.
    static constexpr std::size_t kMaxRuns = 1024;

  private:
    struct Entry {
        std::uint64_t hash = 0;
        std::vector<graph::Point> points;
        int pen_width = 0;
        int width = 0;
        int height = 0;
        std::int64_t stride = 0;
        std::uint64_t last_used = 0;
        PolygonFigure figure;
    };

    static std::uint64_t Hash(const PolygonKey& key);
    static bool Matches(const Entry& entry, const PolygonKey& key, std::uint64_t hash);

    std::vector<Entry> entries_;
    std::uint64_t clock_ = 0;
    std::size_t hits_ = 0;
};

}  // namespace monitor
