// The descriptor owner under the module's namespace, for the benchmarks that still name it so.
#pragma once

#include "base/unique_fd.h"

namespace vesmo::linux_iphlp {
using base::UniqueFd;
}  // namespace vesmo::linux_iphlp
