// The keys a script names.
#include "platform/testing/key_names.h"

#include <strings.h>

#include <vector>

#include "platform/platform.h"

namespace headless {

namespace {

// Builds one table of keys on first use and answers lookups in it by position or by name. The
// order is fixed: letters at 0 to 25, digits at 26 to 35, function keys at 36 to 47, then the keys
// with longer names, 66 in all. Nothing changes the table afterwards, so a reference from
// NamedKeyAt stays good while the program runs.
const std::vector<NamedKey>& Keys() {
    static const std::vector<NamedKey> keys = [] {
        static const char* const kLetters[] = {"A", "B", "C", "D", "E", "F", "G", "H", "I",
                                               "J", "K", "L", "M", "N", "O", "P", "Q", "R",
                                               "S", "T", "U", "V", "W", "X", "Y", "Z"};
        static const char* const kDigits[] = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
        static const char* const kFunctions[] = {"F1", "F2", "F3", "F4",  "F5",  "F6",
                                                 "F7", "F8", "F9", "F10", "F11", "F12"};
        std::vector<NamedKey> k;
        // A letter's key code is its capital: i = 2 gives "C", code 67 and the typed character
        // 'c'.
        for (int i = 0; i < 26; ++i) k.push_back({kLetters[i], 'A' + i, char('a' + i)});
        for (int i = 0; i < 10; ++i) k.push_back({kDigits[i], '0' + i, char('0' + i)});
        for (int i = 0; i < 12; ++i) k.push_back({kFunctions[i], VK_F1 + i, 0});
        const NamedKey named[] = {
            {"Enter", VK_RETURN, '\r'}, {"Escape", VK_ESCAPE, 27}, {"Tab", VK_TAB, '\t'},
            {"Space", VK_SPACE, ' '},   {"Backspace", VK_BACK, 8}, {"Shift", VK_SHIFT, 0},
            {"Ctrl", VK_CONTROL, 0},    {"Alt", VK_MENU, 0},       {"Left", VK_LEFT, 0},
            {"Right", VK_RIGHT, 0},     {"Up", VK_UP, 0},          {"Down", VK_DOWN, 0},
            {"Home", VK_HOME, 0},       {"End", VK_END, 0},        {"Delete", VK_DELETE, 0},
            {"Insert", VK_INSERT, 0},   {"PageUp", VK_PRIOR, 0},   {"PageDown", VK_NEXT, 0},
        };
        k.insert(k.end(), std::begin(named), std::end(named));
        return k;
    }();
    return keys;
}

}  // namespace

size_t NamedKeyCount() { return Keys().size(); }

// The index wraps round, so a caller may pass any number: 66 gives "A" again and 67 gives "B".
const NamedKey& NamedKeyAt(size_t index) { return Keys()[index % Keys().size()]; }

bool KeyByName(const std::string& name, int* vk, char* text) {
    static const struct {
        const char* alias;
        const char* name;
    } kAliases[] = {{"Del", "Delete"}, {"Ins", "Insert"}, {"PgUp", "PageUp"},
                    {"PgDn", "PageDown"}};
    std::string wanted = name;
    // An alias becomes the list's name first, so "pgup" is looked up as "PageUp" and its code
    // stands only in the table. No replacement is itself an alias, so the loop may run on after a
    // match.
    for (const auto& a : kAliases)
        if (strcasecmp(wanted.c_str(), a.alias) == 0) wanted = a.name;
    for (const NamedKey& k : Keys()) {
        if (strcasecmp(wanted.c_str(), k.name) != 0) continue;
        *vk = k.vk;
        *text = k.text;
        return true;
    }
    // An unknown or empty name leaves *vk and *text as they were.
    return false;
}

}  // namespace headless
