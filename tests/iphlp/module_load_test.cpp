// Binding the module from a damaged file: the loader refuses it instead of dying inside dlopen.
#include <dlfcn.h>
#include <elf.h>
#include <gtest/gtest.h>
#include <link.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/iphlp/elf_image.h"
#include "platform/iphlp/iphlp_types.h"
#include "platform/iphlp/module.h"
#include "support/temp_dir.h"

namespace iphlp {
namespace {

namespace fs = std::filesystem;

std::vector<std::byte> ReadWhole(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<char> chars((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::byte> bytes(chars.size());
    std::memcpy(bytes.data(), chars.data(), chars.size());
    return bytes;
}

class DamagedModule : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_FALSE(folder_.path().empty());
        module_ = ReadWhole(fs::path(VESMO_BIN_DIR) / kModuleFileName);
        ASSERT_GT(module_.size(), 64000u);
    }

    // Writes bytes as the module file of the test's folder and binds it as the program does.
    HMODULE Load(const std::vector<std::byte>& bytes) {
        std::ofstream out(folder_.File(kModuleFileName), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
        out.close();
        return ModuleLoader({folder_.path()}).LoadLibraryA("iphlpapi.dll");
    }

    testsupport::TempDir folder_;
    std::vector<std::byte> module_;
};

TEST_F(DamagedModule, WholeModuleLoads) {
    Module module(Load(module_));
    ASSERT_TRUE(module);
    EXPECT_NE(GetProcAddress(module.get(), "GetIfEntry"), nullptr);
}

TEST_F(DamagedModule, TruncatedModuleIsRefusedWithoutACrash) {
    for (const std::size_t size : {std::size_t{64000}, std::size_t{3000}, std::size_t{700},
                                   std::size_t{63}, std::size_t{0}, module_.size() - 1}) {
        const std::vector<std::byte> cut(module_.begin(),
                                         module_.begin() + static_cast<std::ptrdiff_t>(size));
        EXPECT_EQ(Load(cut), nullptr) << size << " bytes";
    }
}

TEST_F(DamagedModule, FileThatIsNoSharedObjectIsRefused) {
    const std::string text = "not a module\n";
    std::vector<std::byte> bytes(text.size());
    std::memcpy(bytes.data(), text.data(), text.size());
    EXPECT_EQ(Load(bytes), nullptr);
}

// Edits one field of the module's headers; each breaks what the loader would rely on.
TEST_F(DamagedModule, HeadersPointingPastTheEndAreRefused) {
    ElfW(Ehdr) header;
    std::memcpy(&header, module_.data(), sizeof header);
    auto first_load = [&] {
        for (std::size_t i = 0; i < header.e_phnum; ++i) {
            const std::size_t at = header.e_phoff + i * sizeof(ElfW(Phdr));
            ElfW(Phdr) segment;
            std::memcpy(&segment, module_.data() + at, sizeof segment);
            if (segment.p_type == PT_LOAD) return at;
        }
        return std::size_t{0};
    };
    const std::size_t load_at = first_load();
    ASSERT_NE(load_at, 0u);
    const struct {
        const char* what;
        std::size_t at;
        std::uint64_t value;
        std::size_t width;
    } cases[] = {
        {"program headers past the end", offsetof(ElfW(Ehdr), e_phoff), module_.size(), 8},
        {"section headers past the end", offsetof(ElfW(Ehdr), e_shoff), module_.size() - 8, 8},
        {"section count past the end", offsetof(ElfW(Ehdr), e_shnum), 0xFFFF, 2},
        {"segment larger than the file", load_at + offsetof(ElfW(Phdr), p_filesz),
         module_.size() + 1, 8},
        {"segment offset that wraps", load_at + offsetof(ElfW(Phdr), p_offset), ~std::uint64_t{0},
         8},
        {"not a shared object", offsetof(ElfW(Ehdr), e_type), ET_REL, 2},
    };
    for (const auto& c : cases) {
        std::vector<std::byte> edited = module_;
        std::memcpy(edited.data() + c.at, &c.value, c.width);
        EXPECT_FALSE(IsWholeSharedObject(edited)) << c.what;
        EXPECT_EQ(Load(edited), nullptr) << c.what;
    }
    EXPECT_TRUE(IsWholeSharedObject(module_));
}

TEST_F(DamagedModule, ALoadTheLoaderRefusesPrintsTheLoadersReason) {
    // Whole, but for another machine: the file check lets it through and dlopen refuses it.
    std::vector<std::byte> foreign = module_;
    const ElfW(Half) machine = EM_AARCH64;
    std::memcpy(foreign.data() + offsetof(ElfW(Ehdr), e_machine), &machine, sizeof machine);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(Load(foreign), nullptr);
    const std::string printed = ::testing::internal::GetCapturedStderr();
    const std::string path = folder_.File(kModuleFileName);
    ASSERT_EQ(dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL), nullptr);
    const std::string reason = dlerror();
    EXPECT_NE(printed.find("iphlpapi.dll"), std::string::npos) << printed;
    EXPECT_NE(printed.find(reason), std::string::npos) << printed << "\nexpected: " << reason;
}

TEST(ModuleChoice, ALibraryWithoutTheEntryPointsIsNotTheModule) {
    const ModuleLoader unrelated({VESMO_UNRELATED_DIR});
    // It loads: only its entry points tell it from the module.
    Module any(unrelated.LoadLibraryA("iphlpapi.dll"));
    ASSERT_TRUE(any);
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(unrelated.LoadLibraryA("iphlpapi.dll", {kGetIfEntry, kGetAdaptersInfo}), nullptr);
    const std::string printed = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(printed.find(VESMO_UNRELATED_DIR "/vesmo-iphlp.so"), std::string::npos) << printed;
    EXPECT_NE(printed.find(kGetIfEntry), std::string::npos) << printed;

    // A later folder's real module is taken instead, and nothing is printed.
    ::testing::internal::CaptureStderr();
    Module real(ModuleLoader({VESMO_UNRELATED_DIR, VESMO_SCRIPTED_DIR})
                    .LoadLibraryA("iphlpapi.dll", {kGetIfEntry, kGetAdaptersInfo}));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    ASSERT_TRUE(real);
    EXPECT_NE(GetProcAddress(real.get(), kGetIfEntry), nullptr);
}

TEST(ModuleChoice, NoModuleFileNamesEachFolderTried) {
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(ModuleLoader({"/nonexistent/a", "/nonexistent/b"}).LoadLibraryA("iphlpapi.dll"),
              nullptr);
    const std::string printed = ::testing::internal::GetCapturedStderr();
    for (const char* path : {"/nonexistent/a/vesmo-iphlp.so", "/nonexistent/b/vesmo-iphlp.so"})
        EXPECT_NE(printed.find(std::string(path) + ": " + std::strerror(ENOENT)), std::string::npos)
            << printed;
}

}  // namespace
}  // namespace iphlp
