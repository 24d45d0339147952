/*
 * The initialisation-file calls of platform.h: GetPrivateProfileInt,
 * GetPrivateProfileString, WritePrivateProfileString, GetWindowsDirectory.
 * This file holds the calls' own rules (defaults, cutting to the buffer,
 * integer reading, which arguments mean a deletion); the file format lives in
 * ini_document.cpp and the disk, locking and atomic replacement in
 * ini_file.cpp.
 */
#include "platform/platform.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include <sys/stat.h>

#include "platform/profile/ini_document.h"
#include "platform/profile/ini_file.h"

using namespace kelvora::profile;

namespace {

std::optional<std::string> PathOf(const char* file) {
    if (!file) return std::nullopt;
    std::string_view name(file);
    // Only a bare name needs the Windows directory; a missing home must not
    // stop a name that says where it is.
    std::optional<std::string> directory;
    if (name.find('/') == std::string_view::npos) {
        directory = WindowsDirectory();
        if (!directory) return std::nullopt;
    }
    return ResolveFileName(name, directory ? *directory : std::string_view());
}

// The file's bytes, or nothing at all when it cannot be read: reads then
// give their defaults.
std::string TextOf(const char* file) {
    std::string text;
    std::optional<std::string> path = PathOf(file);
    if (!path || ReadWholeFile(*path, text) != ReadStatus::Ok) text.clear();
    return text;
}

// The text is zero-terminated for the caller, so a NUL byte in the file
// ends the value.
std::string_view UpToNul(std::string_view text) { return text.substr(0, text.find('\0')); }

int CopyCut(std::string_view text, char* buffer, int size) {
    size_t count = std::min(text.size(), size_t(size) - 1);
    memcpy(buffer, text.data(), count);
    buffer[count] = '\0';
    return int(count);
}

// Names one after another, each zero-terminated, with one more zero at the
// end.  A list too long for the buffer is cut, still ends in two zeros, and
// gives size - 2, the way callers of the original learnt to detect it.
int CopyList(const std::vector<std::string_view>& names, char* buffer, int size) {
    std::string list;
    for (std::string_view name : names) list.append(UpToNul(name)).push_back('\0');
    if (list.size() + 1 <= size_t(size)) {
        memcpy(buffer, list.data(), list.size());
        buffer[list.size()] = '\0';
        return int(list.size());
    }
    if (size < 2) {
        buffer[0] = '\0';
        return 0;
    }
    memcpy(buffer, list.data(), size_t(size) - 2);
    buffer[size - 2] = '\0';
    buffer[size - 1] = '\0';
    return size - 2;
}

// Leading blanks, an optional sign and decimal digits; what follows the
// digits is ignored and no digits at all reads as 0.  Out-of-range values
// stop at the ends of the int range instead of wrapping.
int ReadInteger(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    long long magnitude = 0;
    const long long limit = negative ? -(long long)INT_MIN : INT_MAX;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        magnitude = std::min(limit, magnitude * 10 + (text[i] - '0'));
    return int(negative ? -magnitude : magnitude);
}

}  // namespace

UINT GetPrivateProfileInt(const char* section, const char* key, int defaultValue,
                          const char* file) {
    if (!section || !key) return UINT(defaultValue);
    std::string text = TextOf(file);
    std::optional<std::string_view> value = FindValue(text, section, key);
    if (!value) return UINT(defaultValue);
    return UINT(ReadInteger(UpToNul(*value)));
}

int GetPrivateProfileString(const char* section, const char* key, const char* defaultText,
                            char* buffer, int size, const char* file) {
    if (!buffer || size <= 0) return 0;
    std::string text = TextOf(file);
    // Null names ask for the list of sections, or of a section's keys.
    if (!section) return CopyList(ListSections(text), buffer, size);
    if (!key) return CopyList(ListKeys(text, section), buffer, size);
    std::optional<std::string_view> value = FindValue(text, section, key);
    if (value) return CopyCut(UpToNul(*value), buffer, size);
    return CopyCut(defaultText ? defaultText : "", buffer, size);
}

BOOL WritePrivateProfileString(const char* section, const char* key, const char* text,
                               const char* file) {
    // Names and values that would read back as something else (a line break
    // in a value, '=' in a key) are refused rather than written.
    if (!section || !IsWritableSectionName(section)) return FALSE;
    if (key && !IsWritableKeyName(key)) return FALSE;
    if (key && text && !IsWritableValue(text)) return FALSE;
    std::optional<std::string> path = PathOf(file);
    if (!path) return FALSE;

    bool deletion = !key || !text;
    // Deleting from a file that is not there is already done; it must not
    // create the directory or a lock file on the way.
    if (deletion) {
        struct stat info;
        if (lstat(path->c_str(), &info) != 0 && errno == ENOENT) return TRUE;
    }
    bool bare = strchr(file, '/') == nullptr;
    bool ok = UpdateFile(*path, bare, [&](std::string_view old, bool exists)
                                          -> std::optional<std::string> {
        std::string edited = !key    ? RemoveSection(old, section)
                             : !text ? SetValue(old, section, key, std::nullopt)
                                     : SetValue(old, section, key, std::string_view(text));
        if (exists && edited == old) return std::nullopt;
        if (!exists && edited.empty()) return std::nullopt;
        return edited;
    });
    return ok ? TRUE : FALSE;
}

UINT GetWindowsDirectory(char* buffer, UINT size) {
    std::optional<std::string> directory = WindowsDirectory();
    if (!directory) {
        if (buffer && size > 0) buffer[0] = '\0';
        return 0;
    }
    // Too small a buffer gets the size it would need, zero included.
    if (!buffer || size <= directory->size()) {
        if (buffer && size > 0) buffer[0] = '\0';
        return UINT(directory->size() + 1);
    }
    memcpy(buffer, directory->data(), directory->size() + 1);
    return UINT(directory->size());
}
