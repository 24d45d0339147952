/*
 * The initialisation file on disk: where a file name points, reading a file
 * whole (within a size limit), and replacing it safely under a lock.  What
 * the bytes mean is left to ini_document.h; the Win-style calls to
 * profile.cpp.
 */
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace kelvora::profile {

// Files beyond this are not settings files: reads give defaults and writes
// refuse, leaving the file as it is.
inline constexpr size_t kMaxFileSize = 16u << 20;

// The directory bare file names resolve in, from the environment as it is
// now: $XDG_CONFIG_HOME/kelvora when that is an absolute path, else
// $HOME/.config/kelvora (the password database's home when HOME is unset).
// Nothing when no home can be found.  No trailing slash.
std::optional<std::string> WindowsDirectory();

// The path a file name stands for: a name without '/' inside windowsDir, any
// other name as given.  Nothing for an empty name, a name whose last part is
// empty, and a name with a "." or ".." part that could lead elsewhere.
std::optional<std::string> ResolveFileName(std::string_view name, std::string_view windowsDir);

enum class ReadStatus { Ok, Missing, Failed };

// Reads a regular file whole into text.  Missing when there is no such file;
// Failed when it cannot be read, is not a regular file, or is too big.
ReadStatus ReadWholeFile(const std::string& path, std::string& text);

// Replaces the file at path with edit(old text, whether it existed).  The
// edit gives nothing when the file needs no change.  Holds an exclusive lock
// on "<path>.lock" while it re-reads, writes a temporary file beside the
// file, flushes it and renames it over the old one, so that neither a crash
// nor another writer can lose data.  With makeDirectory, the file's
// directory is created (mode 0700, with its parents) when it is missing.
// False, with the old file whole and no temporary file left, when the file
// cannot be read or replaced.
bool UpdateFile(const std::string& path, bool makeDirectory,
                const std::function<std::optional<std::string>(std::string_view, bool)>& edit);

}  // namespace kelvora::profile
