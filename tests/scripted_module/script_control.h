// Control functions of the scripted IP Helper module. A test loads the module (the same file the
// code under test binds, so both see one state) and drives it through these entry points.
#pragma once

#include <cstdint>

extern "C" {
// Forget every adapter and failure; counters of new adapters start at 0, 64 bits wide.
using ScriptResetFn = void (*)();
// Adds an adapter at the end of the adapter list. mac is "00-A0-C9-12-34-56" style text
// (0 to 8 bytes); ipv4 is "a.b.c.d/prefix" or empty.
using ScriptAddAdapterFn = void (*)(std::uint32_t index, const char* description, const char* mac,
                                    const char* ipv4);
// What the adapter's octet counters read from the next call on.
using ScriptSetCountersFn = void (*)(std::uint32_t index, std::uint64_t in_octets,
                                     std::uint64_t out_octets);
// 32 makes the adapter a 32-bit source: its counters are served modulo 2^32.
using ScriptSetCounterBitsFn = void (*)(std::uint32_t index, std::uint32_t bits);
// While fail is non-zero every reading of the adapter fails.
using ScriptSetFailingFn = void (*)(std::uint32_t index, int fail);
// The adapter comes back under another index (a replug): same address, same name, and its
// counters go on from where they are.
using ScriptSetAdapterIndexFn = void (*)(std::uint32_t index, std::uint32_t new_index);
// The adapter goes away: no list, table or reading has it any more.
using ScriptRemoveAdapterFn = void (*)(std::uint32_t index);
// Whether the adapter list says a device stands behind the adapter (default: no).
using ScriptSetHasDeviceFn = void (*)(std::uint32_t index, int has_device);
// Result code GetAdaptersInfo gives (0: the list).
using ScriptSetAdaptersInfoResultFn = void (*)(std::uint32_t code);
// How often an entry point was called since the last reset ("GetIfEntry", ...).
using ScriptCallCountFn = int (*)(const char* entry_point);

// Adapter configuration beyond ScriptAddAdapter. Lists start empty and then serve one entry with
// empty text, as an adapter without a gateway does; the first address added fills that entry.
// A further IPv4 address ("a.b.c.d/prefix") after the one ScriptAddAdapter gave.
using ScriptAddAdapterAddressFn = void (*)(std::uint32_t index, const char* ipv4);
// One more server of a kind (ScriptServerKind) for the adapter.
using ScriptAddAdapterServerFn = void (*)(std::uint32_t index, int kind, const char* address);
// DHCP flag and lease times (seconds since 1970, served as time_t).
using ScriptSetAdapterDhcpFn = void (*)(std::uint32_t index, int enabled, std::int64_t obtained,
                                        std::int64_t expires);
using ScriptSetAdapterWinsFn = void (*)(std::uint32_t index, int have_wins);
// What GetIfEntry serves for the adapter besides the octets (defaults: ethernet, 1500, 1 Gbit/s,
// up, operational). speed is 64 bits wide; the 32-bit field saturates.
using ScriptSetIfDetailsFn = void (*)(std::uint32_t index, std::uint32_t type, std::uint32_t mtu,
                                      std::uint64_t speed, std::uint32_t admin_status,
                                      std::uint32_t oper_status);

// Machine-wide parameters of GetNetworkParams (defaults: host "scripted", everything else
// empty or 0, no DNS server).
using ScriptSetNetworkParamsFn = void (*)(const char* host, const char* domain,
                                          std::uint32_t node_type, const char* scope_id,
                                          std::uint32_t routing, std::uint32_t proxy,
                                          std::uint32_t dns);
using ScriptAddDnsServerFn = void (*)(const char* address);
// Which DNS server entry CurrentDnsServer points to; -1 (the default) for none.
using ScriptSetCurrentDnsServerFn = void (*)(int position);
// Result code GetNetworkParams gives (0: the parameters).
using ScriptSetNetworkParamsResultFn = void (*)(std::uint32_t code);

// The rows GetTcpTable serves, in the order given (copied).
using ScriptSetTcpTableFn = void (*)(const void* rows, std::uint32_t count);
// Result code GetTcpTable gives (0: the table).
using ScriptSetTcpTableResultFn = void (*)(std::uint32_t code);
// The same two for GetTcp6Table (MIB_TCP6ROW rows).
using ScriptSetTcp6TableFn = void (*)(const void* rows, std::uint32_t count);
using ScriptSetTcp6TableResultFn = void (*)(std::uint32_t code);

// The rows VesmoGetTcpSocketTable serves (VESMO_TCPSOCKET, copied), and one more process of
// VesmoGetProcessTable with its socket inodes.
using ScriptSetSocketTableFn = void (*)(const void* rows, std::uint32_t count);
using ScriptAddProcessFn = void (*)(std::uint32_t pid, std::uint32_t uid, const char* name,
                                    const char* cgroup, const std::uint64_t* inodes,
                                    std::uint32_t count);
}

enum ScriptServerKind : int {
    kScriptGateway = 1,
    kScriptDhcpServer = 2,
    kScriptPrimaryWins = 3,
    kScriptSecondaryWins = 4,
};

inline constexpr const char* kScriptReset = "ScriptReset";
inline constexpr const char* kScriptAddAdapter = "ScriptAddAdapter";
inline constexpr const char* kScriptSetCounters = "ScriptSetCounters";
inline constexpr const char* kScriptSetCounterBits = "ScriptSetCounterBits";
inline constexpr const char* kScriptSetFailing = "ScriptSetFailing";
inline constexpr const char* kScriptSetAdapterIndex = "ScriptSetAdapterIndex";
inline constexpr const char* kScriptSetHasDevice = "ScriptSetHasDevice";
inline constexpr const char* kScriptRemoveAdapter = "ScriptRemoveAdapter";
inline constexpr const char* kScriptSetAdaptersInfoResult = "ScriptSetAdaptersInfoResult";
inline constexpr const char* kScriptCallCount = "ScriptCallCount";
inline constexpr const char* kScriptAddAdapterAddress = "ScriptAddAdapterAddress";
inline constexpr const char* kScriptAddAdapterServer = "ScriptAddAdapterServer";
inline constexpr const char* kScriptSetAdapterDhcp = "ScriptSetAdapterDhcp";
inline constexpr const char* kScriptSetAdapterWins = "ScriptSetAdapterWins";
inline constexpr const char* kScriptSetIfDetails = "ScriptSetIfDetails";
inline constexpr const char* kScriptSetNetworkParams = "ScriptSetNetworkParams";
inline constexpr const char* kScriptAddDnsServer = "ScriptAddDnsServer";
inline constexpr const char* kScriptSetCurrentDnsServer = "ScriptSetCurrentDnsServer";
inline constexpr const char* kScriptSetNetworkParamsResult = "ScriptSetNetworkParamsResult";
inline constexpr const char* kScriptSetTcpTable = "ScriptSetTcpTable";
inline constexpr const char* kScriptSetTcpTableResult = "ScriptSetTcpTableResult";
inline constexpr const char* kScriptSetTcp6Table = "ScriptSetTcp6Table";
inline constexpr const char* kScriptSetTcp6TableResult = "ScriptSetTcp6TableResult";
inline constexpr const char* kScriptSetSocketTable = "ScriptSetSocketTable";
inline constexpr const char* kScriptAddProcess = "ScriptAddProcess";
