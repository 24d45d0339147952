// The class registry: RegisterClass, UnregisterClass and the look-up by
// name (without regard to case) that creation uses.
#include <algorithm>
#include <cstring>

#include "platform/gdi/gdi_seam.h"
#include "platform/user/user_seam.h"
#include "platform/user/user_state.h"

namespace user::detail {

// Keeps the window classes as a list of owned records in the layer's state, searched from the
// front with a case-blind comparison. Registration and removal both go through this look-up, so
// "Edit" and "EDIT" are one class: the second registration is refused, and either spelling removes
// it.
Class* FindClass(const char* name) {
    if (!name) return nullptr;
    for (auto& c : Layer().classes)
        if (lstrcmpi(c->name.c_str(), name) == 0) return c.get();
    return nullptr;
}

}  // namespace user::detail

using namespace user::detail;

// ===========================================================================
// Classes
// ===========================================================================

ATOM RegisterClass(const WNDCLASS* wc) {
    State& s = Layer();
    if (!wc || !wc->lpfnWndProc || !wc->lpszClassName || !*wc->lpszClassName) return 0;
    if (FindClass(wc->lpszClassName)) return 0;
    if (wc->cbWndExtra < 0 || wc->cbWndExtra > 4096 || wc->cbClsExtra < 0) return 0;
    auto c = std::make_unique<Class>();
    c->name = wc->lpszClassName;
    c->style = wc->style;
    c->proc = wc->lpfnWndProc;
    c->instance = wc->hInstance;
    c->icon = wc->hIcon;
    c->cursor = wc->hCursor;
    c->background = wc->hbrBackground;
    c->classExtra = wc->cbClsExtra;
    c->windowExtra = wc->cbWndExtra;
    c->atom = s.nextAtom++;
    // 0 is the failure result, so a counter that has wrapped to 0 starts again at 0xC000.
    if (s.nextAtom == 0) s.nextAtom = 0xC000;
    ATOM atom = c->atom;
    s.classes.push_back(std::move(c));
    return atom;
}

BOOL UnregisterClass(const char* className, HINSTANCE) {
    State& s = Layer();
    Class* c = FindClass(className);
    // Window records hold a plain pointer to their class, so it must outlive them; CreateWindowEx
    // and FreeWindow keep this count.
    if (!c || c->windows > 0 || c->system) return FALSE;
    std::erase_if(s.classes, [&](const std::unique_ptr<Class>& p) { return p.get() == c; });
    return TRUE;
}
