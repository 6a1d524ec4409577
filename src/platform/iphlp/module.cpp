/*
 * Finds and loads the module that serves the IP Helper entry points, on top of dlopen. A loader
 * tries its folders in order until one holds a whole shared object with the required names; the
 * dlopen handle it returns is what the lookup and release functions take. Separately, loaded
 * copies of the module can be told that the calling thread changed its network namespace.
 */
#include "module.h"

#include <dlfcn.h>
#include <link.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "platform/iphlp/elf_image.h"
#include "platform/iphlp/iphlp_types.h"

namespace iphlp {
namespace {

// Only the given name is lowered, as kName is lower case already; names of different length never
// match.
bool IsIpHelperName(std::string_view name) {
    constexpr std::string_view kName = "iphlpapi.dll";
    return std::equal(name.begin(), name.end(), kName.begin(), kName.end(), [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) == b;
    });
}

}  // namespace

ModuleLoader ModuleLoader::ForExecutable(const std::string& exe_folder) {
    // "/opt/bin//" becomes "/opt/bin", while a lone "/" stays.
    std::string folder = exe_folder.empty() ? std::string(".") : exe_folder;
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    return ModuleLoader({folder, folder + "/../" VESMO_LIBEXEC_SUBDIR});
}

namespace {

// Why the file at path gives no module: empty when it does, and then *handle holds it.
std::string TryLoad(const std::string& path, std::initializer_list<const char*> required,
                    void** handle) {
    *handle = nullptr;
    if (access(path.c_str(), F_OK) != 0) return std::strerror(errno);
    // A damaged file is refused here: the loader would map past its end and die of SIGBUS.
    if (!IsWholeSharedObjectFile(path.c_str()))
        return "開けないか、壊れているか、共有ライブラリではありません";
    // RTLD_LOCAL keeps two modules of the same names (tests) apart.
    void* loaded = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (loaded == nullptr) {
        // dlerror clears its message when read, so it is called once and the result kept.
        const char* why = dlerror();
        return why != nullptr ? why : "読み込めません";
    }
    // Checked before the handle is given out, so a module lacking an entry fails here and the next
    // folder gets its turn.
    for (const char* entry : required) {
        if (dlsym(loaded, entry) == nullptr) {
            dlclose(loaded);
            return std::string("エントリポイント ") + entry + " がありません";
        }
    }
    *handle = loaded;
    return {};
}

}  // namespace

HMODULE ModuleLoader::LoadLibraryA(const char* name,
                                   std::initializer_list<const char*> required) const {
    if (name == nullptr) return nullptr;
    const std::string file = IsIpHelperName(name) ? kModuleFileName : name;
    std::vector<std::string> reasons;
    for (const auto& folder : folders_) {
        const std::string path = folder + "/" + file;
        void* handle = nullptr;
        std::string why = TryLoad(path, required, &handle);
        if (handle != nullptr) return handle;
        // Held back until every folder has failed: a module found in the second folder leaves no
        // complaint about the first.
        reasons.push_back(path + ": " + why);
    }
    for (const std::string& reason : reasons)
        std::fprintf(stderr, "vesmo: %s を読み込めません: %s\n", name, reason.c_str());
    return nullptr;
}

FARPROC GetProcAddress(HMODULE module, const char* name) {
    // With glibc a null handle is RTLD_DEFAULT, and dlsym would search the whole program instead
    // of failing.
    if (module == nullptr || name == nullptr) return nullptr;
    return dlsym(module, name);
}

bool FreeLibrary(HMODULE module) { return module != nullptr && dlclose(module) == 0; }

// Call it on the thread that moved, since a module keeps its state per thread.
void TellModulesThreadNamespaceChanged() {
    // The names first: the loader is not asked for a handle while it walks its own list.
    std::vector<std::string> loaded;
    dl_iterate_phdr(
        [](dl_phdr_info* info, std::size_t, void* names) {
            const std::string_view path = info->dlpi_name != nullptr ? info->dlpi_name : "";
            const std::size_t slash = path.rfind('/');
            if (path.substr(slash == std::string_view::npos ? 0 : slash + 1) == kModuleFileName)
                static_cast<std::vector<std::string>*>(names)->emplace_back(path);
            // Zero keeps the walk going; another value would end it at the first object.
            return 0;
        },
        &loaded);
    for (const std::string& path : loaded) {
        // RTLD_NOLOAD gives a handle only while the module is still loaded, so one unloaded since
        // the walk is not brought back.
        Module module(dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD));
        if (auto changed = module.Proc<VesmoThreadNamespaceChangedFn>(kVesmoThreadNamespaceChanged))
            changed();
    }
}

}  // namespace iphlp
