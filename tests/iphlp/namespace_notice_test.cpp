// Telling the loaded modules that the calling thread moved to another network namespace: every
// loaded module file of the module's name is told once, wherever it was loaded from.
#include <gtest/gtest.h>

#include "platform/iphlp/iphlp_types.h"
#include "platform/iphlp/module.h"
#include "scripted_module/script_control.h"

namespace iphlp {
namespace {

int Notices(const Module& scripted) {
    return scripted.Proc<ScriptCallCountFn>(kScriptCallCount)(kVesmoThreadNamespaceChanged);
}

TEST(ThreadNamespaceNotice, EachLoadedModuleIsToldOnce) {
    Module scripted(ModuleLoader({VESMO_SCRIPTED_DIR}).LoadLibraryA("iphlpapi.dll"));
    ASSERT_TRUE(scripted);
    scripted.Proc<ScriptResetFn>(kScriptReset)();
    // Beside a second module of the same name from another folder (the Linux one, whose notice
    // the kernel tests see at work), the scripted one is told once a call.
    Module linux_module(ModuleLoader({VESMO_BIN_DIR}).LoadLibraryA("iphlpapi.dll"));
    ASSERT_TRUE(linux_module);
    ASSERT_NE(linux_module.Proc<VesmoThreadNamespaceChangedFn>(kVesmoThreadNamespaceChanged),
              nullptr);

    TellModulesThreadNamespaceChanged();
    EXPECT_EQ(Notices(scripted), 1);
    TellModulesThreadNamespaceChanged();
    EXPECT_EQ(Notices(scripted), 2);
}

}  // namespace
}  // namespace iphlp
