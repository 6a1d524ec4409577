// What the window's canvas keeps from frame to frame: the dot styles' discs as images and the
// star style's wide outlines as paths.
#pragma once

#include "graph/disc_images.h"
#include "graph/outline_paths.h"

namespace monitor {

struct KeptShapes {
    DiscImages discs;
    OutlinePaths outlines;
};

}  // namespace monitor
