#include "monitor/polygon_figures.h"

#include <algorithm>

namespace monitor {

std::uint64_t PolygonFigureCache::Hash(const PolygonKey& key) {
    // FNV-1a over the numbers; collisions only cost a key comparison.
    std::uint64_t hash = 0xCBF29CE484222325u;
    const auto mix = [&hash](std::int64_t value) {
        hash ^= static_cast<std::uint64_t>(value);
        hash *= 0x100000001B3u;
    };
    for (const graph::Point& point : key.points) {
        mix(point.x);
        mix(point.y);
    }
    mix(key.pen_width);
    mix(key.width);
    mix(key.height);
    mix(key.stride);
    return hash;
}

bool PolygonFigureCache::Matches(const Entry& entry, const PolygonKey& key, std::uint64_t hash) {
    return entry.hash == hash && entry.pen_width == key.pen_width && entry.width == key.width &&
           entry.height == key.height && entry.stride == key.stride &&
           std::equal(entry.points.begin(), entry.points.end(), key.points.begin(),
                      key.points.end());
}

const PolygonFigure* PolygonFigureCache::Find(const PolygonKey& key) {
    const std::uint64_t hash = Hash(key);
    for (Entry& entry : entries_) {
        if (!Matches(entry, key, hash)) continue;
        entry.last_used = ++clock_;
        ++hits_;
        return &entry.figure;
    }
    return nullptr;
}

PolygonFigure& PolygonFigureCache::Keep(const PolygonKey& key) {
    Entry* entry = nullptr;
    if (entries_.size() < kCapacity) {
        entry = &entries_.emplace_back();
    } else {
        entry = &*std::min_element(
            entries_.begin(), entries_.end(),
            [](const Entry& a, const Entry& b) { return a.last_used < b.last_used; });
    }
    entry->hash = Hash(key);
    entry->points.assign(key.points.begin(), key.points.end());
    entry->pen_width = key.pen_width;
    entry->width = key.width;
    entry->height = key.height;
    entry->stride = key.stride;
    entry->last_used = ++clock_;
    entry->figure.fill.clear();
    entry->figure.pen.clear();
    entry->figure.outline.clear();
    return entry->figure;
}

}  // namespace monitor
