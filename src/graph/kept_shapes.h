// What the window's canvas keeps from frame to frame: the dot styles' discs as images, the star
// style's wide outlines as paths, and wide lines and curves as stencils.
#pragma once

#include "graph/disc_images.h"
#include "graph/outline_paths.h"
#include "graph/stroke_stencils.h"

namespace graph {

struct KeptShapes {
    DiscImages discs;
    OutlinePaths outlines;
    StrokeStencils strokes;
};

}  // namespace graph
