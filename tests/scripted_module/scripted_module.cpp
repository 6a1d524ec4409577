// A stand-in IP Helper module whose adapters and counters a test dictates.
#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "platform/iphlp/iphlp_types.h"
#include "script_control.h"

using namespace iphlp;

namespace {

struct Adapter {
    DWORD index = 0;
    std::string name;  // kept when the adapter comes back under a new index
    std::string description;
    bool has_device = false;
    std::vector<BYTE> mac;
    std::string ip = "0.0.0.0";
    std::string mask = "0.0.0.0";
    ULONG64 in = 0;
    ULONG64 out = 0;
    DWORD bits = 64;
    bool failing = false;
    // Configuration beyond the first address.
    std::vector<std::pair<std::string, std::string>> more_ips;  // address, mask
    std::map<int, std::vector<std::string>> servers;            // by ScriptServerKind
    UINT dhcp = 0;
    std::time_t lease_obtained = 0;
    std::time_t lease_expires = 0;
    BOOL have_wins = 0;
    DWORD type = MIB_IF_TYPE_ETHERNET;
    DWORD mtu = 1500;
    ULONG64 speed = 1000000000ull;
    DWORD admin = 1;
    DWORD oper = MIB_IF_OPER_STATUS_OPERATIONAL;
};

struct NetworkParams {
    std::string host = "scripted";
    std::string domain;
    UINT node_type = 0;
    std::string scope;
    UINT routing = 0;
    UINT proxy = 0;
    UINT dns = 0;
    std::vector<std::string> dns_servers;
    int current_dns = -1;
    DWORD result = NO_ERROR;
};

struct Script {
    std::mutex lock;
    std::vector<Adapter> adapters;
    DWORD adapters_info_result = NO_ERROR;
    std::map<std::string, int> calls;
    NetworkParams params;
    std::vector<MIB_TCPROW> tcp_rows;
    DWORD tcp_result = NO_ERROR;
    std::vector<MIB_TCP6ROW> tcp6_rows;
    DWORD tcp6_result = NO_ERROR;
    std::uint64_t link_changes = 0;  // grows with every adapter added, removed or re-indexed
    std::vector<VESMO_TCPSOCKET> sockets;
    std::vector<VESMO_PROCESS> processes;  // dwFirstInode indexes process_inodes
    std::vector<ULONG64> process_inodes;

    Adapter* Find(DWORD index) {
        auto it = std::find_if(adapters.begin(), adapters.end(),
                               [&](const Adapter& a) { return a.index == index; });
        return it == adapters.end() ? nullptr : &*it;
    }
};

Script& TheScript() {
    static Script script;
    return script;
}

std::vector<BYTE> ParseMac(const char* text) {
    std::vector<BYTE> bytes;
    if (text == nullptr) return bytes;
    unsigned value = 0;
    int consumed = 0;
    const char* p = text;
    while (bytes.size() < MAX_ADAPTER_ADDRESS_LENGTH &&
           std::sscanf(p, "%2x%n", &value, &consumed) == 1) {
        bytes.push_back(static_cast<BYTE>(value));
        p += consumed;
        if (*p != '-') break;
        ++p;
    }
    return bytes;
}

std::string MaskFromPrefix(int prefix) {
    const std::uint32_t m =
        prefix <= 0 ? 0u : (prefix >= 32 ? 0xFFFFFFFFu : ~((1u << (32 - prefix)) - 1));
    return std::to_string(m >> 24) + "." + std::to_string((m >> 16) & 255) + "." +
           std::to_string((m >> 8) & 255) + "." + std::to_string(m & 255);
}

void CopyText(char* dest, std::size_t size, const std::string& text) {
    std::snprintf(dest, size, "%s", text.c_str());
}

ULONG64 Served(const Adapter& a, ULONG64 value) {
    return a.bits == 32 ? (value & 0xFFFFFFFFu) : value;
}

// Lays an address chain out: the first entry inside the record, the others taken from pool.
void FillChain(IP_ADDR_STRING& first,
               const std::vector<std::pair<std::string, std::string>>& entries,
               IP_ADDR_STRING*& pool) {
    IP_ADDR_STRING* last = &first;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        IP_ADDR_STRING* entry = i == 0 ? &first : pool++;
        if (i > 0) last->Next = entry;
        CopyText(entry->IpAddress.String, 16, entries[i].first);
        CopyText(entry->IpMask.String, 16, entries[i].second);
        last = entry;
    }
}

std::vector<std::pair<std::string, std::string>> Entries(
    const std::vector<std::string>& addresses) {
    std::vector<std::pair<std::string, std::string>> entries;
    for (const auto& address : addresses) entries.emplace_back(address, "");
    return entries;
}

std::size_t FurtherEntries(std::size_t count) { return count > 1 ? count - 1 : 0; }

}  // namespace

extern "C" {

__attribute__((visibility("default"))) void ScriptReset() {
    auto& s = TheScript();
    std::lock_guard guard(s.lock);
    s.adapters.clear();
    ++s.link_changes;
    s.adapters_info_result = NO_ERROR;
    s.calls.clear();
    s.params = NetworkParams{};
    s.tcp_rows.clear();
    s.tcp_result = NO_ERROR;
    s.sockets.clear();
    s.processes.clear();
    s.process_inodes.clear();
    s.tcp6_rows.clear();
    s.tcp6_result = NO_ERROR;
}

__attribute__((visibility("default"))) void ScriptAddAdapter(std::uint32_t index,
                                                             const char* description,
                                                             const char* mac, const char* ipv4) {
    auto& s = TheScript();
    std::lock_guard guard(s.lock);
    Adapter a;
    a.index = index;
    a.name = "if" + std::to_string(index);
    a.description = description ? description : "";
    a.mac = ParseMac(mac);
    if (ipv4 != nullptr && *ipv4 != '\0') {
        std::string text = ipv4;
        const auto slash = text.find('/');
        a.ip = text.substr(0, slash);
        a.mask =
            MaskFromPrefix(slash == std::string::npos ? 32 : std::stoi(text.substr(slash + 1)));
    }
    s.adapters.push_back(std::move(a));
    ++s.link_changes;
}

__attribute__((visibility("default"))) void ScriptSetCounters(std::uint32_t index, std::uint64_t in,
                                                              std::uint64_t out) {
    auto& s = TheScript();
    std::lock_guard guard(s.lock);
    if (Adapter* a = s.Find(index)) {
        a->in = in;
        a->out = out;
    }
}

__attribute__((visibility("default"))) void ScriptSetCounterBits(std::uint32_t index,
                                                                 std::uint32_t bits) {
    auto& s = TheScript();
    std::lock_guard guard(s.lock);
    if (Adapter* a = s.Find(index)) a->bits = bits == 32 ? 32 : 64;
}

__attribute__((visibility("default"))) void ScriptSetFailing(std::uint32_t index, int fail) {
    auto& s = TheScript();
    std::lock_guard guard(s.lock);
    if (Adapter* a = s.Find(index)) a->failing = fail != 0;
}

__attribute__((visibility("default"))) void ScriptSetAdapterIndex(std::uint32_t index,
                                                                  std::uint32_t new_index) {
    auto& s = TheScript();
    std::lock_guard guard(s.lock);
    if (Adapter* a = s.Find(index)) a->index = new_index;
    ++s.link_changes;
}

__attribute__((visibility("default"))) void ScriptRemoveAdapter(std::uint32_t index) {
    auto& s = TheScript();
    std::lock_guard guard(s.lock);
    std::erase_if(s.adapters, [&](const Adapter& a) { return a.index == index; });
    ++s.link_changes;
}

__attribute__((visibility("default"))) void ScriptSetHasDevice(std::uint32_t index, int has) {
    auto& s = TheScript();
    std::lock_guard guard(s.lock);
    if (Adapter* a = s.Find(index)) a->has_device = has != 0;
}

__attribute__((visibility("default"))) void ScriptSetAdaptersInfoResult(std::uint32_t code) {
    auto& s = TheScript();
    std::lock_guard guard(s.lock);
    s.adapters_info_result = code;
}

__attribute__((visibility("default"))) int ScriptCallCount(const char* entry_point) {
    auto& s = TheScript();
    std::lock_guard guard(s.lock);
    auto it = s.calls.find(entry_point ? entry_point : "");
    return it == s.calls.end() ? 0 : it->second;
}

__attribute__((visibility("default"))) DWORD GetIfEntry(MIB_IFROW* row) {
    auto& s = TheScript();
    std::lock_guard guard(s.lock);
    ++s.calls["GetIfEntry"];
    if (row == nullptr) return ERROR_INVALID_PARAMETER;
    const Adapter* a = s.Find(row->dwIndex);
    if (a == nullptr) return ERROR_NOT_FOUND;
    if (a->failing) return ERROR_GEN_FAILURE;
    const DWORD index = row->dwIndex;
    std::memset(row, 0, sizeof(*row));
    row->dwIndex = index;
    row->dwType = a->type;
    row->dwMtu = a->mtu;
    row->qwSpeed = a->speed;
    row->dwSpeed = a->speed > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<DWORD>(a->speed);
    row->dwPhysAddrLen = static_cast<DWORD>(a->mac.size());
    std::copy(a->mac.begin(), a->mac.end(), row->bPhysAddr);
    row->dwAdminStatus = a->admin;
    row->dwOperStatus = a->oper;
    row->dwCounterBits = a->bits;
    row->qwInOctets = Served(*a, a->in);
    row->qwOutOctets = Served(*a, a->out);
    row->dwInOctets = static_cast<DWORD>(a->in);
    row->dwOutOctets = static_cast<DWORD>(a->out);
    const auto len = std::min<std::size_t>(a->description.size(), MAXLEN_IFDESCR - 1);
    std::memcpy(row->bDescr, a->description.data(), len);
    row->dwDescrLen = static_cast<DWORD>(len);
    return NO_ERROR;
}

__attribute__((visibility("default"))) DWORD VesmoGetIfCounters(VESMO_IFCOUNTERS* row) {
    auto& s = TheScript();
    std::lock_guard guard(s.lock);
    ++s.calls["VesmoGetIfCounters"];
    if (row == nullptr) return ERROR_INVALID_PARAMETER;
    const Adapter* a = s.Find(row->dwIndex);
    if (a == nullptr) return ERROR_NOT_FOUND;
    if (a->failing) return ERROR_GEN_FAILURE;
    *row = {a->index, a->bits, Served(*a, a->in), Served(*a, a->out)};
    return NO_ERROR;
}

// Keeps nothing per thread; counted, so tests can see who is told of a move.
__attribute__((visibility("default"))) void VesmoThreadNamespaceChanged() {
    auto& s = TheScript();
    std::lock_guard guard(s.lock);
    ++s.calls["VesmoThreadNamespaceChanged"];
}

__attribute__((visibility("default"))) DWORD VesmoGetLinkChanges(ULONG64* changes) {
    auto& s = TheScript();
    std::lock_guard guard(s.lock);
    ++s.calls["VesmoGetLinkChanges"];
    if (changes == nullptr) return ERROR_INVALID_PARAMETER;
    *changes = s.link_changes;
    return NO_ERROR;
}

__attribute__((visibility("default"))) DWORD VesmoGetIfCounterTable(VESMO_IFCOUNTERTABLE* table,
                                                                    ULONG* size) {
    auto& s = TheScript();
    std::lock_guard guard(s.lock);
    ++s.calls["VesmoGetIfCounterTable"];
    if (size == nullptr) return ERROR_INVALID_PARAMETER;
    std::vector<const Adapter*> rows;
    for (const auto& a : s.adapters)
        if (!a.failing) rows.push_back(&a);
    const ULONG needed =
        static_cast<ULONG>(sizeof(VESMO_IFCOUNTERTABLE) +
                           sizeof(VESMO_IFCOUNTERS) * (rows.empty() ? 0 : rows.size() - 1));
    if (table == nullptr || *size < needed) {
        *size = needed;
        return ERROR_INSUFFICIENT_BUFFER;
    }
    table->dwNumEntries = static_cast<DWORD>(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i)
        table->table[i] = {rows[i]->index, rows[i]->bits, Served(*rows[i], rows[i]->in),
                           Served(*rows[i], rows[i]->out)};
    return NO_ERROR;
}

__attribute__((visibility("default"))) DWORD GetAdaptersInfo(IP_ADAPTER_INFO* info, ULONG* size) {
    auto& s = TheScript();
    std::lock_guard guard(s.lock);
    ++s.calls["GetAdaptersInfo"];
    if (size == nullptr) return ERROR_INVALID_PARAMETER;
    if (s.adapters_info_result != NO_ERROR) return s.adapters_info_result;
    if (s.adapters.empty()) return ERROR_NO_DATA;
    std::size_t further = 0;
    for (const Adapter& a : s.adapters) {
        further += a.more_ips.size();
        for (const auto& [kind, list] : a.servers) further += FurtherEntries(list.size());
    }
    const ULONG needed = static_cast<ULONG>(sizeof(IP_ADAPTER_INFO) * s.adapters.size() +
                                            sizeof(IP_ADDR_STRING) * further);
    if (info == nullptr || *size < needed) {
        *size = needed;
        return ERROR_BUFFER_OVERFLOW;
    }
    std::memset(info, 0, needed);
    auto* pool = reinterpret_cast<IP_ADDR_STRING*>(info + s.adapters.size());
    for (std::size_t i = 0; i < s.adapters.size(); ++i) {
        const Adapter& a = s.adapters[i];
        IP_ADAPTER_INFO& r = info[i];
        r.Next = i + 1 < s.adapters.size() ? &info[i + 1] : nullptr;
        r.ComboIndex = a.index;
        CopyText(r.AdapterName, sizeof r.AdapterName, a.name);
        CopyText(r.Description, sizeof r.Description, a.description);
        r.AddressLength = static_cast<UINT>(a.mac.size());
        std::copy(a.mac.begin(), a.mac.end(), r.Address);
        r.Index = a.index;
        r.Type = MIB_IF_TYPE_ETHERNET;
        r.CurrentIpAddress = &r.IpAddressList;
        std::vector<std::pair<std::string, std::string>> ips{{a.ip, a.mask}};
        ips.insert(ips.end(), a.more_ips.begin(), a.more_ips.end());
        FillChain(r.IpAddressList, ips, pool);
        auto servers = [&](int kind) {
            const auto it = a.servers.find(kind);
            return it == a.servers.end() ? std::vector<std::pair<std::string, std::string>>{}
                                         : Entries(it->second);
        };
        FillChain(r.GatewayList, servers(kScriptGateway), pool);
        FillChain(r.DhcpServer, servers(kScriptDhcpServer), pool);
        FillChain(r.PrimaryWinsServer, servers(kScriptPrimaryWins), pool);
        FillChain(r.SecondaryWinsServer, servers(kScriptSecondaryWins), pool);
        r.DhcpEnabled = a.dhcp;
        r.LeaseObtained = a.lease_obtained;
        r.LeaseExpires = a.lease_expires;
        r.HaveWins = a.have_wins;
        r.HasDevice = a.has_device ? 1 : 0;
    }
    return NO_ERROR;
}

#define SCRIPT_EXPORT __attribute__((visibility("default")))

SCRIPT_EXPORT void ScriptAddAdapterAddress(std::uint32_t index, const char* ipv4) {
    auto& s = TheScript();
    std::lock_guard guard(s.lock);
    Adapter* a = s.Find(index);
    if (a == nullptr || ipv4 == nullptr) return;
    const std::string text = ipv4;
    const auto slash = text.find('/');
    a->more_ips.emplace_back(
        text.substr(0, slash),
        MaskFromPrefix(slash == std::string::npos ? 32 : std::stoi(text.substr(slash + 1))));
}

SCRIPT_EXPORT void ScriptAddAdapterServer(std::uint32_t index, int kind, const char* address) {
    auto& s = TheScript();
    std::lock_guard guard(s.lock);
    if (Adapter* a = s.Find(index)) a->servers[kind].push_back(address ? address : "");
}

SCRIPT_EXPORT void ScriptSetAdapterDhcp(std::uint32_t index, int enabled, std::int64_t obtained,
                                        std::int64_t expires) {
    auto& s = TheScript();
    std::lock_guard guard(s.lock);
    if (Adapter* a = s.Find(index)) {
        a->dhcp = enabled != 0 ? 1 : 0;
        a->lease_obtained = static_cast<std::time_t>(obtained);
        a->lease_expires = static_cast<std::time_t>(expires);
    }
}

SCRIPT_EXPORT void ScriptSetAdapterWins(std::uint32_t index, int have_wins) {
    auto& s = TheScript();
    std::lock_guard guard(s.lock);
    if (Adapter* a = s.Find(index)) a->have_wins = have_wins != 0 ? 1 : 0;
}

SCRIPT_EXPORT void ScriptSetIfDetails(std::uint32_t index, std::uint32_t type, std::uint32_t mtu,
                                      std::uint64_t speed, std::uint32_t admin_status,
                                      std::uint32_t oper_status) {
    auto& s = TheScript();
    std::lock_guard guard(s.lock);
    if (Adapter* a = s.Find(index)) {
        a->type = type;
        a->mtu = mtu;
        a->speed = speed;
        a->admin = admin_status;
        a->oper = oper_status;
    }
}

SCRIPT_EXPORT void ScriptSetNetworkParams(const char* host, const char* domain,
                                          std::uint32_t node_type, const char* scope_id,
                                          std::uint32_t routing, std::uint32_t proxy,
                                          std::uint32_t dns) {
    auto& s = TheScript();
    std::lock_guard guard(s.lock);
    s.params.host = host ? host : "";
    s.params.domain = domain ? domain : "";
    s.params.node_type = node_type;
    s.params.scope = scope_id ? scope_id : "";
    s.params.routing = routing;
    s.params.proxy = proxy;
    s.params.dns = dns;
}

SCRIPT_EXPORT void ScriptAddDnsServer(const char* address) {
    auto& s = TheScript();
    std::lock_guard guard(s.lock);
    s.params.dns_servers.push_back(address ? address : "");
}

SCRIPT_EXPORT void ScriptSetCurrentDnsServer(int position) {
    auto& s = TheScript();
    std::lock_guard guard(s.lock);
    s.params.current_dns = position;
}

SCRIPT_EXPORT void ScriptSetNetworkParamsResult(std::uint32_t code) {
    auto& s = TheScript();
    std::lock_guard guard(s.lock);
    s.params.result = code;
}

SCRIPT_EXPORT void ScriptSetTcpTable(const void* rows, std::uint32_t count) {
    auto& s = TheScript();
    std::lock_guard guard(s.lock);
    const auto* first = static_cast<const MIB_TCPROW*>(rows);
    s.tcp_rows.assign(first, first + (rows != nullptr ? count : 0));
}

SCRIPT_EXPORT void ScriptSetTcpTableResult(std::uint32_t code) {
    auto& s = TheScript();
    std::lock_guard guard(s.lock);
    s.tcp_result = code;
}

SCRIPT_EXPORT DWORD GetNetworkParams(FIXED_INFO* info, ULONG* size) {
    auto& s = TheScript();
    std::lock_guard guard(s.lock);
    ++s.calls["GetNetworkParams"];
    if (size == nullptr) return ERROR_INVALID_PARAMETER;
    const NetworkParams& p = s.params;
    if (p.result != NO_ERROR) return p.result;
    const ULONG needed = static_cast<ULONG>(
        sizeof(FIXED_INFO) + sizeof(IP_ADDR_STRING) * FurtherEntries(p.dns_servers.size()));
    if (info == nullptr || *size < needed) {
        *size = needed;
        return ERROR_BUFFER_OVERFLOW;
    }
    std::memset(info, 0, needed);
    CopyText(info->HostName, sizeof info->HostName, p.host);
    CopyText(info->DomainName, sizeof info->DomainName, p.domain);
    CopyText(info->ScopeId, sizeof info->ScopeId, p.scope);
    info->NodeType = p.node_type;
    info->EnableRouting = p.routing;
    info->EnableProxy = p.proxy;
    info->EnableDns = p.dns;
    auto* pool = reinterpret_cast<IP_ADDR_STRING*>(info + 1);
    FillChain(info->DnsServerList, Entries(p.dns_servers), pool);
    IP_ADDR_STRING* entry = &info->DnsServerList;
    for (int i = 0; i < p.current_dns && entry != nullptr; ++i) entry = entry->Next;
    info->CurrentDnsServer = p.current_dns >= 0 ? entry : nullptr;
    return NO_ERROR;
}

SCRIPT_EXPORT DWORD GetTcpTable(MIB_TCPTABLE* table, ULONG* size, BOOL /*order: served as set*/) {
    auto& s = TheScript();
    std::lock_guard guard(s.lock);
    ++s.calls["GetTcpTable"];
    if (size == nullptr) return ERROR_INVALID_PARAMETER;
    if (s.tcp_result != NO_ERROR) return s.tcp_result;
    const std::size_t rows = s.tcp_rows.size();
    const ULONG needed = static_cast<ULONG>(offsetof(MIB_TCPTABLE, table) +
                                            sizeof(MIB_TCPROW) * (rows == 0 ? 1 : rows));
    if (table == nullptr || *size < needed) {
        *size = needed;
        return ERROR_INSUFFICIENT_BUFFER;
    }
    table->dwNumEntries = static_cast<DWORD>(rows);
    if (rows != 0) std::memcpy(table->table, s.tcp_rows.data(), sizeof(MIB_TCPROW) * rows);
    return NO_ERROR;
}

SCRIPT_EXPORT void ScriptSetSocketTable(const void* rows, std::uint32_t count) {
    auto& s = TheScript();
    std::lock_guard guard(s.lock);
    const auto* first = static_cast<const VESMO_TCPSOCKET*>(rows);
    s.sockets.assign(first, first + (rows != nullptr ? count : 0));
}

SCRIPT_EXPORT void ScriptAddProcess(std::uint32_t pid, std::uint32_t uid, const char* name,
                                    const char* cgroup, const std::uint64_t* inodes,
                                    std::uint32_t count) {
    auto& s = TheScript();
    std::lock_guard guard(s.lock);
    VESMO_PROCESS process{};
    process.dwPid = pid;
    process.dwUid = uid;
    CopyText(process.szName, sizeof process.szName, name);
    CopyText(process.szCgroup, sizeof process.szCgroup, cgroup);
    process.dwFirstInode = static_cast<DWORD>(s.process_inodes.size());
    process.dwNumInodes = count;
    s.process_inodes.insert(s.process_inodes.end(), inodes, inodes + count);
    s.processes.push_back(process);
}

SCRIPT_EXPORT DWORD VesmoGetTcpSocketTable(VESMO_TCPSOCKETTABLE* table, ULONG* size) {
    auto& s = TheScript();
    std::lock_guard guard(s.lock);
    ++s.calls["VesmoGetTcpSocketTable"];
    if (size == nullptr) return ERROR_INVALID_PARAMETER;
    const std::size_t rows = s.sockets.size();
    const ULONG needed = static_cast<ULONG>(offsetof(VESMO_TCPSOCKETTABLE, table) +
                                            sizeof(VESMO_TCPSOCKET) * (rows == 0 ? 1 : rows));
    if (table == nullptr || *size < needed) {
        *size = needed;
        return ERROR_INSUFFICIENT_BUFFER;
    }
    table->dwNumEntries = static_cast<DWORD>(rows);
    table->dwFlags = VESMO_TABLE_CLOSED_SOCKETS;
    if (rows != 0) std::memcpy(table->table, s.sockets.data(), sizeof(VESMO_TCPSOCKET) * rows);
    return NO_ERROR;
}

SCRIPT_EXPORT DWORD VesmoGetProcessTable(VESMO_PROCESSTABLE* table, ULONG* size) {
    auto& s = TheScript();
    std::lock_guard guard(s.lock);
    ++s.calls["VesmoGetProcessTable"];
    if (size == nullptr) return ERROR_INVALID_PARAMETER;
    const std::size_t at = VesmoProcessInodesOffset(s.processes.size());
    const ULONG needed = static_cast<ULONG>(
        std::max(at + s.process_inodes.size() * sizeof(ULONG64), sizeof(VESMO_PROCESSTABLE)));
    if (table == nullptr || *size < needed) {
        *size = needed;
        return ERROR_INSUFFICIENT_BUFFER;
    }
    table->dwNumProcesses = static_cast<DWORD>(s.processes.size());
    table->dwNumInodes = static_cast<DWORD>(s.process_inodes.size());
    if (!s.processes.empty())
        std::memcpy(table->table, s.processes.data(), sizeof(VESMO_PROCESS) * s.processes.size());
    if (!s.process_inodes.empty())
        std::memcpy(reinterpret_cast<std::byte*>(table) + at, s.process_inodes.data(),
                    sizeof(ULONG64) * s.process_inodes.size());
    return NO_ERROR;
}

SCRIPT_EXPORT void ScriptSetTcp6Table(const void* rows, std::uint32_t count) {
    auto& s = TheScript();
    std::lock_guard guard(s.lock);
    const auto* first = static_cast<const MIB_TCP6ROW*>(rows);
    s.tcp6_rows.assign(first, first + (rows != nullptr ? count : 0));
}

SCRIPT_EXPORT void ScriptSetTcp6TableResult(std::uint32_t code) {
    auto& s = TheScript();
    std::lock_guard guard(s.lock);
    s.tcp6_result = code;
}

SCRIPT_EXPORT DWORD GetTcp6Table(MIB_TCP6TABLE* table, ULONG* size, BOOL /*order: as set*/) {
    auto& s = TheScript();
    std::lock_guard guard(s.lock);
    ++s.calls["GetTcp6Table"];
    if (size == nullptr) return ERROR_INVALID_PARAMETER;
    if (s.tcp6_result != NO_ERROR) return s.tcp6_result;
    const std::size_t rows = s.tcp6_rows.size();
    const ULONG needed = static_cast<ULONG>(offsetof(MIB_TCP6TABLE, table) +
                                            sizeof(MIB_TCP6ROW) * (rows == 0 ? 1 : rows));
    if (table == nullptr || *size < needed) {
        *size = needed;
        return ERROR_INSUFFICIENT_BUFFER;
    }
    table->dwNumEntries = static_cast<DWORD>(rows);
    if (rows != 0) std::memcpy(table->table, s.tcp6_rows.data(), sizeof(MIB_TCP6ROW) * rows);
    return NO_ERROR;
}

}  // extern "C"
