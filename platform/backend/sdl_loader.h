// Finding and loading the SDL backend's module (sdl/sdl_module.h), for the
// program's configuration dialogs and for displays that are not X11.
//
// The module is looked for by absolute path only, never through the current
// directory or the library search path of the environment: first beside
// the running program (/proc/self/exe, which is the build tree's layout),
// then in the directory it was installed to, which the build gives either
// as an absolute path or relative to the program's directory (so that an
// installed tree, or a package, may sit under any prefix).
#pragma once

#include <string>
#include <vector>

#include "platform/backend/sdl/sdl_module.h"

namespace sdlloader {

// The paths tried, in order, for the module file, given the running
// program's path and the installed directory.  A program path that is not
// absolute (unknown) gives no candidate of its own, and then a relative
// installed directory gives none either.
std::vector<std::string> Candidates(const std::string& program, const std::string& installedDir,
                                    const std::string& file);

// Loads the first candidate that exists and returns its entries; the module
// stays loaded for the life of the process.  A candidate that someone else
// could have put there (module_file.h) is never loaded: it is named in one
// line on stderr and the next place is tried (the last place's refusal is
// the reason given).  A candidate that exists but cannot be loaded (a
// library it needs is missing, it lacks the entry, it comes from another
// build) is reported rather than passed over.  On failure: null, and a
// one-line reason in error.
const sdl::Module* LoadFrom(const std::vector<std::string>& candidates, std::string* error);

// The program's module: Candidates of /proc/self/exe and the built-in
// place, loaded once (a second call gives the first call's result).
const sdl::Module* Load(std::string* error);

}  // namespace sdlloader
