// The desktop window: it stands for the screen.
#include <algorithm>
#include <cstring>

#include "platform/gdi/gdi_seam.h"
#include "platform/user/user_seam.h"
#include "platform/user/user_state.h"

namespace user::detail {

using platform::ToHandle;

// The desktop window stands for the screen: it covers it, draws on the
// desktop picture and is never destroyed by the application.
void MakeDesktopWindow() {
    State& s = Layer();
    static Class desktopClass = [] {
        Class c;
        c.name = "#desktop";
        c.proc = DefWindowProc;
        return c;
    }();
    auto record = std::make_unique<Window>();
    record->cls = &desktopClass;
    record->proc = DefWindowProc;
    record->style = WS_VISIBLE | WS_POPUP;
    record->rect = {0, 0, s.width, s.height};
    record->client = record->rect;
    record->desktop = true;
    uintptr_t value = s.windows.Add(std::move(record));
    s.desktopWindow = ToHandle<HWND>(value);
    Find(s.desktopWindow)->self = s.desktopWindow;
    BySlot()[value & 0xFFFF] = s.desktopWindow;
}

}  // namespace user::detail