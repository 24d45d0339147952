// The SDL module's loader.  See sdl_loader.h.
#include "platform/backend/sdl_loader.h"

#include <dlfcn.h>

#include <cstdio>
#include <filesystem>

#include "platform/backend/module_file.h"

#ifndef KELVORA_SDL_MODULE_DIR
#error "KELVORA_SDL_MODULE_DIR (where the module is installed) comes from the build"
#endif
#ifndef KELVORA_SDL_MODULE_FILE
#error "KELVORA_SDL_MODULE_FILE (the module's file name) comes from the build"
#endif

namespace sdlloader {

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
    const std::string programDir = modulefile::ProgramDirectory();
    for (size_t i = 0; i < candidates.size(); ++i) {
        const std::string& path = candidates[i];
        const bool last = i + 1 == candidates.size();
        std::string file, reason;
        switch (modulefile::Judge(path, programDir, &file, &reason)) {
        case modulefile::Fitness::Fit: break;
        // Only a module that is not there is passed over silently: the
        // last place's absence is the reason.
        case modulefile::Fitness::Missing:
            if (!last) continue;
            *error = reason;
            return nullptr;
        // A file that anyone else could have put there is never loaded; it
        // is named, and the next place is tried.
        case modulefile::Fitness::Refused:
            if (last) {
                *error = reason;
                return nullptr;
            }
            fprintf(stderr, "kelvora: %s\n", reason.c_str());
            continue;
        }
        // Functions are bound at their first call, as they were when the
        // program linked SDL itself: binding those of SDL and of its forty
        // libraries up front would cost the dialog another millisecond.
        // The file is loaded by its own path, the one that was judged.
        void* handle = dlopen(file.c_str(), RTLD_LAZY | RTLD_LOCAL);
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
    // Not reached: the last candidate either loads or gives its reason.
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
            Candidates(modulefile::ProgramPath(), KELVORA_SDL_MODULE_DIR, KELVORA_SDL_MODULE_FILE);
        loaded = LoadFrom(places, &failure);
    }
    if (!loaded) *error = failure;
    return loaded;
}

}  // namespace sdlloader
