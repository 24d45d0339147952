// The keyboard: a backend's key event carries the key and the character
// it types, and both messages are made from it here: the key message
// (WM_KEYDOWN, WM_KEYUP; with Alt WM_SYSKEYDOWN, WM_SYSKEYUP) for the
// window that gets keys, queued with its character message (WM_CHAR; with
// Alt WM_SYSCHAR), which TranslateMessage posts once the application has
// taken the key.  Text that comes with no key (an input method's) becomes
// a character message of its own.  The layer keeps which keys are down.
#include "platform/user/user_seam.h"
#include "platform/user/user_state.h"

namespace user::detail {

// Keys go to the focus window, or to the active window when nothing has
// the focus; a disabled window gets nothing.
static HWND KeyTarget() {
    State& s = Layer();
    Window* w = Find(s.focus ? s.focus : s.active);
    if (!w || !IsEnabledChain(w)) return nullptr;
    return w->self;
}

// The character message of a key press (its key message's wParam and
// lParam) and its character: what the display says the key typed, or, as
// Windows gives them where displays type nothing, the control characters
// of Return, Backspace, Tab and Escape and, with Alt, a letter's or a
// digit's own (a mnemonic needs it).  0 when the key types nothing.
static UINT CharacterOf(WPARAM vk, LPARAM lParam, char typed, bool shift, char* ch) {
    bool alt = (lParam & (LPARAM(1) << 29)) != 0;
    UINT message = alt ? WM_SYSCHAR : WM_CHAR;
    *ch = typed;
    if (typed) return message;
    switch (vk) {
    case VK_RETURN: *ch = '\r'; return message;
    case VK_BACK: *ch = 8; return message;
    case VK_TAB: *ch = 9; return message;
    case VK_ESCAPE: *ch = 27; return message;
    default:
        // Displays give no text for Alt+letter; the mnemonic still needs
        // its character.
        if (alt && ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9'))) {
            *ch = char(vk);
            if (*ch >= 'A' && *ch <= 'Z' && !shift) *ch = char(*ch - 'A' + 'a');
            return message;
        }
    }
    return 0;
}

void OnKey(const backend::Event& e, bool down) {
    State& s = Layer();
    if (e.vk <= 0 || e.vk > 255) return;
    bool repeat = down && (e.repeat || s.keyDown[e.vk]);
    s.keyDown[e.vk] = down;
    HWND target = KeyTarget();
    if (!target) return;
    bool alt = s.keyDown[VK_MENU];
    bool sys = alt || e.vk == VK_MENU;
    UINT message = down ? (sys ? WM_SYSKEYDOWN : WM_KEYDOWN) : (sys ? WM_SYSKEYUP : WM_KEYUP);
    uint32_t lParam = 1;
    if (alt) lParam |= 1u << 29;
    if (repeat || !down) lParam |= 1u << 30;  // the key was down before
    if (!down) lParam |= 1u << 31;
    QueuedInput q;
    q.msg = MakeMsg(target, message, WPARAM(e.vk), LPARAM(int32_t(lParam)));
    if (down)
        q.charMessage = CharacterOf(q.msg.wParam, q.msg.lParam, e.text, s.keyDown[VK_SHIFT], &q.ch);
    s.input.push_back(q);
}

void OnText(const backend::Event& e) {
    // Text that follows no key (an input method's) still reaches the window.
    HWND target = KeyTarget();
    if (!target || !e.text) return;
    bool alt = Layer().keyDown[VK_MENU];
    QueuedInput q;
    q.msg = MakeMsg(target, alt ? WM_SYSCHAR : WM_CHAR, WPARAM(uint8_t(e.text)),
                    LPARAM(alt ? (1 | (1 << 29)) : 1));
    Layer().input.push_back(q);
}

}  // namespace user::detail

using namespace user::detail;

namespace user {
bool IsKeyDown(int vk) { return vk > 0 && vk < 256 && Layer().keyDown[vk]; }
}  // namespace user

BOOL TranslateMessage(const MSG* msg) {
    State& s = Layer();
    if (!msg) return FALSE;
    if (msg->message == WM_KEYUP || msg->message == WM_SYSKEYUP) return TRUE;
    if (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN) return FALSE;
    // The key message last taken off the queue brings its character; one
    // the application made itself gets the character of its key alone.
    const MSG& last = s.lastKey.msg;
    bool same = last.hwnd == msg->hwnd && last.message == msg->message &&
                last.wParam == msg->wParam && last.lParam == msg->lParam &&
                last.time == msg->time;
    char ch = s.lastKey.ch;
    UINT message = s.lastKey.charMessage;
    if (!same) message = CharacterOf(msg->wParam, msg->lParam, 0, s.keyDown[VK_SHIFT], &ch);
    if (message) PostMessage(msg->hwnd, message, WPARAM(uint8_t(ch)), msg->lParam);
    return TRUE;
}
