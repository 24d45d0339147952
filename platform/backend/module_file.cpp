// Which module files may be loaded (see module_file.h).
#include "platform/backend/module_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace modulefile {

namespace {

std::string DirectoryOf(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos || slash == 0) return "/";
    return path.substr(0, slash);
}

// The deepest folder that holds both a and b (absolute folders).
std::string CommonFolder(const std::string& a, const std::string& b) {
    std::string common = "/";
    size_t i = 1;
    for (;;) {
        size_t endA = a.find('/', i), endB = b.find('/', i);
        std::string partA = a.substr(i, endA == std::string::npos ? std::string::npos : endA - i);
        std::string partB = b.substr(i, endB == std::string::npos ? std::string::npos : endB - i);
        if (partA.empty() || partA != partB) return common;
        common = a.substr(0, endA);
        if (endA == std::string::npos || endB == std::string::npos) return common;
        i = endA + 1;
    }
}

// Whether one directory entry could only have been made by root or by
// this user, and (unless it is a link, whose own mode means nothing) can
// be changed by nobody else.  Otherwise *reason says why.
bool EntryPasses(const std::string& path, const struct stat& info, std::string* reason) {
    if (info.st_uid != 0 && info.st_uid != geteuid()) {
        *reason = path + " belongs to another user (uid " + std::to_string(info.st_uid) + ")";
        return false;
    }
    if (!S_ISLNK(info.st_mode) && (info.st_mode & (S_IWGRP | S_IWOTH))) {
        *reason = path + " may be written by other users";
        return false;
    }
    return true;
}

// The entry at path and every folder above it up to stop (an ancestor of
// path's folder), each as it is, links not followed.
bool ChainPasses(const std::string& path, const std::string& stop, std::string* reason) {
    std::string entry = path;
    for (;;) {
        struct stat info;
        if (lstat(entry.c_str(), &info) != 0) {
            *reason = entry + ": " + strerror(errno);
            return false;
        }
        if (!EntryPasses(entry, info, reason)) return false;
        if (entry == stop || entry == "/") return true;
        entry = DirectoryOf(entry);
    }
}

}  // namespace

std::string ProgramPath() {
    char path[PATH_MAX];
    ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0 || path[0] != '/') return "";
    path[length] = 0;
    return path;
}

std::string ProgramDirectory() {
    const std::string program = ProgramPath();
    return program.empty() ? "" : DirectoryOf(program);
}

Fitness Judge(const std::string& path, const std::string& programDir, std::string* physical,
              std::string* reason) {
    const std::string place = programDir.empty() ? "/" : programDir;
    struct stat info;
    if (lstat(path.c_str(), &info) != 0) {
        *reason = path + ": cannot open shared object file: " + strerror(errno);
        return errno == ENOENT || errno == ENOTDIR ? Fitness::Missing : Fitness::Refused;
    }
    std::string why;
    auto refuse = [&](const std::string& because) {
        *reason = path + " is not loaded: " + because;
        return Fitness::Refused;
    };
    // The place it is found at, its links and folders as they stand ...
    if (!ChainPasses(path, CommonFolder(DirectoryOf(path), place), &why)) return refuse(why);
    // ... and the file it ends at, with every folder above that.
    char resolved[PATH_MAX];
    if (!realpath(path.c_str(), resolved)) {
        if (errno == ENOENT) {
            *reason = path + ": cannot open shared object file: the link leads nowhere";
            return Fitness::Missing;
        }
        return refuse(std::string("cannot follow its links: ") + strerror(errno));
    }
    const std::string target = resolved;
    if (target != path &&
        !ChainPasses(target, CommonFolder(DirectoryOf(target), place), &why))
        return refuse("it leads to " + target + ", and " + why);
    if (stat(target.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return refuse(target + " is not a regular file");
    *physical = target;
    return Fitness::Fit;
}

}  // namespace modulefile
