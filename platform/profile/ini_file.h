/*
 * The initialisation file on disk: where a file name points, reading a file
 * whole (within a size limit), and replacing it safely under a lock.  What
 * the bytes mean is left to ini_document.h; the Win-style calls to
 * profile.cpp.
 */
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace profile {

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

enum class ReadStatus { Ok, Missing, Failed, TooBig };

// Reads a regular file whole into text.  Missing when there is no such file;
// TooBig when it holds more than kMaxFileSize bytes; Failed when it cannot
// be read or is not a regular file.
ReadStatus ReadWholeFile(const std::string& path, std::string& text);

// Tells on stderr, once per file and process, that a file too big to be a
// settings file was not read (its readers get their defaults).
void ReportTooBigToRead(const std::string& path);

// What an edit makes of the old text: nothing to change, the new text, or
// a refusal with the reason told on stderr.
struct Edit {
    enum class Action { Keep, Replace, Refuse } action = Action::Keep;
    std::string text;    // the new text, for Replace
    std::string reason;  // for Refuse, as in "is not valid UTF-16"
};
using Editor = std::function<Edit(std::string_view old, bool exists)>;

// How long a write waits for another process's lock before it gives up.
inline constexpr int kLockWaitMs = 2000;

// Replaces the file at path with edit(old text, whether it existed).  Holds
// an exclusive lock on "<file>.lock" while it re-reads, writes a temporary
// file beside the file (with the file's mode, 0600 for a new one), flushes
// it and renames it over the old one, so that neither a crash nor another
// writer can lose data; temporary files that killed writers left behind
// (over a minute old) are removed on the way.  A link is written through:
// the file it leads to is replaced, and the link stays.  With makeDirectory,
// the file's directory is created (mode 0700, with its parents) when it is
// missing.  A secret file is left with mode 0600 whatever its mode was, and
// is rewritten for it even when the edit keeps its text.
//
// The file is looked at before the lock is made, so that a refused one gets
// nothing beside it; the lock is never made or opened through a link, and
// only a regular file of this user's serves as one.
//
// False, with the old file whole and no temporary file left, when the file
// cannot be read or replaced.  The reason (a read-only file or folder, a
// full disk, a file over kMaxFileSize, a link to something that is not the
// user's file or into another user's folder, a lock that is a link or not
// the user's, a lock held for longer than kLockWaitMs, or the system's word
// for any other failure) is told in one line on stderr, once per file and
// reason.  After one such wait for a lock, later writes to that file try the
// lock once instead of waiting again, until a write gets it.
bool UpdateFile(const std::string& path, bool makeDirectory, const Editor& edit,
                bool secret = false);

// How many files this process has replaced: tests count the rewrites that
// one step of the application makes.
uint64_t ReplacementCount();

}  // namespace profile
