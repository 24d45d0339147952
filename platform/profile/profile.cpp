/*
 * The initialisation-file calls of platform.h: GetPrivateProfileInt,
 * GetPrivateProfileString, WritePrivateProfileString, WritePrivateProfileKeys,
 * SetPrivateProfileSecret, GetWindowsDirectory.
 * This file holds the calls' own rules (defaults, cutting to the buffer,
 * integer reading, which arguments mean a deletion); the file format lives in
 * ini_document.cpp, byte-order marks and UTF-16 in ini_encoding.cpp, and the
 * disk, locking and atomic replacement in ini_file.cpp.
 */
#include "platform/common/types.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include <sys/stat.h>

#include "platform/profile/ini_document.h"
#include "platform/profile/ini_encoding.h"
#include "platform/profile/ini_file.h"

using namespace profile;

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

// The file's text, or nothing at all when it cannot be read: reads then
// give their defaults.
DecodedFile TextOf(const char* file) {
    std::string bytes;
    std::optional<std::string> path = PathOf(file);
    ReadStatus status = path ? ReadWholeFile(*path, bytes) : ReadStatus::Missing;
    if (status == ReadStatus::TooBig) ReportTooBigToRead(*path);
    if (status != ReadStatus::Ok) bytes.clear();
    return DecodeFile(bytes);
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
int CopyList(Encoding encoding, const std::vector<std::string_view>& names, char* buffer,
             int size) {
    std::string list;
    for (std::string_view name : names)
        list.append(FromFileText(encoding, UpToNul(name))).push_back('\0');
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
    DecodedFile text = TextOf(file);
    std::optional<std::string_view> value =
        FindValue(text.text, ToFileText(text.encoding, section), ToFileText(text.encoding, key));
    if (!value) return UINT(defaultValue);
    return UINT(ReadInteger(UpToNul(*value)));
}

int GetPrivateProfileString(const char* section, const char* key, const char* defaultText,
                            char* buffer, int size, const char* file) {
    if (!buffer || size <= 0) return 0;
    DecodedFile text = TextOf(file);
    // Null names ask for the list of sections, or of a section's keys.
    if (!section) return CopyList(text.encoding, ListSections(text.text), buffer, size);
    std::string fileSection = ToFileText(text.encoding, section);
    if (!key) return CopyList(text.encoding, ListKeys(text.text, fileSection), buffer, size);
    std::optional<std::string_view> value =
        FindValue(text.text, fileSection, ToFileText(text.encoding, key));
    if (value) return CopyCut(FromFileText(text.encoding, UpToNul(*value)), buffer, size);
    return CopyCut(defaultText ? defaultText : "", buffer, size);
}

namespace {

// The files this process was told hold a secret, by path.
std::mutex g_secretsMutex;
std::set<std::string> g_secrets;

bool IsSecret(const std::string& path) {
    std::lock_guard<std::mutex> hold(g_secretsMutex);
    return g_secrets.count(path) != 0;
}

// One change to a section: a key and its new value, or its deletion (no
// value), or the section's deletion (no key).
struct Change {
    const char* key;
    const char* text;
};

// Every change applied to the file under one lock and one replacement, in
// the order given, so that a crash leaves all of them or none.  Names and
// values that would read back as something else (a line break in a value,
// '=' in a key) are refused, and then nothing is written.
BOOL WriteChanges(const char* section, const std::vector<Change>& changes, const char* file) {
    if (!section || !IsWritableSectionName(section)) return FALSE;
    bool deletionsOnly = true;
    for (const Change& c : changes) {
        if (c.key && !IsWritableKeyName(c.key)) return FALSE;
        if (c.key && c.text && !IsWritableValue(c.text)) return FALSE;
        if (c.key && c.text) deletionsOnly = false;
    }
    std::optional<std::string> path = PathOf(file);
    if (!path) return FALSE;

    // Deleting from a file that is not there is already done; it must not
    // create the directory or a lock file on the way.
    if (deletionsOnly) {
        struct stat info;
        if (lstat(path->c_str(), &info) != 0 && errno == ENOENT) return TRUE;
    }
    bool bare = strchr(file, '/') == nullptr;
    bool ok = UpdateFile(*path, bare, [&](std::string_view old, bool exists) {
        DecodedFile decoded = DecodeFile(old);
        // Text of another encoding must not be added to a UTF-16 file whose
        // bytes could not all be read: writing it back would change them.
        if (!decoded.exact)
            return Edit{Edit::Action::Refuse, {}, "is not valid UTF-16"};
        Encoding encoding = decoded.encoding;
        std::string fileSection = ToFileText(encoding, section);
        std::string edited = decoded.text;
        for (const Change& c : changes) {
            if (!c.key) {
                edited = RemoveSection(edited, fileSection);
                continue;
            }
            std::string fileKey = ToFileText(encoding, c.key);
            if (!c.text) {
                edited = SetValue(edited, fileSection, fileKey, std::nullopt);
                continue;
            }
            std::string fileValue = ToFileText(encoding, c.text);
            edited = SetValue(edited, fileSection, fileKey, std::string_view(fileValue));
        }
        if (exists && edited == decoded.text) return Edit{};
        if (!exists && edited.empty()) return Edit{};
        return Edit{Edit::Action::Replace, EncodeFile(encoding, edited), {}};
    }, IsSecret(*path));
    return ok ? TRUE : FALSE;
}

}  // namespace

BOOL WritePrivateProfileString(const char* section, const char* key, const char* text,
                               const char* file) {
    return WriteChanges(section, {{key, text}}, file);
}

BOOL WritePrivateProfileKeys(const char* section, const char* const* keys,
                             const char* const* values, int count, const char* file) {
    if (count < 0 || (count > 0 && (!keys || !values))) return FALSE;
    std::vector<Change> changes;
    for (int i = 0; i < count; ++i) {
        // A null key here would delete the whole section: not what a list
        // of keys asks for.
        if (!keys[i]) return FALSE;
        changes.push_back({keys[i], values[i]});
    }
    if (changes.empty()) return TRUE;
    return WriteChanges(section, changes, file);
}

void SetPrivateProfileSecret(const char* file) {
    std::optional<std::string> path = PathOf(file);
    if (!path) return;
    std::lock_guard<std::mutex> hold(g_secretsMutex);
    g_secrets.insert(*path);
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
