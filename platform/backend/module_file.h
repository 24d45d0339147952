// The rule for every shared object the program loads as a module of its
// own (a display backend's module, say): it is loaded only from a file
// that nobody but root and the user running the program could have put
// there.
//
// The file, and every folder from it up to the nearest folder that also
// holds the program, must belong to root or to this user and be writable
// by nobody else (a sticky folder open to all, such as /tmp, does not
// pass).  A link is judged by where it leads: the link, its folders and
// the file it ends at must all pass, and the module is then loaded from
// that file's own path, so that nothing can swap it between the look and
// the load.
#pragma once

#include <string>

namespace modulefile {

// The running program's absolute path (/proc/self/exe, which may end in
// " (deleted)" once the file was replaced), and its folder; "" when unknown.
std::string ProgramPath();
std::string ProgramDirectory();

enum class Fitness {
    Fit,      // may be loaded, from *physical
    Missing,  // no file at the path (nor at the end of its links)
    Refused,  // there, but not fit to load: *reason says why
};

// Judges the module file at path (absolute) for a program in programDir
// ("" when unknown: every folder up to the root is then judged).  reason,
// for Missing and Refused, is one line that starts with path.
Fitness Judge(const std::string& path, const std::string& programDir, std::string* physical,
              std::string* reason);

}  // namespace modulefile
