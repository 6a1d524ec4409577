// The module's dynamic symbol table holds its entry points and nothing else: a symbol of its
// static libraries left visible could interpose on the program's own, or be bound by it.
#include <elf.h>
#include <gtest/gtest.h>
#include <link.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "platform/iphlp/elf_image.h"
#include "platform/iphlp/module.h"

namespace iphlp {
namespace {

// The names of the symbols a shared object defines for others to bind, from its .dynsym. The
// caller has checked that every section lies inside `file`; a name is read only inside its table.
std::set<std::string> ExportedNames(const std::vector<char>& file) {
    std::set<std::string> names;
    ElfW(Ehdr) header;
    std::memcpy(&header, file.data(), sizeof header);
    const auto section = [&](std::size_t index) {
        ElfW(Shdr) s;
        std::memcpy(&s, file.data() + header.e_shoff + index * header.e_shentsize, sizeof s);
        return s;
    };
    for (std::size_t i = 0; i < header.e_shnum; ++i) {
        const ElfW(Shdr) symbols = section(i);
        if (symbols.sh_type != SHT_DYNSYM || symbols.sh_link >= header.e_shnum) continue;
        const ElfW(Shdr) strings = section(symbols.sh_link);
        for (std::size_t offset = 0; offset + sizeof(ElfW(Sym)) <= symbols.sh_size;
             offset += sizeof(ElfW(Sym))) {
            ElfW(Sym) symbol;
            std::memcpy(&symbol, file.data() + symbols.sh_offset + offset, sizeof symbol);
            const int binding = ELF64_ST_BIND(symbol.st_info);
            if (symbol.st_shndx == SHN_UNDEF || (binding != STB_GLOBAL && binding != STB_WEAK))
                continue;
            if (symbol.st_name >= strings.sh_size) continue;
            const char* name = file.data() + strings.sh_offset + symbol.st_name;
            names.insert(std::string(name, strnlen(name, strings.sh_size - symbol.st_name)));
        }
    }
    return names;
}

TEST(ModuleExports, OnlyTheEntryPointsLeaveTheModule) {
    std::ifstream in(std::filesystem::path(VESMO_BIN_DIR) / kModuleFileName, std::ios::binary);
    const std::vector<char> file((std::istreambuf_iterator<char>(in)),
                                 std::istreambuf_iterator<char>());
    ASSERT_GT(file.size(), sizeof(ElfW(Ehdr)));
    ASSERT_TRUE(IsWholeSharedObject(std::as_bytes(std::span(file))));
    const std::set<std::string> entry_points = {
        "GetAdaptersInfo",    "GetIfEntry",
        "GetNetworkParams",   "GetTcp6Table",
        "GetTcpTable",        "VesmoGetIfCounterTable",
        "VesmoGetIfCounters", "VesmoGetLinkChanges",
        "VesmoThreadNamespaceChanged", "VesmoGetTcpSocketTable",
        "VesmoGetProcessTable", "VesmoGetCgroupTable", "VesmoGetBootId"};
    EXPECT_EQ(ExportedNames(file), entry_points);
}

}  // namespace
}  // namespace iphlp
