// The scripted IP Helper module as a test drives it: the same file the code under test binds (so
// both see one script), reset when the test starts and ends.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/iphlp/iphlp_types.h"
#include "platform/iphlp/module.h"
#include "scripted_module/script_control.h"

namespace testsupport {

// Binds the scripted module, as the window and the dialogs bind the real one.
inline iphlp::ModuleLoader ScriptedLoader() { return iphlp::ModuleLoader({VESMO_SCRIPTED_DIR}); }
// A loader that finds no module at all.
inline iphlp::ModuleLoader MissingLoader() { return iphlp::ModuleLoader({"/nonexistent/vesmo"}); }
// Some other library under the module's file name.
inline iphlp::ModuleLoader UnrelatedLoader() { return iphlp::ModuleLoader({VESMO_UNRELATED_DIR}); }

class Scripted {
  public:
    Scripted() : module_(ScriptedLoader().LoadLibraryA("iphlpapi.dll")) {
        if (!module_) ADD_FAILURE() << "scripted module not found in " << VESMO_SCRIPTED_DIR;
        Reset();
    }
    ~Scripted() { Reset(); }
    Scripted(const Scripted&) = delete;
    Scripted& operator=(const Scripted&) = delete;

    bool Loaded() const { return static_cast<bool>(module_); }
    void Reset() const { Call<ScriptResetFn>(kScriptReset); }

    // Adapters, their counters and readings.
    void AddAdapter(std::uint32_t index, const char* description, const char* mac,
                    const char* ipv4 = "") const {
        Call<ScriptAddAdapterFn>(kScriptAddAdapter, index, description, mac, ipv4);
    }
    void SetCounters(std::uint32_t index, std::uint64_t in, std::uint64_t out) const {
        Call<ScriptSetCountersFn>(kScriptSetCounters, index, in, out);
    }
    void SetCounterBits(std::uint32_t index, std::uint32_t bits) const {
        Call<ScriptSetCounterBitsFn>(kScriptSetCounterBits, index, bits);
    }
    void SetFailing(std::uint32_t index, bool fail) const {
        Call<ScriptSetFailingFn>(kScriptSetFailing, index, fail ? 1 : 0);
    }
    void SetAdapterIndex(std::uint32_t index, std::uint32_t new_index) const {
        Call<ScriptSetAdapterIndexFn>(kScriptSetAdapterIndex, index, new_index);
    }
    void RemoveAdapter(std::uint32_t index) const {
        module_.Proc<ScriptRemoveAdapterFn>(kScriptRemoveAdapter)(index);
    }
    void SetHasDevice(std::uint32_t index, bool has_device) const {
        Call<ScriptSetHasDeviceFn>(kScriptSetHasDevice, index, has_device ? 1 : 0);
    }
    void SetAdaptersInfoResult(std::uint32_t code) const {
        Call<ScriptSetAdaptersInfoResultFn>(kScriptSetAdaptersInfoResult, code);
    }

    // What the adapter dialog shows besides the list.
    void AddAdapterAddress(std::uint32_t index, const char* ipv4) const {
        Call<ScriptAddAdapterAddressFn>(kScriptAddAdapterAddress, index, ipv4);
    }
    void AddAdapterServer(std::uint32_t index, ScriptServerKind kind, const char* address) const {
        Call<ScriptAddAdapterServerFn>(kScriptAddAdapterServer, index, kind, address);
    }
    void SetAdapterDhcp(std::uint32_t index, bool enabled, std::int64_t obtained,
                        std::int64_t expires) const {
        Call<ScriptSetAdapterDhcpFn>(kScriptSetAdapterDhcp, index, enabled ? 1 : 0, obtained,
                                     expires);
    }
    void SetAdapterWins(std::uint32_t index, bool have_wins) const {
        Call<ScriptSetAdapterWinsFn>(kScriptSetAdapterWins, index, have_wins ? 1 : 0);
    }
    void SetIfDetails(std::uint32_t index, std::uint32_t type, std::uint32_t mtu,
                      std::uint64_t speed, std::uint32_t admin_status,
                      std::uint32_t oper_status) const {
        Call<ScriptSetIfDetailsFn>(kScriptSetIfDetails, index, type, mtu, speed, admin_status,
                                   oper_status);
    }

    // The machine's parameters.
    void SetNetworkParams(const char* host, const char* domain, std::uint32_t node_type,
                          const char* scope_id, std::uint32_t routing, std::uint32_t proxy,
                          std::uint32_t dns) const {
        Call<ScriptSetNetworkParamsFn>(kScriptSetNetworkParams, host, domain, node_type, scope_id,
                                       routing, proxy, dns);
    }
    void AddDnsServer(const char* address) const {
        Call<ScriptAddDnsServerFn>(kScriptAddDnsServer, address);
    }
    void SetCurrentDnsServer(int position) const {
        Call<ScriptSetCurrentDnsServerFn>(kScriptSetCurrentDnsServer, position);
    }
    void SetNetworkParamsResult(std::uint32_t code) const {
        Call<ScriptSetNetworkParamsResultFn>(kScriptSetNetworkParamsResult, code);
    }

    // The connection tables.
    void SetTcpTable(const std::vector<iphlp::MIB_TCPROW>& rows) const {
        Call<ScriptSetTcpTableFn>(kScriptSetTcpTable, rows.data(),
                                  static_cast<std::uint32_t>(rows.size()));
    }
    void SetTcpTableResult(std::uint32_t code) const {
        Call<ScriptSetTcpTableResultFn>(kScriptSetTcpTableResult, code);
    }
    void SetTcp6Table(const std::vector<iphlp::MIB_TCP6ROW>& rows) const {
        Call<ScriptSetTcp6TableFn>(kScriptSetTcp6Table, rows.data(),
                                   static_cast<std::uint32_t>(rows.size()));
    }
    void SetTcp6TableResult(std::uint32_t code) const {
        Call<ScriptSetTcp6TableResultFn>(kScriptSetTcp6TableResult, code);
    }

    // How often an entry point was called since the last reset ("GetIfEntry", ...).
    int Calls(const char* entry_point) const {
        const auto count = Find<ScriptCallCountFn>(kScriptCallCount);
        return count == nullptr ? -1 : count(entry_point);
    }
    // Any entry point, for a test that calls the module itself.
    template <typename Fn>
    Fn Proc(const char* name) const {
        return module_.Proc<Fn>(name);
    }

  private:
    template <typename Fn>
    Fn Find(const char* name) const {
        if (!module_) return nullptr;
        const Fn fn = module_.Proc<Fn>(name);
        if (fn == nullptr) ADD_FAILURE() << "scripted module lacks " << name;
        return fn;
    }
    template <typename Fn, typename... Args>
    void Call(const char* name, Args... args) const {
        if (const Fn fn = Find<Fn>(name)) fn(args...);
    }

    iphlp::Module module_;
};

}  // namespace testsupport
