// The keys a script names, for the headless driver and the fuzzers that
// drive the program as it does: every key of the keyboard the program
// acts on, by name, with the virtual-key code it sends and the character
// it types (0: none).
#pragma once

#include <cstddef>
#include <string>

namespace headless {

struct NamedKey {
    const char* name;  // as a script writes it; compared without regard to case
    int vk;
    char text;  // typed without Ctrl or Alt; a letter types its small form
};

// Every key a script may name: the letters, the digits, F1 to F12, and the
// keys with names (Enter, Home, Page Up written as "PageUp", ...), one entry
// each; the other names a key is known by are not in the list.
size_t NamedKeyCount();
const NamedKey& NamedKeyAt(size_t index);

// The key named (one of the list's names, or another name for one: "Del",
// "Ins", "PgUp", "PgDn"); false when there is no such key.
bool KeyByName(const std::string& name, int* vk, char* text);

}  // namespace headless
