// Conditions told once.  A condition that can come again and again (a
// drawing call the platform does only in part, an X request that failed, a
// window the display could not make) is told on stderr the first time and
// then no more.  Each condition is named by a key, so that what counts as
// "the same" is the caller's choice: one key for a kind of failure, or one
// per face name or per error code.  Keys start with the layer's name
// ("gdi:", "user:", "x11:", "wayland:"), as they share one list.
//
// Header only, with no platform types, so that a backend can use it next to
// its system headers; a backend built as a module of its own keeps a list
// of its own.
#pragma once

#include <cstdio>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <string_view>

namespace platform {

// True the first time key is given in this process, false every time after.
inline bool FirstTime(std::string_view key) {
    static std::mutex lock;
    // Never destroyed: a report may still come while the process ends.
    static auto* seen = new std::set<std::string, std::less<>>;
    std::lock_guard<std::mutex> hold(lock);
    if (seen->find(key) != seen->end()) return false;
    seen->emplace(key);
    return true;
}

// Writes line and a line break to stderr the first time key is reported.
inline void ReportOnce(std::string_view key, const char* line) {
    if (FirstTime(key)) std::fprintf(stderr, "%s\n", line);
}

}  // namespace platform
