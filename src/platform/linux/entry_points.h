// The IP Helper entry points of the Linux module, as plain functions of an injected root, so
// tests can call them with a fixture tree. exports.cpp gives them their C names.
#pragma once

#include "platform/iphlp/iphlp_types.h"
#include "platform/linux/fs_root.h"

namespace vesmo::linux_iphlp {

iphlp::DWORD ReadIfEntry(const FsRoot& root, iphlp::MIB_IFROW* row);
iphlp::DWORD ReadAdaptersInfo(const FsRoot& root, iphlp::IP_ADAPTER_INFO* buffer,
                              iphlp::ULONG* size);
iphlp::DWORD ReadIfCounterTable(iphlp::VESMO_IFCOUNTERTABLE* table, iphlp::ULONG* size);
iphlp::DWORD ReadIfCounters(iphlp::VESMO_IFCOUNTERS* row);
iphlp::DWORD ReadLinkChanges(iphlp::ULONG64* changes);
// The thread moved to another namespace: its link notifications are to come from there.
void DropLinkWatch();
// /proc/sys/kernel/random/boot_id under the root, without its line end.
iphlp::DWORD ReadBootId(const FsRoot& root, char* buffer, iphlp::ULONG* size);

// The socket table for per-program traffic, and what tells sockets to programs.
iphlp::DWORD ReadTcpSocketTable(iphlp::VESMO_TCPSOCKETTABLE* table, iphlp::ULONG* size);
iphlp::DWORD ReadProcessTable(const FsRoot& root, iphlp::VESMO_PROCESSTABLE* table,
                              iphlp::ULONG* size);
iphlp::DWORD ReadCgroupTable(const FsRoot& root, iphlp::VESMO_CGROUPTABLE* table,
                             iphlp::ULONG* size);

// Bytes a counter table of n rows takes.
std::size_t CounterTableSize(std::size_t rows);
// Bytes a socket table of n rows takes.
std::size_t SocketTableSize(std::size_t rows);

}  // namespace vesmo::linux_iphlp
