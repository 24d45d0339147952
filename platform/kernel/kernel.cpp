// Kernel services: the module's string resources, icons, procedure
// instances, Windows-1252 string helpers and the calendar time.  Start-up
// and the instance lock are in startup.cpp.
#include <cstring>
#include <ctime>

#include "platform/backend/backend.h"
#include "platform/common/handle_table.h"
#include "platform/platform.h"

namespace {

const ModuleResources* resources = nullptr;

// Upper case by the Windows-1252 rules: ASCII letters, the accented
// letters of 0xE0-0xFE (0xF7 is the division sign), and the four letters
// whose capitals sit elsewhere in the code page.
unsigned char Upper(unsigned char c) {
    if (c >= 'a' && c <= 'z') return static_cast<unsigned char>(c - 32);
    if (c >= 0xE0 && c <= 0xFE && c != 0xF7) return static_cast<unsigned char>(c - 32);
    switch (c) {
    case 0x9A: return 0x8A;  // s caron
    case 0x9C: return 0x8C;  // oe
    case 0x9E: return 0x8E;  // z caron
    case 0xFF: return 0x9F;  // y diaeresis
    default: return c;
    }
}

// The icons this platform knows: the module's own (resource 100) and the
// system's.  Their pictures are drawn by whoever shows them.
constexpr uintptr_t kIcons[] = {100, 32512, 32513, 32514, 32515, 32516};

}  // namespace

void SetModuleResources(const ModuleResources* r) { resources = r; }

int LoadString(HINSTANCE, UINT id, char* buffer, int size) {
    if (!buffer || size <= 0) return 0;
    buffer[0] = 0;
    if (!resources || !resources->strings) return 0;
    for (size_t i = 0; i < resources->stringCount; ++i) {
        const StringResource& s = resources->strings[i];
        if (s.id != id || !s.text) continue;
        size_t n = std::strlen(s.text);
        if (n > size_t(size - 1)) n = size_t(size - 1);
        std::memcpy(buffer, s.text, n);
        buffer[n] = 0;
        return int(n);
    }
    return 0;
}

HICON LoadIcon(HINSTANCE instance, const char* name) {
    uintptr_t id = reinterpret_cast<uintptr_t>(name);
    if (id > 0xFFFF) return nullptr;  // icons are known by number only
    bool system = id >= 32512;
    if (system == (instance != nullptr)) return nullptr;
    for (size_t i = 0; i < sizeof kIcons / sizeof kIcons[0]; ++i)
        if (kIcons[i] == id)
            return platform::ToHandle<HICON>((uintptr_t(platform::kTagIcon) << 24) | (i + 1));
    return nullptr;
}

FARPROC MakeProcInstance(FARPROC proc, HINSTANCE) { return proc; }
void FreeProcInstance(FARPROC) {}
FARPROC GetProcAddress(HINSTANCE, const char*) { return nullptr; }

int lstrcmpi(const char* a, const char* b) {
    const unsigned char* p = reinterpret_cast<const unsigned char*>(a ? a : "");
    const unsigned char* q = reinterpret_cast<const unsigned char*>(b ? b : "");
    for (;; ++p, ++q) {
        int d = int(Upper(*p)) - int(Upper(*q));
        if (d != 0) return d < 0 ? -1 : 1;
        if (!*p) return 0;
    }
}

int lstrlen(const char* text) { return text ? int(std::strlen(text)) : 0; }

char* AnsiUpper(char* text) {
    uintptr_t v = reinterpret_cast<uintptr_t>(text);
    // A value below 0x10000 is one character passed in place of a string.
    if (v < 0x10000) return reinterpret_cast<char*>(uintptr_t(Upper((unsigned char)(v & 0xFF))));
    for (unsigned char* p = reinterpret_cast<unsigned char*>(text); *p; ++p) *p = Upper(*p);
    return text;
}

int64_t GetCalendarTime() {
    const backend::Backend* b = backend::Current();
    if (b && b->calendar_time) return b->calendar_time();
    return int64_t(std::time(nullptr));
}
