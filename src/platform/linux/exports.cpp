// Entry points of the IP Helper module for Linux, with C linkage under their published names.
// The filesystem root comes from the environment here and nowhere else.
#include <cstdlib>

#include "platform/linux/entry_points.h"
#include "platform/linux/kept_socket.h"

using namespace iphlp;
using vesmo::linux_iphlp::FsRoot;

namespace {
FsRoot RootFromEnvironment() {
    return FsRoot::FromVariable(std::getenv(vesmo::linux_iphlp::kFsRootVariable));
}
}  // namespace

extern "C" {
__attribute__((visibility("default"))) DWORD GetIfEntry(MIB_IFROW* row) {
    return vesmo::linux_iphlp::ReadIfEntry(RootFromEnvironment(), row);
}
__attribute__((visibility("default"))) DWORD GetAdaptersInfo(IP_ADAPTER_INFO* info, ULONG* size) {
    return vesmo::linux_iphlp::ReadAdaptersInfo(RootFromEnvironment(), info, size);
}
__attribute__((visibility("default"))) DWORD VesmoGetIfCounterTable(VESMO_IFCOUNTERTABLE* table,
                                                                    ULONG* size) {
    return vesmo::linux_iphlp::ReadIfCounterTable(table, size);
}
__attribute__((visibility("default"))) DWORD VesmoGetIfCounters(VESMO_IFCOUNTERS* row) {
    return vesmo::linux_iphlp::ReadIfCounters(row);
}
__attribute__((visibility("default"))) DWORD VesmoGetLinkChanges(ULONG64* changes) {
    return vesmo::linux_iphlp::ReadLinkChanges(changes);
}
__attribute__((visibility("default"))) DWORD VesmoGetTcpSocketTable(VESMO_TCPSOCKETTABLE* table,
                                                                    ULONG* size) {
    return vesmo::linux_iphlp::ReadTcpSocketTable(table, size);
}
__attribute__((visibility("default"))) DWORD VesmoGetProcessTable(VESMO_PROCESSTABLE* table,
                                                                  ULONG* size) {
    return vesmo::linux_iphlp::ReadProcessTable(RootFromEnvironment(), table, size);
}
__attribute__((visibility("default"))) DWORD VesmoGetCgroupTable(VESMO_CGROUPTABLE* table,
                                                                 ULONG* size) {
    return vesmo::linux_iphlp::ReadCgroupTable(RootFromEnvironment(), table, size);
}
__attribute__((visibility("default"))) DWORD VesmoGetBootId(char* buffer, ULONG* size) {
    return vesmo::linux_iphlp::ReadBootId(RootFromEnvironment(), buffer, size);
}
__attribute__((visibility("default"))) void VesmoThreadNamespaceChanged() {
    vesmo::linux_iphlp::DropKeptSockets();
    vesmo::linux_iphlp::DropLinkWatch();
}
}
