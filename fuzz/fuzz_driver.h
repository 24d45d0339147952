/*
 * What the fuzz targets share: a failed property stops the run with the
 * target's name and what failed, and the targets that read and write
 * "control.ini" keep it in a private directory of their own (in memory when
 * /dev/shm is there, so that flushing costs nothing), which goes at exit.
 * Fuzz input never chooses a path: the file is always that directory's
 * "control.ini".  Header-only: every source file of fuzz/ is a target of
 * its own.
 */
#ifndef KELVORA_FUZZ_FUZZ_DRIVER_H
#define KELVORA_FUZZ_FUZZ_DRIVER_H

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include <unistd.h>

#include "platform/platform.h"
#include "platform/profile/ini_file.h"

namespace fuzz {

[[noreturn]] inline void Fail(const char* what) {
    fprintf(stderr, "%s: %s\n", program_invocation_short_name, what);
    abort();
}

inline void Check(bool condition, const char* what) {
    if (!condition) Fail(what);
}

namespace detail {
inline std::string g_configHome;

inline void RemoveConfigHome() {
    for (const char* name : {"control.ini", "control.ini.lock"})
        unlink((g_configHome + "/kelvora/" + name).c_str());
    rmdir((g_configHome + "/kelvora").c_str());
    rmdir(g_configHome.c_str());
}
}  // namespace detail

// Makes the private directory NAME-XXXXXX the configuration home, with the
// program's own directory in it, so that setting up a file for an input is
// a plain write; returns the path of its "control.ini".  Called once, from
// LLVMFuzzerInitialize.
inline std::string MakeConfigHome(const char* name) {
    const char* base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    std::string pattern = std::string(base) + "/" + name + "-XXXXXX";
    if (!mkdtemp(pattern.data())) abort();
    detail::g_configHome = pattern;
    setenv("XDG_CONFIG_HOME", pattern.c_str(), 1);
    WritePrivateProfileString("S", "k", "v", "control.ini");  // makes the directory
    atexit(detail::RemoveConfigHome);
    return pattern + "/kelvora/control.ini";
}

// The file's bytes, or nothing when it does not read.
inline std::string FileBytes(const std::string& path) {
    std::string text;
    if (profile::ReadWholeFile(path, text) != profile::ReadStatus::Ok)
        text.clear();
    return text;
}

// Replaces the file with BYTES; false when it cannot be opened.
inline bool WriteFileBytes(const std::string& path, std::string_view bytes) {
    FILE* out = fopen(path.c_str(), "wb");
    if (!out) return false;
    fwrite(bytes.data(), 1, bytes.size(), out);
    fclose(out);
    return true;
}

}  // namespace fuzz

#endif
