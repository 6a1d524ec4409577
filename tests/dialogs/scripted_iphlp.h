// The scripted IP Helper module as a dialog test drives it: the same file the dialogs load, so
// both see one script, and its control functions.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "platform/iphlp/iphlp_types.h"
#include "platform/iphlp/module.h"
#include "scripted_module/script_control.h"

namespace dialogs::testing {

inline iphlp::ModuleLoader ScriptedLoader() { return iphlp::ModuleLoader({VESMO_SCRIPTED_DIR}); }
// A loader that finds no module at all.
inline iphlp::ModuleLoader MissingLoader() { return iphlp::ModuleLoader({"/nonexistent/vesmo"}); }
// Some other library under the module's file name.
inline iphlp::ModuleLoader UnrelatedLoader() { return iphlp::ModuleLoader({VESMO_UNRELATED_DIR}); }

// A DWORD whose bytes lie in memory as given, as addresses and ports are held.
inline iphlp::DWORD Bytes(unsigned b0, unsigned b1, unsigned b2 = 0, unsigned b3 = 0) {
    const unsigned char bytes[4] = {static_cast<unsigned char>(b0), static_cast<unsigned char>(b1),
                                    static_cast<unsigned char>(b2), static_cast<unsigned char>(b3)};
    iphlp::DWORD value = 0;
    std::memcpy(&value, bytes, sizeof value);
    return value;
}
inline iphlp::DWORD Port(unsigned port) { return Bytes(port >> 8, port & 255); }

class ScriptedIphlp {
  public:
    ScriptedIphlp() : module_(ScriptedLoader().LoadLibraryA("iphlpapi.dll")) {
        if (!module_) {
            ADD_FAILURE() << "scripted module not found in " << VESMO_SCRIPTED_DIR;
            return;
        }
        Reset = Proc<ScriptResetFn>(kScriptReset);
        AddAdapter = Proc<ScriptAddAdapterFn>(kScriptAddAdapter);
        SetCounters = Proc<ScriptSetCountersFn>(kScriptSetCounters);
        SetFailing = Proc<ScriptSetFailingFn>(kScriptSetFailing);
        SetAdaptersInfoResult = Proc<ScriptSetAdaptersInfoResultFn>(kScriptSetAdaptersInfoResult);
        CallCount = Proc<ScriptCallCountFn>(kScriptCallCount);
        AddAdapterAddress = Proc<ScriptAddAdapterAddressFn>(kScriptAddAdapterAddress);
        AddAdapterServer = Proc<ScriptAddAdapterServerFn>(kScriptAddAdapterServer);
        SetAdapterDhcp = Proc<ScriptSetAdapterDhcpFn>(kScriptSetAdapterDhcp);
        SetAdapterWins = Proc<ScriptSetAdapterWinsFn>(kScriptSetAdapterWins);
        SetIfDetails = Proc<ScriptSetIfDetailsFn>(kScriptSetIfDetails);
        SetNetworkParams = Proc<ScriptSetNetworkParamsFn>(kScriptSetNetworkParams);
        AddDnsServer = Proc<ScriptAddDnsServerFn>(kScriptAddDnsServer);
        SetCurrentDnsServer = Proc<ScriptSetCurrentDnsServerFn>(kScriptSetCurrentDnsServer);
        SetNetworkParamsResult =
            Proc<ScriptSetNetworkParamsResultFn>(kScriptSetNetworkParamsResult);
        SetTcpTableRows = Proc<ScriptSetTcpTableFn>(kScriptSetTcpTable);
        SetTcpTableResult = Proc<ScriptSetTcpTableResultFn>(kScriptSetTcpTableResult);
        SetTcp6TableRows = Proc<ScriptSetTcp6TableFn>(kScriptSetTcp6Table);
        SetTcp6TableResult = Proc<ScriptSetTcp6TableResultFn>(kScriptSetTcp6TableResult);
        Reset();
    }
    ~ScriptedIphlp() {
        if (Reset) Reset();
    }

    void SetTcpTable(const std::vector<iphlp::MIB_TCPROW>& rows) {
        SetTcpTableRows(rows.data(), static_cast<std::uint32_t>(rows.size()));
    }
    void SetTcp6Table(const std::vector<iphlp::MIB_TCP6ROW>& rows) {
        SetTcp6TableRows(rows.data(), static_cast<std::uint32_t>(rows.size()));
    }

    ScriptResetFn Reset = nullptr;
    ScriptAddAdapterFn AddAdapter = nullptr;
    ScriptSetCountersFn SetCounters = nullptr;
    ScriptSetFailingFn SetFailing = nullptr;
    ScriptSetAdaptersInfoResultFn SetAdaptersInfoResult = nullptr;
    ScriptCallCountFn CallCount = nullptr;
    ScriptAddAdapterAddressFn AddAdapterAddress = nullptr;
    ScriptAddAdapterServerFn AddAdapterServer = nullptr;
    ScriptSetAdapterDhcpFn SetAdapterDhcp = nullptr;
    ScriptSetAdapterWinsFn SetAdapterWins = nullptr;
    ScriptSetIfDetailsFn SetIfDetails = nullptr;
    ScriptSetNetworkParamsFn SetNetworkParams = nullptr;
    ScriptAddDnsServerFn AddDnsServer = nullptr;
    ScriptSetCurrentDnsServerFn SetCurrentDnsServer = nullptr;
    ScriptSetNetworkParamsResultFn SetNetworkParamsResult = nullptr;
    ScriptSetTcpTableFn SetTcpTableRows = nullptr;
    ScriptSetTcpTableResultFn SetTcpTableResult = nullptr;
    ScriptSetTcp6TableFn SetTcp6TableRows = nullptr;
    ScriptSetTcp6TableResultFn SetTcp6TableResult = nullptr;

  private:
    template <typename Fn>
    Fn Proc(const char* name) {
        Fn fn = module_.Proc<Fn>(name);
        if (fn == nullptr) ADD_FAILURE() << "scripted module lacks " << name;
        return fn;
    }

    iphlp::Module module_;
};

}  // namespace dialogs::testing
