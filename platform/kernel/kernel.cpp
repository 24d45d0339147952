// Kernel services: the module's string resources and icons (looked up in
// the tables platform/common keeps), procedure instances and the calendar
// time.  Start-up and the instance lock are in startup.cpp; the
// Windows-1252 string helpers in platform/common/text.cpp.
#include <cstring>
#include <ctime>

#include "platform/backend/backend.h"
#include "platform/common/module.h"
#include "platform/platform.h"

int LoadString(HINSTANCE, UINT id, char* buffer, int size) {
    if (!buffer || size <= 0) return 0;
    buffer[0] = 0;
    const StringResource* s = platform::FindStringResource(id);
    if (!s) return 0;
    size_t n = std::strlen(s->text);
    if (n > size_t(size - 1)) n = size_t(size - 1);
    std::memcpy(buffer, s->text, n);
    buffer[n] = 0;
    return int(n);
}

// The module's icons come with an instance handle, the system's without.
HICON LoadIcon(HINSTANCE instance, const char* name) {
    uintptr_t id = reinterpret_cast<uintptr_t>(name);
    if (id > 0xFFFF) return nullptr;  // icons are known by number only
    bool system = id >= 32512;
    if (system == (instance != nullptr)) return nullptr;
    return platform::IconHandle(UINT(id));
}

FARPROC MakeProcInstance(FARPROC proc, HINSTANCE) { return proc; }
void FreeProcInstance(FARPROC) {}
FARPROC GetProcAddress(HINSTANCE, const char*) { return nullptr; }

int64_t GetCalendarTime() {
    const backend::Backend* b = backend::Current();
    if (b && b->calendar_time) return b->calendar_time();
    return int64_t(std::time(nullptr));
}
