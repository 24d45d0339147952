// The SDL module's loader: where it looks (absolute places only, beside the
// program first), and what it loads: this build's module, with its table
// and nothing else exported; a missing place passed over; a file that is
// there but no module of this build refused with its reason; a file that
// someone else could have put there never loaded at all.
#include <dlfcn.h>
#include <link.h>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "platform/backend/module_file.h"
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

// A fresh directory for files of one test, inside the build tree: a
// module file is only judged fit to load in folders that no other user may
// write, as /tmp may be.
std::string TempDir() {
    const char* root = std::getenv("KELVORA_TEST_TMP");
    std::string base = root && *root ? root : KELVORA_BINARY_DIR "/test-tmp";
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

namespace {

const std::string kPlanted = std::string(KELVORA_BINARY_DIR) + "/test-modules/planted.so";

void Copy(const std::string& from, const std::string& to) {
    std::filesystem::copy_file(from, to, std::filesystem::copy_options::overwrite_existing);
}

}  // namespace

TEST(ModuleFiles, OnlyFilesThatNobodyElseCouldHavePutThereAreFitToLoad) {
    // An installed tree: bin/ holds the program, lib/kelvora/ the module.
    // Each case changes one thing about where a module is found.
    namespace fs = std::filesystem;
    struct Case {
        const char* what;
        std::function<std::string(const std::string& tree)> place;  // gives the path to judge
        modulefile::Fitness want;
    } cases[] = {
        {"beside the program", [](const std::string& t) { return t + "/bin/m.so"; },
         modulefile::Fitness::Fit},
        {"under the installed library folder",
         [](const std::string& t) { return t + "/lib/kelvora/m.so"; }, modulefile::Fitness::Fit},
        {"in a folder anyone may write, sticky or not",
         [](const std::string& t) {
             chmod((t + "/bin").c_str(), 01777);
             return t + "/bin/m.so";
         },
         modulefile::Fitness::Refused},
        {"in a folder its group may write",
         [](const std::string& t) {
             chmod((t + "/lib/kelvora").c_str(), 0775);
             return t + "/lib/kelvora/m.so";
         },
         modulefile::Fitness::Refused},
        {"under a prefix anyone may write",
         [](const std::string& t) {
             chmod(t.c_str(), 0777);
             return t + "/lib/kelvora/m.so";
         },
         modulefile::Fitness::Refused},
        {"a file anyone may write",
         [](const std::string& t) {
             chmod((t + "/bin/m.so").c_str(), 0757);
             return t + "/bin/m.so";
         },
         modulefile::Fitness::Refused},
        {"a link to a module in a folder anyone may write",
         [](const std::string& t) {
             fs::create_directories(t + "/open");
             Copy(t + "/bin/m.so", t + "/open/m.so");
             chmod((t + "/open").c_str(), 01777);
             fs::create_symlink(t + "/open/m.so", t + "/bin/link.so");
             return t + "/bin/link.so";
         },
         modulefile::Fitness::Refused},
        {"a link to the installed module",
         [](const std::string& t) {
             fs::create_symlink("../lib/kelvora/m.so", t + "/bin/link.so");
             return t + "/bin/link.so";
         },
         modulefile::Fitness::Fit},
        {"a link to the installed module, planted in a folder anyone may write",
         [](const std::string& t) {
             fs::create_symlink("../lib/kelvora/m.so", t + "/bin/link.so");
             chmod((t + "/bin").c_str(), 01777);
             return t + "/bin/link.so";
         },
         modulefile::Fitness::Refused},
        {"a link that leads nowhere",
         [](const std::string& t) {
             fs::create_symlink("gone.so", t + "/bin/link.so");
             return t + "/bin/link.so";
         },
         modulefile::Fitness::Missing},
        {"no file", [](const std::string& t) { return t + "/bin/none.so"; },
         modulefile::Fitness::Missing},
    };
    for (const Case& c : cases) {
        const std::string tree = TempDir();
        chmod(tree.c_str(), 0755);
        fs::create_directories(tree + "/bin");
        fs::create_directories(tree + "/lib/kelvora");
        Copy(kPlanted, tree + "/bin/m.so");
        Copy(kPlanted, tree + "/lib/kelvora/m.so");
        const std::string path = c.place(tree);
        std::string physical, reason;
        EXPECT_EQ(int(modulefile::Judge(path, tree + "/bin", &physical, &reason)), int(c.want))
            << c.what << ": " << reason;
        if (c.want == modulefile::Fitness::Fit) {
            EXPECT_EQ(physical, std::string(fs::canonical(path))) << c.what;
        } else {
            EXPECT_EQ(reason.rfind(path, 0), 0u) << c.what << ": " << reason;
            EXPECT_EQ(reason.find('\n'), std::string::npos) << c.what << ": " << reason;
        }
        fs::remove_all(tree);
    }
}

TEST(ModuleFiles, AnotherUsersModuleIsNeverFitToLoad) {
    if (geteuid() != 0) GTEST_SKIP() << "only root can give a file away";
    const std::string tree = TempDir();
    chmod(tree.c_str(), 0755);
    Copy(kPlanted, tree + "/m.so");
    ASSERT_EQ(chown((tree + "/m.so").c_str(), 65534, 65534), 0);
    std::string physical, reason;
    EXPECT_EQ(modulefile::Judge(tree + "/m.so", tree, &physical, &reason),
              modulefile::Fitness::Refused);
    EXPECT_NE(reason.find("belongs to another user"), std::string::npos) << reason;
    std::filesystem::remove_all(tree);
}

TEST(SdlModuleLoader, APlantedModuleIsNeverLoadedAndTheNextPlaceIsTried) {
    // Planted in a folder anyone may write, or reached from a safe folder
    // by a link into one: it is named on stderr, its code never runs, and
    // the module of the next place loads.
    const std::string dir = TempDir();
    const std::string mark = dir + "/the-planted-module-ran";
    setenv("KELVORA_PLANTED_MARK", mark.c_str(), 1);
    const std::string open = dir + "/open", safe = dir + "/safe";
    std::filesystem::create_directories(open);
    std::filesystem::create_directories(safe);
    chmod(open.c_str(), 01777);
    chmod(safe.c_str(), 0755);
    Copy(kPlanted, open + "/kelvora-sdl.so");
    std::filesystem::create_symlink(open + "/kelvora-sdl.so", safe + "/kelvora-sdl.so");
    for (const std::string& planted : {open + "/kelvora-sdl.so", safe + "/kelvora-sdl.so"}) {
        std::string error;
        testing::internal::CaptureStderr();
        const sdl::Module* module = sdlloader::LoadFrom({planted, kModule}, &error);
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_NE(module, nullptr) << planted << ": " << error;
        EXPECT_FALSE(std::filesystem::exists(mark)) << planted << " was loaded";
        EXPECT_EQ(said.rfind("kelvora: " + planted + " is not loaded: ", 0), 0u) << said;
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
        // In the last place, the refusal is the reason the module is missing.
        EXPECT_EQ(sdlloader::LoadFrom({planted}, &error), nullptr);
        EXPECT_EQ(error.rfind(planted + " is not loaded: ", 0), 0u) << error;
        EXPECT_FALSE(std::filesystem::exists(mark)) << planted << " was loaded";
    }
    unsetenv("KELVORA_PLANTED_MARK");
    std::filesystem::remove_all(dir);
}
