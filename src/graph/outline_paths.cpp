#include "graph/outline_paths.h"

namespace graph {
namespace {

// A frame has at most 19 stars; shapes that stop coming back are dropped together.
constexpr std::size_t kKeptOutlines = 64;

}  // namespace

QPainterPath& OutlinePaths::Slot(const Key& key) {
    const auto found = paths_.find(key);
    if (found != paths_.end()) return found->second;
    if (paths_.size() >= kKeptOutlines) paths_.clear();
    return paths_[key];
}

}  // namespace graph
