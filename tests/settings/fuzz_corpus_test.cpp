// Every input kept from fuzzing runs through the same checks in the ordinary build.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "fuzz/profile_fuzz_check.h"
#include "support/temp_dir.h"

namespace settings {
namespace {

TEST(ProfileFuzzCorpus, EveryKeptInputKeepsTheProperties) {
    std::size_t inputs = 0;
    for (const auto& entry : std::filesystem::directory_iterator(VESMO_FUZZ_CORPUS)) {
        if (!entry.is_regular_file()) continue;
        const std::string bytes = testsupport::ReadBytes(entry.path().string());
        EXPECT_EQ(fuzzing::CheckProfileInput(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                             bytes.size()),
                  "")
            << entry.path();
        ++inputs;
    }
    EXPECT_GT(inputs, 0u);
}

}  // namespace
}  // namespace settings
