// Binding the module from a damaged file: the loader refuses it instead of dying inside dlopen.
#include <elf.h>
#include <gtest/gtest.h>
#include <link.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/iphlp/elf_image.h"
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

}  // namespace
}  // namespace iphlp
