#include "module.h"

#include <dlfcn.h>

#include <algorithm>
#include <cctype>
#include <string_view>

#include "platform/iphlp/elf_image.h"

namespace iphlp {
namespace {

bool IsIpHelperName(std::string_view name) {
    constexpr std::string_view kName = "iphlpapi.dll";
    return std::equal(name.begin(), name.end(), kName.begin(), kName.end(), [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) == b;
    });
}

}  // namespace

ModuleLoader ModuleLoader::ForExecutable(const std::string& exe_folder) {
    std::string folder = exe_folder.empty() ? std::string(".") : exe_folder;
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    return ModuleLoader({folder, folder + "/../" VESMO_LIBEXEC_SUBDIR});
}

HMODULE ModuleLoader::LoadLibraryA(const char* name) const {
    if (name == nullptr) return nullptr;
    const std::string file = IsIpHelperName(name) ? kModuleFileName : name;
    for (const auto& folder : folders_) {
        const std::string path = folder + "/" + file;
        // A damaged file is refused here: the loader would map past its end and die of SIGBUS.
        if (!IsWholeSharedObjectFile(path.c_str())) continue;
        // RTLD_LOCAL keeps two modules of the same names (tests) apart.
        if (void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL)) return handle;
    }
    return nullptr;
}

FARPROC GetProcAddress(HMODULE module, const char* name) {
    if (module == nullptr || name == nullptr) return nullptr;
    return dlsym(module, name);
}

bool FreeLibrary(HMODULE module) { return module != nullptr && dlclose(module) == 0; }

}  // namespace iphlp
