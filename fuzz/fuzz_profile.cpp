/*
 * libFuzzer target for the initialisation-file store.  The input is three
 * short fields (section, key, value) and then the bytes of a file.  In
 * memory, every edit must read back as written and leave every other key's
 * value as it was; now and then the same bytes go through the real calls on
 * a real file in the fuzzers' private directory (fuzz_driver.h).  The file
 * names used are fixed: fuzz input never chooses a path on disk.  Building
 * this target (with the profile sources compiled in, instrumented) is left
 * to CMakeLists.txt.
 */
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "fuzz/fuzz_driver.h"
#include "platform/platform.h"
#include "platform/profile/ini_document.h"
#include "platform/profile/ini_encoding.h"
#include "platform/profile/ini_file.h"

using namespace profile;
using fuzz::Check;

namespace {

std::string g_path;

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

// A file's bytes come back as they were through decoding and encoding, and
// the application's texts through the file's encoding.
void FuzzEncodings(std::string_view bytes, std::string_view section, std::string_view value) {
    DecodedFile decoded = DecodeFile(bytes);
    if (decoded.exact) Check(EncodeFile(decoded.encoding, decoded.text) == bytes, "bytes changed");
    for (std::string_view windowsText : {section, value}) {
        std::string fileText = ToFileText(decoded.encoding, windowsText);
        Check(FromFileText(decoded.encoding, fileText) == windowsText, "text changed on the way");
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

        // Every other byte is kept: putting the old value back gives the
        // old text, where the old line had nothing after its value (blanks
        // before a value are its spacing, which an empty value or one that
        // starts with a blank takes over).
        if (found && !found->empty() && !value.empty() && value[0] != ' ' && value[0] != '\t') {
            size_t end = size_t(found->data() - text.data()) + found->size();
            if (end == text.size() || text[end] == '\r' || text[end] == '\n') {
                std::string old(*found);
                Check(SetValue(edited, section, key, std::string_view(old)) == text,
                      "other bytes changed");
            }
        }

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
    if (!fuzz::WriteFileBytes(g_path, text)) return;

    char buffer[64];
    int size = 1 + (op + section.size() * 5 + key.size() * 3) % sizeof buffer;
    int count = GetPrivateProfileString(section.c_str(), key.c_str(), "default", buffer, size,
                                        "control.ini");
    Check(count >= 0 && count < size && buffer[count] == '\0', "string read overran");
    GetPrivateProfileString(nullptr, nullptr, "", buffer, size, "control.ini");
    GetPrivateProfileString(section.c_str(), nullptr, "", buffer, size, "control.ini");
    GetPrivateProfileInt(section.c_str(), key.c_str(), 7, "control.ini");

    // Several keys in one write give what the same keys give one by one.
    if (op % 4 == 2) {
        const char* keys[] = {key.c_str(), "Second", key.c_str()};
        const char* values[] = {value.c_str(), section.c_str(), "third"};
        BOOL together = WritePrivateProfileKeys(section.c_str(), keys, values, 3, "control.ini");
        std::string once = together ? fuzz::FileBytes(g_path) : std::string();
        if (!fuzz::WriteFileBytes(g_path, text)) return;
        bool oneByOne = true;
        for (int i = 0; i < 3; ++i)
            oneByOne = WritePrivateProfileString(section.c_str(), keys[i], values[i], "control.ini") &&
                       oneByOne;
        Check(!together == !oneByOne, "one write and key by key disagree on success");
        if (together) Check(fuzz::FileBytes(g_path) == once, "one write differs from key by key");
    }

    // Writes flush to the disk, so only some inputs make one.
    if (op % 4 == 0) {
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
    g_path = fuzz::MakeConfigHome("fuzz-profile");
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

    FuzzEncodings(text, section, value);
    FuzzInMemory(text, section, key, value);
    // The disk is slow next to the in-memory checks; one input in sixteen
    // goes there.
    if (op % 16 == 0) {
        // The real calls take C strings: the fields end at their first NUL.
        auto cut = [](std::string_view s) { return std::string(s.substr(0, s.find('\0'))); };
        FuzzOnDisk(op >> 4, text, cut(section), cut(key), cut(value));
    }
    return 0;
}
