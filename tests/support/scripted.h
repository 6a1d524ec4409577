// Access to the scripted IP Helper module from a test.
#pragma once

#include <cstdint>
#include <string>

#include "platform/iphlp/module.h"
#include "scripted_module/script_control.h"

namespace testsupport {

class Scripted {
  public:
    Scripted() : module_(iphlp::ModuleLoader({VESMO_SCRIPTED_DIR}).LoadLibraryA("iphlpapi.dll")) {
        Reset();
    }
    bool Loaded() const { return static_cast<bool>(module_); }
    void Reset() const { module_.Proc<ScriptResetFn>(kScriptReset)(); }
    void AddAdapter(std::uint32_t index, const char* description, const char* mac,
                    const char* ipv4 = "") const {
        module_.Proc<ScriptAddAdapterFn>(kScriptAddAdapter)(index, description, mac, ipv4);
    }
    void SetCounters(std::uint32_t index, std::uint64_t in, std::uint64_t out) const {
        module_.Proc<ScriptSetCountersFn>(kScriptSetCounters)(index, in, out);
    }
    void SetFailing(std::uint32_t index, bool fail) const {
        module_.Proc<ScriptSetFailingFn>(kScriptSetFailing)(index, fail ? 1 : 0);
    }
    void SetAdapterIndex(std::uint32_t index, std::uint32_t new_index) const {
        module_.Proc<ScriptSetAdapterIndexFn>(kScriptSetAdapterIndex)(index, new_index);
    }
    void RemoveAdapter(std::uint32_t index) const {
        module_.Proc<ScriptRemoveAdapterFn>(kScriptRemoveAdapter)(index);
    }
    void SetHasDevice(std::uint32_t index, bool has_device) const {
        module_.Proc<ScriptSetHasDeviceFn>(kScriptSetHasDevice)(index, has_device ? 1 : 0);
    }
    void SetAdaptersInfoResult(std::uint32_t code) const {
        module_.Proc<ScriptSetAdaptersInfoResultFn>(kScriptSetAdaptersInfoResult)(code);
    }
    int Calls(const char* entry_point) const {
        return module_.Proc<ScriptCallCountFn>(kScriptCallCount)(entry_point);
    }
    template <typename Fn>
    Fn Proc(const char* name) const {
        return module_.Proc<Fn>(name);
    }

  private:
    iphlp::Module module_;
};

}  // namespace testsupport
