// The kernel's boot id, which tells a counter read in this boot from one read in an earlier one.
#include <cstring>

#include "platform/linux/entry_points.h"

namespace vesmo::linux_iphlp {

iphlp::DWORD ReadBootId(const FsRoot& root, char* buffer, iphlp::ULONG* size) {
    if (size == nullptr) return iphlp::ERROR_INVALID_PARAMETER;
    std::optional<std::string> id = ReadTextFile(root, "/proc/sys/kernel/random/boot_id");
    if (!id) return iphlp::ERROR_NOT_SUPPORTED;
    while (!id->empty() && (id->back() == '\n' || id->back() == ' ')) id->pop_back();
    if (id->empty() || id->size() > 255) return iphlp::ERROR_NOT_SUPPORTED;
    const auto needed = static_cast<iphlp::ULONG>(id->size() + 1);
    if (buffer == nullptr || *size < needed) {
        *size = needed;
        return iphlp::ERROR_INSUFFICIENT_BUFFER;
    }
    std::memcpy(buffer, id->c_str(), needed);
    *size = needed;
    return iphlp::NO_ERROR;
}

}  // namespace vesmo::linux_iphlp
