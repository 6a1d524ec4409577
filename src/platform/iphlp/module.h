// Run-time binding of the IP Helper module: LoadLibraryA / GetProcAddress / FreeLibrary over
// dlopen.
#pragma once

#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace iphlp {

using HMODULE = void*;
using FARPROC = void*;

// The file that serves "iphlpapi.dll" on this system.
inline constexpr const char* kModuleFileName = "vesmo-iphlp.so";

// Where a program looks for its modules: the folders are tried in order. Each owner of a binding
// takes one of these, so tests point it at a scripted module without touching any global.
class ModuleLoader {
  public:
    explicit ModuleLoader(std::vector<std::string> folders) : folders_(std::move(folders)) {}

    // The folders beside the executable: its own folder, then the installed module folder.
    static ModuleLoader ForExecutable(const std::string& exe_folder);

    // "iphlpapi.dll" (any letter case) maps to kModuleFileName; other names are looked up as
    // they are. A file that loads but lacks one of the `required` entry points is some other
    // library under the module's name: it is closed and the next folder tried. Gives nullptr
    // when no folder holds a module that serves; then each folder's reason (the loader's own
    // words where it refused) goes to standard error, as the caller's message says no more.
    HMODULE LoadLibraryA(const char* name, std::initializer_list<const char*> required = {}) const;

    const std::vector<std::string>& folders() const { return folders_; }

  private:
    std::vector<std::string> folders_;
};

FARPROC GetProcAddress(HMODULE module, const char* name);
bool FreeLibrary(HMODULE module);

// For code that moves the calling thread into another network namespace (tests and benchmarks; the
// program never does): calls VesmoThreadNamespaceChanged of every module file of this process
// named kModuleFileName that offers it, wherever it was loaded from. Loads nothing.
void TellModulesThreadNamespaceChanged();

// Owns one loaded module; copying is not allowed, moving hands the module over.
class Module {
  public:
    Module() = default;
    explicit Module(HMODULE handle) : handle_(handle) {}
    ~Module() { reset(); }
    Module(const Module&) = delete;
    Module& operator=(const Module&) = delete;
    Module(Module&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
    Module& operator=(Module&& other) noexcept {
        if (this != &other) {
            reset();
            handle_ = std::exchange(other.handle_, nullptr);
        }
        return *this;
    }

    explicit operator bool() const { return handle_ != nullptr; }
    HMODULE get() const { return handle_; }
    void reset() {
        if (handle_ != nullptr) FreeLibrary(std::exchange(handle_, nullptr));
    }

    // Looks an entry point up by name and casts it to its function type.
    template <typename Fn>
    Fn Proc(const char* name) const {
        return reinterpret_cast<Fn>(GetProcAddress(handle_, name));
    }

  private:
    HMODULE handle_ = nullptr;
};

}  // namespace iphlp
