/*
 * libFuzzer target for the initialisation-file store.  The input is three
 * short fields (section, key, value) and then the bytes of a file.  In
 * memory, every edit must read back as written and leave every other key's
 * value as it was; now and then the same bytes go through the real calls on
 * a real file in a private temporary directory.  The file names used are
 * fixed: fuzz input never chooses a path on disk.  Building this target (with
 * the profile sources compiled in, instrumented) is left to CMakeLists.txt.
 */
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include <unistd.h>

#include "platform/platform.h"
#include "platform/profile/ini_document.h"
#include "platform/profile/ini_file.h"

using namespace kelvora::profile;

namespace {

std::string g_directory;

void Check(bool condition, const char* what) {
    if (!condition) {
        fprintf(stderr, "fuzz_profile: %s\n", what);
        abort();
    }
}

void RemoveDirectory() {
    for (const char* name : {"control.ini", "control.ini.lock"})
        unlink((g_directory + "/kelvora/" + name).c_str());
    rmdir((g_directory + "/kelvora").c_str());
    rmdir(g_directory.c_str());
}

std::string_view TakeField(const uint8_t*& data, size_t& size) {
    if (size == 0) return {};
    size_t length = std::min<size_t>(data[0] % 24, size - 1);
    std::string_view field(reinterpret_cast<const char*>(data + 1), length);
    data += length + 1;
    size -= length + 1;
    return field;
}

// Every other key keeps its value through an edit of one key or section.
void CheckOthersUnchanged(std::string_view before, std::string_view after,
                          std::string_view section, std::string_view key, bool wholeSection) {
    for (std::string_view s : ListSections(before)) {
        bool editedSection = NamesEqual(TrimBlanks(s), TrimBlanks(section));
        for (std::string_view k : ListKeys(before, s)) {
            if (editedSection && (wholeSection || NamesEqual(TrimBlanks(k), TrimBlanks(key))))
                continue;
            Check(FindValue(before, s, k) == FindValue(after, s, k), "another key changed");
        }
    }
}

void FuzzInMemory(std::string_view text, std::string_view section, std::string_view key,
                  std::string_view value) {
    std::optional<std::string_view> found = FindValue(text, section, key);
    if (found && !found->empty())
        Check(found->data() >= text.data() && found->data() + found->size() <= text.data() + text.size(),
              "value outside the text");

    // Keeps the pairwise comparison cheap enough for the fuzzer's pace.
    bool small = text.size() <= 4096;
    if (IsWritableSectionName(section) && IsWritableKeyName(key) && IsWritableValue(value)) {
        std::string edited = SetValue(text, section, key, value);
        Check(FindValue(edited, section, key) == TrimBlanks(value), "written value does not read back");
        if (small) CheckOthersUnchanged(text, edited, section, key, false);

        std::string removed = SetValue(edited, section, key, std::nullopt);
        Check(!FindValue(removed, section, key), "deleted key still there");
        if (small) CheckOthersUnchanged(edited, removed, section, key, false);
    }
    std::string withoutSection = RemoveSection(text, section);
    Check(ListKeys(withoutSection, section).empty(), "deleted section still there");
    if (small) CheckOthersUnchanged(text, withoutSection, section, key, true);

    // Path resolution never leaves the directory for a bare name.
    std::optional<std::string> path = ResolveFileName(section, "/base");
    if (path) {
        Check(path->find("/../") == std::string::npos && !path->ends_with("/.."), "path escapes");
        if (section.find('/') == std::string_view::npos)
            Check(*path == "/base/" + std::string(section), "bare name outside the directory");
    }
}

void FuzzOnDisk(uint8_t op, std::string_view text, const std::string& section,
                const std::string& key, const std::string& value) {
    std::string path = g_directory + "/kelvora/control.ini";
    FILE* file = fopen(path.c_str(), "wb");
    if (!file) return;
    fwrite(text.data(), 1, text.size(), file);
    fclose(file);

    char buffer[64];
    int size = 1 + op % sizeof buffer;
    int count = GetPrivateProfileString(section.c_str(), key.c_str(), "default", buffer, size,
                                        "control.ini");
    Check(count >= 0 && count < size && buffer[count] == '\0', "string read overran");
    GetPrivateProfileString(nullptr, nullptr, "", buffer, size, "control.ini");
    GetPrivateProfileString(section.c_str(), nullptr, "", buffer, size, "control.ini");
    GetPrivateProfileInt(section.c_str(), key.c_str(), 7, "control.ini");

    // Writes flush to the disk, so only some inputs make one.
    if (op % 8 == 0) {
        BOOL ok = WritePrivateProfileString(section.c_str(), key.c_str(), value.c_str(), "control.ini");
        if (ok) {
            char back[64];
            GetPrivateProfileString(section.c_str(), key.c_str(), "", back, sizeof back, "control.ini");
            std::string_view expected = TrimBlanks(value).substr(0, sizeof back - 1);
            Check(back == expected, "value written to disk does not read back");
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    char pattern[] = "/tmp/fuzz-profile-XXXXXX";
    if (!mkdtemp(pattern)) abort();
    g_directory = pattern;
    setenv("XDG_CONFIG_HOME", pattern, 1);
    // Creates the Windows directory once, so that file setup is a plain write.
    WritePrivateProfileString("S", "k", "v", "control.ini");
    atexit(RemoveDirectory);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    uint8_t op = data[0];
    ++data;
    --size;
    std::string_view section = TakeField(data, size);
    std::string_view key = TakeField(data, size);
    std::string_view value = TakeField(data, size);
    std::string_view text(reinterpret_cast<const char*>(data), size);

    FuzzInMemory(text, section, key, value);
    if (op % 4 == 0) {
        // The real calls take C strings: the fields end at their first NUL.
        auto cut = [](std::string_view s) { return std::string(s.substr(0, s.find('\0'))); };
        FuzzOnDisk(op >> 2, text, cut(section), cut(key), cut(value));
    }
    return 0;
}
