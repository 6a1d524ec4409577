// Telling the loaded modules that the calling thread moved to another network namespace: every
// loaded module file of the module's name is told once, wherever it was loaded from.
#include <gtest/gtest.h>

#include "platform/iphlp/iphlp_types.h"
#include "platform/iphlp/module.h"
#include "support/scripted.h"

namespace iphlp {
namespace {

TEST(ThreadNamespaceNotice, EachLoadedModuleIsToldOnce) {
    const testsupport::Scripted scripted;
    ASSERT_TRUE(scripted.Loaded());
    // Beside a second module of the same name from another folder (the Linux one, whose notice
    // the kernel tests see at work), the scripted one is told once a call.
    Module linux_module(ModuleLoader({VESMO_BIN_DIR}).LoadLibraryA("iphlpapi.dll"));
    ASSERT_TRUE(linux_module);
    ASSERT_NE(linux_module.Proc<VesmoThreadNamespaceChangedFn>(kVesmoThreadNamespaceChanged),
              nullptr);

    TellModulesThreadNamespaceChanged();
    EXPECT_EQ(scripted.Calls(kVesmoThreadNamespaceChanged), 1);
    TellModulesThreadNamespaceChanged();
    EXPECT_EQ(scripted.Calls(kVesmoThreadNamespaceChanged), 2);
}

}  // namespace
}  // namespace iphlp
