// The two-call convention of the IP Helper table calls: a size query with no buffer (its result
// is not looked at), then one call with a buffer of the size it left. No retry.
#pragma once

#include <cstddef>
#include <vector>

#include "platform/iphlp/iphlp_types.h"

namespace iphlp {

// The buffer of one table call. Memory from operator new is aligned for every record.
using ResultBuffer = std::vector<std::byte>;

// call(buffer_or_null, &size) is made twice; gives the second result and leaves the data in
// buffer (empty when the module asked for 0 bytes).
template <typename Call>
DWORD CallWithSizeQuery(Call&& call, ResultBuffer& buffer) {
    ULONG size = 0;
    call(nullptr, &size);
    buffer.assign(size, std::byte{0});
    return call(buffer.empty() ? nullptr : buffer.data(), &size);
}

}  // namespace iphlp
