#include "module.h"

#include <dlfcn.h>
#include <link.h>

#include <algorithm>
#include <cctype>
#include <string_view>

#include "platform/iphlp/elf_image.h"
#include "platform/iphlp/iphlp_types.h"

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

void TellModulesThreadNamespaceChanged() {
    // The names first: the loader is not asked for a handle while it walks its own list.
    std::vector<std::string> loaded;
    dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void* names) {
            const std::string_view path = info->dlpi_name != nullptr ? info->dlpi_name : "";
            const std::size_t slash = path.rfind('/');
            if (path.substr(slash == std::string_view::npos ? 0 : slash + 1) == kModuleFileName)
                static_cast<std::vector<std::string>*>(names)->emplace_back(path);
            return 0;
        },
        &loaded);
    for (const std::string& path : loaded) {
        Module module(dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD));
        if (auto changed = module.Proc<VesmoThreadNamespaceChangedFn>(kVesmoThreadNamespaceChanged))
            changed();
    }
}

}  // namespace iphlp
