// The size query under the dialogs' namespace, for the benchmark that still names it so.
#pragma once

#include "platform/iphlp/sized_call.h"

namespace dialogs {
using iphlp::CallWithSizeQuery;
using iphlp::ResultBuffer;
}  // namespace dialogs
