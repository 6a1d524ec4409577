// A stand-in IP Helper module whose adapters and counters a test dictates.
#include <algorithm>
#include <cstdio>
#include <cstring>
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
    std::string description;
    std::vector<BYTE> mac;
    std::string ip = "0.0.0.0";
    std::string mask = "0.0.0.0";
    ULONG64 in = 0;
    ULONG64 out = 0;
    DWORD bits = 64;
    bool failing = false;
};

struct Script {
    std::mutex lock;
    std::vector<Adapter> adapters;
    DWORD adapters_info_result = NO_ERROR;
    std::map<std::string, int> calls;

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
    while (bytes.size() < MAX_ADAPTER_ADDRESS_LENGTH && std::sscanf(p, "%2x%n", &value, &consumed) == 1) {
        bytes.push_back(static_cast<BYTE>(value));
        p += consumed;
        if (*p != '-') break;
        ++p;
    }
    return bytes;
}

std::string MaskFromPrefix(int prefix) {
    const std::uint32_t m = prefix <= 0 ? 0u : (prefix >= 32 ? 0xFFFFFFFFu : ~((1u << (32 - prefix)) - 1));
    return std::to_string(m >> 24) + "." + std::to_string((m >> 16) & 255) + "." +
           std::to_string((m >> 8) & 255) + "." + std::to_string(m & 255);
}

void CopyText(char* dest, std::size_t size, const std::string& text) {
    std::snprintf(dest, size, "%s", text.c_str());
}

ULONG64 Served(const Adapter& a, ULONG64 value) { return a.bits == 32 ? (value & 0xFFFFFFFFu) : value; }

}  // namespace

extern "C" {

__attribute__((visibility("default"))) void ScriptReset() {
    auto& s = TheScript();
    std::lock_guard guard(s.lock);
    s.adapters.clear();
    s.adapters_info_result = NO_ERROR;
    s.calls.clear();
}

__attribute__((visibility("default"))) void ScriptAddAdapter(std::uint32_t index, const char* description,
                                                             const char* mac, const char* ipv4) {
    auto& s = TheScript();
    std::lock_guard guard(s.lock);
    Adapter a;
    a.index = index;
    a.description = description ? description : "";
    a.mac = ParseMac(mac);
    if (ipv4 != nullptr && *ipv4 != '\0') {
        std::string text = ipv4;
        const auto slash = text.find('/');
        a.ip = text.substr(0, slash);
        a.mask = MaskFromPrefix(slash == std::string::npos ? 32 : std::stoi(text.substr(slash + 1)));
    }
    s.adapters.push_back(std::move(a));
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

__attribute__((visibility("default"))) void ScriptSetCounterBits(std::uint32_t index, std::uint32_t bits) {
    auto& s = TheScript();
    std::lock_guard guard(s.lock);
    if (Adapter* a = s.Find(index)) a->bits = bits == 32 ? 32 : 64;
}

__attribute__((visibility("default"))) void ScriptSetFailing(std::uint32_t index, int fail) {
    auto& s = TheScript();
    std::lock_guard guard(s.lock);
    if (Adapter* a = s.Find(index)) a->failing = fail != 0;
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
    row->dwType = MIB_IF_TYPE_ETHERNET;
    row->dwMtu = 1500;
    row->qwSpeed = 1000000000ull;
    row->dwSpeed = 1000000000u;
    row->dwPhysAddrLen = static_cast<DWORD>(a->mac.size());
    std::copy(a->mac.begin(), a->mac.end(), row->bPhysAddr);
    row->dwAdminStatus = 1;
    row->dwOperStatus = MIB_IF_OPER_STATUS_OPERATIONAL;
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

__attribute__((visibility("default"))) DWORD VesmoGetIfCounterTable(VESMO_IFCOUNTERTABLE* table,
                                                                   ULONG* size) {
    auto& s = TheScript();
    std::lock_guard guard(s.lock);
    ++s.calls["VesmoGetIfCounterTable"];
    if (size == nullptr) return ERROR_INVALID_PARAMETER;
    std::vector<const Adapter*> rows;
    for (const auto& a : s.adapters)
        if (!a.failing) rows.push_back(&a);
    const ULONG needed = static_cast<ULONG>(sizeof(VESMO_IFCOUNTERTABLE) +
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
    const ULONG needed = static_cast<ULONG>(sizeof(IP_ADAPTER_INFO) * s.adapters.size());
    if (info == nullptr || *size < needed) {
        *size = needed;
        return ERROR_BUFFER_OVERFLOW;
    }
    std::memset(info, 0, needed);
    for (std::size_t i = 0; i < s.adapters.size(); ++i) {
        const Adapter& a = s.adapters[i];
        IP_ADAPTER_INFO& r = info[i];
        r.Next = i + 1 < s.adapters.size() ? &info[i + 1] : nullptr;
        r.ComboIndex = a.index;
        CopyText(r.AdapterName, sizeof r.AdapterName, "if" + std::to_string(a.index));
        CopyText(r.Description, sizeof r.Description, a.description);
        r.AddressLength = static_cast<UINT>(a.mac.size());
        std::copy(a.mac.begin(), a.mac.end(), r.Address);
        r.Index = a.index;
        r.Type = MIB_IF_TYPE_ETHERNET;
        r.CurrentIpAddress = &r.IpAddressList;
        CopyText(r.IpAddressList.IpAddress.String, 16, a.ip);
        CopyText(r.IpAddressList.IpMask.String, 16, a.mask);
    }
    return NO_ERROR;
}

}  // extern "C"
