// Entry points of the IP Helper module for Linux.
#include "platform/iphlp/iphlp_types.h"

using namespace iphlp;

extern "C" {
DWORD GetIfEntry(MIB_IFROW* row) {
    return row == nullptr ? ERROR_INVALID_PARAMETER : ERROR_NOT_SUPPORTED;
}
DWORD GetAdaptersInfo(IP_ADAPTER_INFO*, ULONG* size) {
    return size == nullptr ? ERROR_INVALID_PARAMETER : ERROR_NOT_SUPPORTED;
}
}
