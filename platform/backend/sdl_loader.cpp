// The SDL module's loader.  See sdl_loader.h.
#include "platform/backend/sdl_loader.h"

#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstring>
#include <filesystem>

#ifndef KELVORA_SDL_MODULE_DIR
#error "KELVORA_SDL_MODULE_DIR (where the module is installed) comes from the build"
#endif
#ifndef KELVORA_SDL_MODULE_FILE
#error "KELVORA_SDL_MODULE_FILE (the module's file name) comes from the build"
#endif

namespace sdlloader {

namespace {

// The running program's absolute path, or "" when /proc cannot tell.
std::string ProgramPath() {
    char path[PATH_MAX];
    ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0) return "";
    path[length] = 0;
    return path;
}

}  // namespace

std::vector<std::string> Candidates(const std::string& program, const std::string& installedDir,
                                    const std::string& file) {
    std::vector<std::string> list;
    std::string dir;
    const bool known = !program.empty() && program[0] == '/';
    if (known) {
        dir = program.substr(0, program.rfind('/'));
        list.push_back(dir + "/" + file);
    }
    if (!installedDir.empty() && installedDir[0] == '/')
        list.push_back(installedDir + "/" + file);
    else if (known && !installedDir.empty())
        // The program's directory is free of links (the kernel resolved
        // them), so its ".." may be taken away by name.
        list.push_back(
            std::filesystem::path(dir + "/" + installedDir + "/" + file).lexically_normal());
    return list;
}

const sdl::Module* LoadFrom(const std::vector<std::string>& candidates, std::string* error) {
    if (candidates.empty()) {
        *error = "the program's own place is unknown (/proc/self/exe), and so is "
                 KELVORA_SDL_MODULE_FILE "'s";
        return nullptr;
    }
    for (size_t i = 0; i < candidates.size(); ++i) {
        const std::string& path = candidates[i];
        struct stat info;
        const bool last = i + 1 == candidates.size();
        // Only a module that is not there is passed over: the last place's
        // absence is dlopen's to report.
        if (!last && stat(path.c_str(), &info) != 0 && (errno == ENOENT || errno == ENOTDIR))
            continue;
        // Functions are bound at their first call, as they were when the
        // program linked SDL itself: binding those of SDL and of its forty
        // libraries up front would cost the dialog another millisecond.
        void* handle = dlopen(path.c_str(), RTLD_LAZY | RTLD_LOCAL);
        if (!handle) {
            const char* reason = dlerror();
            *error = reason ? reason : path + ": cannot be loaded";
            return nullptr;
        }
        auto entry =
            reinterpret_cast<const sdl::Module* (*)()>(dlsym(handle, KELVORA_SDL_MODULE_ENTRY));
        const sdl::Module* module = entry ? entry() : nullptr;
        if (!module) {
            dlclose(handle);
            *error = path + ": not a Kelvora display module (no " KELVORA_SDL_MODULE_ENTRY ")";
            return nullptr;
        }
        if (module->interfaceVersion != sdl::kModuleInterface ||
            module->backendSize != sizeof(backend::Backend)) {
            dlclose(handle);
            *error = path + ": made for another build of kelvora";
            return nullptr;
        }
        return module;
    }
    // Not reached: the last candidate either loads or gives dlopen's reason.
    *error = "no " KELVORA_SDL_MODULE_FILE;
    return nullptr;
}

const sdl::Module* Load(std::string* error) {
    static const sdl::Module* loaded = nullptr;
    static std::string failure;
    static bool tried = false;
    if (!tried) {
        tried = true;
        const std::vector<std::string> places =
            Candidates(ProgramPath(), KELVORA_SDL_MODULE_DIR, KELVORA_SDL_MODULE_FILE);
        loaded = LoadFrom(places, &failure);
    }
    if (!loaded) *error = failure;
    return loaded;
}

}  // namespace sdlloader
