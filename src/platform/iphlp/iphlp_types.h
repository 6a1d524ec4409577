// The records and entry points of the IP Helper interface, with their published field names.
// The program binds a module that serves them at run time (see module.h); the module for Linux is
// in src/platform/linux, the scripted one for tests in tests/scripted_module.
#pragma once

#include <cstddef>
#include <cstdint>
#include <ctime>

namespace iphlp {

using DWORD = std::uint32_t;
using ULONG = std::uint32_t;
using ULONG64 = std::uint64_t;
using UINT = std::uint32_t;
using BYTE = std::uint8_t;
using BOOL = std::int32_t;

// Result codes.
inline constexpr DWORD NO_ERROR = 0;
inline constexpr DWORD ERROR_INVALID_PARAMETER = 87;
inline constexpr DWORD ERROR_NOT_SUPPORTED = 50;
inline constexpr DWORD ERROR_BUFFER_OVERFLOW = 111;
inline constexpr DWORD ERROR_INSUFFICIENT_BUFFER = 122;
inline constexpr DWORD ERROR_NO_DATA = 232;
inline constexpr DWORD ERROR_NOT_FOUND = 1168;
inline constexpr DWORD ERROR_GEN_FAILURE = 31;

inline constexpr int MAX_INTERFACE_NAME_LEN = 256;
inline constexpr int MAXLEN_PHYSADDR = 8;
inline constexpr int MAXLEN_IFDESCR = 256;
inline constexpr int MAX_ADAPTER_NAME_LENGTH = 256;
inline constexpr int MAX_ADAPTER_DESCRIPTION_LENGTH = 128;
inline constexpr int MAX_ADAPTER_ADDRESS_LENGTH = 8;
inline constexpr int MAX_HOSTNAME_LEN = 128;
inline constexpr int MAX_DOMAIN_NAME_LEN = 128;
inline constexpr int MAX_SCOPE_ID_LEN = 256;

// Interface types (dwType).
inline constexpr DWORD MIB_IF_TYPE_OTHER = 1;
inline constexpr DWORD MIB_IF_TYPE_ETHERNET = 6;
inline constexpr DWORD MIB_IF_TYPE_TOKENRING = 9;
inline constexpr DWORD MIB_IF_TYPE_FDDI = 15;
inline constexpr DWORD MIB_IF_TYPE_PPP = 23;
inline constexpr DWORD MIB_IF_TYPE_LOOPBACK = 24;
inline constexpr DWORD MIB_IF_TYPE_SLIP = 28;

// Operational status (dwOperStatus).
inline constexpr DWORD MIB_IF_OPER_STATUS_NON_OPERATIONAL = 0;
inline constexpr DWORD MIB_IF_OPER_STATUS_UNREACHABLE = 1;
inline constexpr DWORD MIB_IF_OPER_STATUS_DISCONNECTED = 2;
inline constexpr DWORD MIB_IF_OPER_STATUS_CONNECTING = 3;
inline constexpr DWORD MIB_IF_OPER_STATUS_CONNECTED = 4;
inline constexpr DWORD MIB_IF_OPER_STATUS_OPERATIONAL = 5;

// One interface's row. The 32-bit fields keep their published meaning; where the source counts
// in 64 bits (Linux always does) the q* fields hold the full values and dwCounterBits says 64.
struct MIB_IFROW {
    wchar_t wszName[MAX_INTERFACE_NAME_LEN];
    DWORD dwIndex;
    DWORD dwType;
    DWORD dwMtu;
    DWORD dwSpeed;  // bits per second, saturated at 0xFFFFFFFF; qwSpeed holds the real value
    DWORD dwPhysAddrLen;
    BYTE bPhysAddr[MAXLEN_PHYSADDR];
    DWORD dwAdminStatus;
    DWORD dwOperStatus;
    DWORD dwLastChange;
    DWORD dwInOctets;
    DWORD dwInUcastPkts;
    DWORD dwInNUcastPkts;
    DWORD dwInDiscards;
    DWORD dwInErrors;
    DWORD dwInUnknownProtos;
    DWORD dwOutOctets;
    DWORD dwOutUcastPkts;
    DWORD dwOutNUcastPkts;
    DWORD dwOutDiscards;
    DWORD dwOutErrors;
    DWORD dwOutQLen;
    DWORD dwDescrLen;
    BYTE bDescr[MAXLEN_IFDESCR];
    // 64-bit extension.
    DWORD dwCounterBits;  // 32 or 64: the width of the source's counters
    ULONG64 qwSpeed;
    ULONG64 qwInOctets;
    ULONG64 qwInUcastPkts;
    ULONG64 qwInNUcastPkts;
    ULONG64 qwInDiscards;
    ULONG64 qwInErrors;
    ULONG64 qwInUnknownProtos;
    ULONG64 qwOutOctets;
    ULONG64 qwOutUcastPkts;
    ULONG64 qwOutNUcastPkts;
    ULONG64 qwOutDiscards;
    ULONG64 qwOutErrors;
    ULONG64 qwOutQLen;
};

// Counters of one interface, for the bulk read that keeps the sampling tick cheap.
struct VESMO_IFCOUNTERS {
    DWORD dwIndex;
    DWORD dwCounterBits;  // 32 or 64
    ULONG64 qwInOctets;
    ULONG64 qwOutOctets;
};

struct VESMO_IFCOUNTERTABLE {
    DWORD dwNumEntries;
    VESMO_IFCOUNTERS table[1];  // dwNumEntries rows follow
};

struct IP_ADDRESS_STRING {
    char String[16];
};
using IP_MASK_STRING = IP_ADDRESS_STRING;

struct IP_ADDR_STRING {
    IP_ADDR_STRING* Next;
    IP_ADDRESS_STRING IpAddress;
    IP_MASK_STRING IpMask;
    DWORD Context;
};

struct IP_ADAPTER_INFO {
    IP_ADAPTER_INFO* Next;
    DWORD ComboIndex;
    char AdapterName[MAX_ADAPTER_NAME_LENGTH + 4];
    char Description[MAX_ADAPTER_DESCRIPTION_LENGTH + 4];
    UINT AddressLength;
    BYTE Address[MAX_ADAPTER_ADDRESS_LENGTH];
    DWORD Index;
    UINT Type;
    UINT DhcpEnabled;
    IP_ADDR_STRING* CurrentIpAddress;
    IP_ADDR_STRING IpAddressList;
    IP_ADDR_STRING GatewayList;
    IP_ADDR_STRING DhcpServer;
    BOOL HaveWins;
    IP_ADDR_STRING PrimaryWinsServer;
    IP_ADDR_STRING SecondaryWinsServer;
    std::time_t LeaseObtained;
    std::time_t LeaseExpires;
    // Extension: non-zero when a device stands behind the adapter (a network card, not a veth,
    // bridge, tun or VLAN), so a sum over adapters can count each byte once.
    BOOL HasDevice;
};

// NetBIOS node types (NodeType).
inline constexpr UINT BROADCAST_NODETYPE = 1;
inline constexpr UINT PEER_TO_PEER_NODETYPE = 2;
inline constexpr UINT MIXED_NODETYPE = 4;
inline constexpr UINT HYBRID_NODETYPE = 8;

struct FIXED_INFO {
    char HostName[MAX_HOSTNAME_LEN + 4];
    char DomainName[MAX_DOMAIN_NAME_LEN + 4];
    IP_ADDR_STRING* CurrentDnsServer;
    IP_ADDR_STRING DnsServerList;
    UINT NodeType;
    char ScopeId[MAX_SCOPE_ID_LEN + 4];
    UINT EnableRouting;
    UINT EnableProxy;
    UINT EnableDns;
};

// TCP states (dwState).
inline constexpr DWORD MIB_TCP_STATE_CLOSED = 1;
inline constexpr DWORD MIB_TCP_STATE_LISTEN = 2;
inline constexpr DWORD MIB_TCP_STATE_SYN_SENT = 3;
inline constexpr DWORD MIB_TCP_STATE_SYN_RCVD = 4;
inline constexpr DWORD MIB_TCP_STATE_ESTAB = 5;
inline constexpr DWORD MIB_TCP_STATE_FIN_WAIT1 = 6;
inline constexpr DWORD MIB_TCP_STATE_FIN_WAIT2 = 7;
inline constexpr DWORD MIB_TCP_STATE_CLOSE_WAIT = 8;
inline constexpr DWORD MIB_TCP_STATE_CLOSING = 9;
inline constexpr DWORD MIB_TCP_STATE_LAST_ACK = 10;
inline constexpr DWORD MIB_TCP_STATE_TIME_WAIT = 11;
inline constexpr DWORD MIB_TCP_STATE_DELETE_TCB = 12;

// Addresses in network byte order; ports in network byte order in the low 16 bits.
struct MIB_TCPROW {
    DWORD dwState;
    DWORD dwLocalAddr;
    DWORD dwLocalPort;
    DWORD dwRemoteAddr;
    DWORD dwRemotePort;
};

struct MIB_TCPTABLE {
    DWORD dwNumEntries;
    MIB_TCPROW table[1];  // dwNumEntries rows follow
};

// An IPv6 address: its 16 bytes in network order.
struct IN6_ADDR {
    BYTE Byte[16];
};

// One IPv6 connection: scope ids name the interface of a link-local address (else 0).
struct MIB_TCP6ROW {
    DWORD State;  // the same state numbers as dwState of MIB_TCPROW
    IN6_ADDR LocalAddr;
    DWORD dwLocalScopeId;
    DWORD dwLocalPort;  // network byte order in the low 16 bits
    IN6_ADDR RemoteAddr;
    DWORD dwRemoteScopeId;
    DWORD dwRemotePort;
};
static_assert(sizeof(MIB_TCP6ROW) == 52, "the published row is 52 bytes");

struct MIB_TCP6TABLE {
    DWORD dwNumEntries;
    MIB_TCP6ROW table[1];  // dwNumEntries rows follow
};
static_assert(offsetof(MIB_TCP6TABLE, table) == 4, "the rows follow the 4-byte count");

// ---- The socket table for per-program traffic (our own entry points) ----

// dwFlags of one socket.
inline constexpr DWORD VESMO_SOCKET_HAS_COUNTERS = 1;  // the byte counters are the socket's own
inline constexpr DWORD VESMO_SOCKET_HAS_CGROUP = 2;    // qwCgroupId names its control group
inline constexpr DWORD VESMO_SOCKET_CLOSED = 4;        // closed since the last call: final counters

// One TCP socket of the caller's network namespace, of any user. A socket that closed since the
// last call (when the table says it takes the kernel's notices of closed sockets) comes once
// more with VESMO_SOCKET_CLOSED and its final counters; it has left its file by then, and the
// kernel's notice gives no inode, owner or group (0): its cookie tells which socket it was.
struct VESMO_TCPSOCKET {
    DWORD dwFamily;       // 4 (IPv4) or 6 (IPv6; an IPv4 peer of a [::] socket is ::ffff:a.b.c.d)
    DWORD dwState;        // the state numbers of MIB_TCPROW
    BYTE LocalAddr[16];   // network order; an IPv4 address in the first 4 bytes
    BYTE RemoteAddr[16];
    DWORD dwLocalPort;    // network byte order in the low 16 bits
    DWORD dwRemotePort;
    DWORD dwUid;          // the owner's user id
    DWORD dwFlags;        // VESMO_SOCKET_*
    ULONG64 qwInode;      // the socket's inode, as /proc/PID/fd links name it ("socket:[N]")
    ULONG64 qwCookie;     // the kernel's id of the socket, never reused while the system runs
    ULONG64 qwCgroupId;   // the control group (v2) the socket was made in
    ULONG64 qwBytesReceived;  // payload bytes received, 64 bits (with VESMO_SOCKET_HAS_COUNTERS)
    ULONG64 qwBytesSent;      // payload bytes sent and acknowledged by the peer
};
static_assert(sizeof(VESMO_TCPSOCKET) == 96);

// dwFlags of the table.
inline constexpr DWORD VESMO_TABLE_CLOSED_SOCKETS = 1;  // closed sockets are reported

struct VESMO_TCPSOCKETTABLE {
    DWORD dwNumEntries;
    DWORD dwFlags;  // VESMO_TABLE_*
    VESMO_TCPSOCKET table[1];  // dwNumEntries rows follow
};

// One process of the caller's own that holds sockets (the ones whose descriptors it may read).
struct VESMO_PROCESS {
    DWORD dwPid;
    DWORD dwUid;
    char szName[64];     // the executable's file name, else the kernel's command name
    char szCgroup[256];  // the last part of its control group's path, e.g. "app-gnome-firefox-12.scope"
    DWORD dwFirstInode;  // its socket inodes: qwInodes[dwFirstInode .. + dwNumInodes)
    DWORD dwNumInodes;
};

// The processes, then the socket inodes of all of them (VesmoProcessInodes finds them).
struct VESMO_PROCESSTABLE {
    DWORD dwNumProcesses;
    DWORD dwNumInodes;
    VESMO_PROCESS table[1];  // dwNumProcesses rows follow, then dwNumInodes ULONG64 inodes
};

// Where the inode list of a process table starts: after the rows, on an 8-byte boundary.
inline constexpr std::size_t VesmoProcessInodesOffset(std::size_t processes) {
    const std::size_t end = offsetof(VESMO_PROCESSTABLE, table) + processes * sizeof(VESMO_PROCESS);
    return (end + 7) / 8 * 8;
}

// One control group (v2): its id (as VESMO_TCPSOCKET gives it) and the last part of its path.
struct VESMO_CGROUP {
    ULONG64 qwId;
    char szName[256];
};

struct VESMO_CGROUPTABLE {
    DWORD dwNumEntries;
    DWORD dwReserved;
    VESMO_CGROUP table[1];  // dwNumEntries rows follow
};

// Entry points, as the module exports them with C linkage under these names.
extern "C" {
using GetIfEntryFn = DWORD (*)(MIB_IFROW* pIfRow);
using GetAdaptersInfoFn = DWORD (*)(IP_ADAPTER_INFO* pAdapterInfo, ULONG* pOutBufLen);
using GetNetworkParamsFn = DWORD (*)(FIXED_INFO* pFixedInfo, ULONG* pOutBufLen);
using GetTcpTableFn = DWORD (*)(MIB_TCPTABLE* pTcpTable, ULONG* pdwSize, BOOL bOrder);
using GetTcp6TableFn = DWORD (*)(MIB_TCP6TABLE* TcpTable, ULONG* SizePointer, BOOL Order);
using VesmoGetIfCounterTableFn = DWORD (*)(VESMO_IFCOUNTERTABLE* pTable, ULONG* pdwSize);
// The counters of the one interface whose dwIndex the row names.
using VesmoGetIfCountersFn = DWORD (*)(VESMO_IFCOUNTERS* pRow);
// Every TCP socket of the namespace, IPv4 and IPv6, from one dump per family; rows go into the
// buffer while they fit, and a buffer too small gives ERROR_INSUFFICIENT_BUFFER and the size
// needed (closed sockets are kept for the next call that takes them).
using VesmoGetTcpSocketTableFn = DWORD (*)(VESMO_TCPSOCKETTABLE* pTable, ULONG* pdwSize);
// The caller's own processes that hold sockets, with their socket inodes; the same convention.
using VesmoGetProcessTableFn = DWORD (*)(VESMO_PROCESSTABLE* pTable, ULONG* pdwSize);
// Every control group (v2) of the system; the same convention.
using VesmoGetCgroupTableFn = DWORD (*)(VESMO_CGROUPTABLE* pTable, ULONG* pdwSize);
// A module may keep per thread what its reads need (the Linux one: a netlink socket, which
// answers for the network namespace the thread was in at its first read); it does not look on
// every read whether the thread has moved since. So a caller that moves a thread into another
// network namespace (setns, unshare), and back again, calls this on that thread after each move,
// before its next read. Optional: a module that keeps nothing need not offer it.
using VesmoThreadNamespaceChangedFn = void (*)();
// A count that grows whenever a link of the calling thread's network namespace was added, removed
// or changed since this thread's first call, which starts the counting: a caller that calls it
// before reading the adapter list, and again at each tick, reads the list again only when the
// count has moved. Optional: without it the list is read once.
using VesmoGetLinkChangesFn = DWORD (*)(ULONG64* pChanges);
// The kernel's id of the running boot as text (a UUID), NUL-terminated in *pdwSize bytes at
// most; ERROR_INSUFFICIENT_BUFFER with the size needed, ERROR_NOT_SUPPORTED where the system
// gives none. A counter read in another boot is no baseline for one read now.
using VesmoGetBootIdFn = DWORD (*)(char* pBuffer, ULONG* pdwSize);
}

inline constexpr const char* kGetIfEntry = "GetIfEntry";
inline constexpr const char* kGetAdaptersInfo = "GetAdaptersInfo";
inline constexpr const char* kGetNetworkParams = "GetNetworkParams";
inline constexpr const char* kGetTcpTable = "GetTcpTable";
inline constexpr const char* kGetTcp6Table = "GetTcp6Table";
inline constexpr const char* kVesmoGetIfCounterTable = "VesmoGetIfCounterTable";
inline constexpr const char* kVesmoGetIfCounters = "VesmoGetIfCounters";
inline constexpr const char* kVesmoThreadNamespaceChanged = "VesmoThreadNamespaceChanged";
inline constexpr const char* kVesmoGetLinkChanges = "VesmoGetLinkChanges";
inline constexpr const char* kVesmoGetBootId = "VesmoGetBootId";
inline constexpr const char* kVesmoGetTcpSocketTable = "VesmoGetTcpSocketTable";
inline constexpr const char* kVesmoGetProcessTable = "VesmoGetProcessTable";
inline constexpr const char* kVesmoGetCgroupTable = "VesmoGetCgroupTable";

}  // namespace iphlp
