// The SDL module's loader: where it looks (absolute places only, beside the
// program first), and what it loads: this build's module, with its table
// and nothing else exported; a missing place passed over; a file that is
// there but no module of this build refused with its reason.
#include <dlfcn.h>
#include <link.h>
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/backend/sdl_loader.h"

namespace {

const std::string kModule = std::string(KELVORA_BINARY_DIR) + "/kelvora-sdl.so";
const std::string kOtherBuild = std::string(KELVORA_BINARY_DIR) + "/test-modules/other-build.so";
const std::string kMissing = std::string(KELVORA_BINARY_DIR) + "/no-such-dir/kelvora-sdl.so";

std::string Join(const std::vector<std::string>& list) {
    std::string text;
    for (const std::string& s : list) text += (text.empty() ? "" : " | ") + s;
    return text;
}

// A fresh directory for files of one test.
std::string TempDir() {
    const char* root = std::getenv("KELVORA_TEST_TMP");
    std::string base = root && *root ? root : "/tmp";
    std::filesystem::create_directories(base);
    std::string pattern = base + "/kelvora-module-XXXXXX";
    return mkdtemp(pattern.data());
}

// The C library's own file: a shared object that is no display module.
std::string LibcPath() {
    void* handle = dlopen("libc.so.6", RTLD_LAZY | RTLD_NOLOAD);
    if (!handle) return "";
    link_map* map = nullptr;
    std::string path;
    if (dlinfo(handle, RTLD_DI_LINKMAP, &map) == 0 && map && map->l_name) path = map->l_name;
    dlclose(handle);
    return path;
}

}  // namespace

TEST(SdlModuleLoader, LooksBesideTheProgramThenInTheInstalledPlaceByAbsolutePathsOnly) {
    struct Case {
        const char* what;
        std::string program, installed;
        std::vector<std::string> want;
    } cases[] = {
        {"installed relative to the program",
         "/opt/k/bin/kelvora", "../lib/kelvora",
         {"/opt/k/bin/m.so", "/opt/k/lib/kelvora/m.so"}},
        {"installed at an absolute place",
         "/home/u/build/kelvora", "/usr/lib/kelvora",
         {"/home/u/build/m.so", "/usr/lib/kelvora/m.so"}},
        {"a program at the root", "/kelvora", "lib", {"/m.so", "/lib/m.so"}},
        {"a replaced program keeps its directory",
         "/usr/bin/kelvora (deleted)", "../lib/kelvora",
         {"/usr/bin/m.so", "/usr/lib/kelvora/m.so"}},
        // Without the program's own path nothing relative is tried: it would
        // be relative to the current directory.
        {"program unknown, relative place", "", "../lib/kelvora", {}},
        {"program unknown, absolute place", "", "/usr/lib/kelvora", {"/usr/lib/kelvora/m.so"}},
        {"a relative program path", "build/kelvora", "../lib/kelvora", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Join(sdlloader::Candidates(c.program, c.installed, "m.so")), Join(c.want))
            << c.what;
}

TEST(SdlModuleLoader, LoadsThisBuildsModuleWithTheSdlTableAndExportsNothingElse) {
    std::string error;
    const sdl::Module* module = sdlloader::LoadFrom({kMissing, kModule}, &error);
    ASSERT_NE(module, nullptr) << error;
    EXPECT_EQ(module->interfaceVersion, sdl::kModuleInterface);
    ASSERT_NE(module->backend, nullptr);
    ASSERT_NE(module->onDisplayLost, nullptr);
    ASSERT_NE(module->setMonitorCopies, nullptr);
    const backend::Backend* table = module->backend();
    ASSERT_NE(table, nullptr);
    EXPECT_STREQ(table->name, "sdl");
    EXPECT_TRUE(table->nativeFrames);
    EXPECT_NE(table->open, nullptr);
    EXPECT_NE(table->wait_event, nullptr);

    // The module's own code stays inside it: its copy of the backend table's
    // holder, or of the SDL backend's functions, is not reachable by name.
    void* handle = dlopen(kModule.c_str(), RTLD_LAZY | RTLD_LOCAL | RTLD_NOLOAD);
    ASSERT_NE(handle, nullptr);
    for (const char* hidden : {"_ZN3sdl10SdlBackendEv", "_ZN7backend7InstallEPKNS_7BackendE",
                               "_ZN3sdl13OnDisplayLostEPFvvE"})
        EXPECT_EQ(dlsym(handle, hidden), nullptr) << hidden << " is exported";
    EXPECT_NE(dlsym(handle, KELVORA_SDL_MODULE_ENTRY), nullptr);
    dlclose(handle);
}

TEST(SdlModuleLoader, FindsTheModuleBesideTheRunningProgram) {
    // The tests are built beside the module, as the program is.
    std::string error;
    const sdl::Module* module = sdlloader::Load(&error);
    ASSERT_NE(module, nullptr) << error;
    EXPECT_STREQ(module->backend()->name, "sdl");
    // Loaded once: a second call gives the same entries.
    EXPECT_EQ(sdlloader::Load(&error), module);
}

TEST(SdlModuleLoader, RefusesWhatIsNoModuleOfThisBuildAndSaysWhy) {
    const std::string dir = TempDir();
    const std::string garbage = dir + "/not-a-module.so";
    {
        std::ofstream(garbage) << "not an ELF file\n";
    }
    const std::string libc = LibcPath();
    ASSERT_FALSE(libc.empty());
    struct Case {
        const char* what;
        std::vector<std::string> candidates;
        std::string reasonHas;
    } cases[] = {
        {"nothing anywhere", {kMissing}, kMissing + ": cannot open shared object file"},
        {"no place at all", {}, "the program's own place is unknown"},
        // A file that is there is not passed over for the next place: it
        // would hide a broken installation behind another one.
        {"not a shared object", {garbage, kModule}, garbage + ": "},
        {"a shared object without the entry", {libc, kModule},
         libc + ": not a Kelvora display module (no kelvora_sdl_module)"},
        {"another build's module", {kOtherBuild, kModule},
         kOtherBuild + ": made for another build of kelvora"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_EQ(sdlloader::LoadFrom(c.candidates, &error), nullptr) << c.what;
        EXPECT_NE(error.find(c.reasonHas), std::string::npos)
            << c.what << ": the reason is '" << error << "', not one with '" << c.reasonHas << "'";
        EXPECT_EQ(error.find('\n'), std::string::npos) << c.what << ": not one line";
    }
    std::filesystem::remove_all(dir);
}
