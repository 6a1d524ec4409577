// The dot styles draw the same discs, in the same pens and brushes, from tick to tick: each is
// drawn by QPainter once into an image of its own and then only copied into place.
#pragma once

#include <QImage>
#include <cstddef>
#include <cstdint>
#include <unordered_map>

namespace graph {

struct DiscKey {
    int width = 0;
    int height = 0;
    int pen_width = 0;  // 0: no outline
    std::uint32_t pen = 0;
    std::uint32_t brush = 0;
    bool filled = false;
    friend bool operator==(const DiscKey&, const DiscKey&) = default;
};

struct DiscKeyHash {
    std::size_t operator()(const DiscKey& key) const;
};

class DiscImages {
  public:
    // A disc's image with the pen's reach around its box on every side.
    static int Margin(const DiscKey& key) { return key.pen_width; }
    // Whether a disc of this size is kept at all: larger ones are drawn each time.
    static bool Keeps(const DiscKey& key);

    // The kept image, or a null one the caller draws into (it is then kept).
    QImage& Slot(const DiscKey& key);
    std::size_t Size() const { return images_.size(); }

  private:
    std::unordered_map<DiscKey, QImage, DiscKeyHash> images_;
    std::size_t bytes_ = 0;
};

}  // namespace graph
