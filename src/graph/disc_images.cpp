#include "graph/disc_images.h"

#include <functional>

namespace graph {
namespace {

// Larger than the design box's largest disc; together the kept images stay under 1 MB.
constexpr int kLargestKeptSide = 128;
constexpr std::size_t kKeptBytes = std::size_t{1} << 20;

std::size_t ImageBytes(const DiscKey& key) {
    const int margin = DiscImages::Margin(key);
    return static_cast<std::size_t>(key.width + 2 * margin) *
           static_cast<std::size_t>(key.height + 2 * margin) * 4;
}

}  // namespace

std::size_t DiscKeyHash::operator()(const DiscKey& key) const {
    std::size_t hash = std::hash<int>{}(key.width);
    const auto mix = [&hash](std::size_t value) {
        hash ^= value + 0x9e3779b97f4a7c15ULL + (hash << 6) + (hash >> 2);
    };
    mix(static_cast<std::size_t>(key.height));
    mix(static_cast<std::size_t>(key.pen_width));
    mix(key.pen);
    mix(key.brush);
    mix(key.filled ? 1 : 0);
    return hash;
}

bool DiscImages::Keeps(const DiscKey& key) {
    return key.width <= kLargestKeptSide && key.height <= kLargestKeptSide;
}

QImage& DiscImages::Slot(const DiscKey& key) {
    const auto found = images_.find(key);
    if (found != images_.end()) return found->second;
    // Colours that drift with every tick (the gradient) would keep adding discs: start afresh.
    if (bytes_ + ImageBytes(key) > kKeptBytes) {
        images_.clear();
        bytes_ = 0;
    }
    bytes_ += ImageBytes(key);
    return images_[key];
}

}  // namespace graph
