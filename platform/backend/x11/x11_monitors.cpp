// Every monitor under the saver.  See x11_monitors.h.
#include "platform/backend/x11/x11_monitors.h"

namespace x11monitors {

void SetCopies(bool) {}
Bounds Primary(Display* display) {
    Bounds b;
    b.width = DisplayWidth(display, DefaultScreen(display));
    b.height = DisplayHeight(display, DefaultScreen(display));
    return b;
}
void NoteDesktop(Display*, const uint32_t*, int, int, int) {}
void Cover(Display*, Cursor) {}
void Uncover(Display*) {}
void SetCursor(Display*, Cursor) {}
void Present(Display*, const uint32_t*, int, const backend::Rect*, int) {}
bool ToPrimary(Window, int*, int*) { return false; }
bool HandleExpose(Display*, const XExposeEvent&) { return false; }

}  // namespace x11monitors
