// The clipboard the edit fields cut, copy and paste through: the display's
// own, through the backend, so that text goes to and comes from other
// programs.  Where the backend has no clipboard, or could not take the
// text, it stays in this process.
#include <algorithm>

#include "platform/user/controls/controls.h"
#include "platform/user/user_state.h"

namespace user::detail {

namespace {
struct Held {
    std::string text;
    bool held = false;       // text was copied in this process
    bool onDisplay = false;  // the display took the last text copied
};
Held& HeldText() {
    static Held held;
    return held;
}
}  // namespace

void SetClipboardText(const std::string& text) {
    Held& h = HeldText();
    h.text = text;
    h.held = true;
    const backend::Backend* b = Layer().backend;
    h.onDisplay = b && b->set_clipboard && b->set_clipboard(text.c_str());
}

std::optional<std::string> GetClipboardText() {
    Held& h = HeldText();
    const backend::Backend* b = Layer().backend;
    if (b && b->get_clipboard) {
        int n = b->get_clipboard(nullptr, 0);
        if (n >= 0) {
            std::string text(size_t(n) + 1, '\0');
            int got = b->get_clipboard(text.data(), text.size());
            // Gone between the two questions: nothing was delivered.
            if (got < 0) return std::nullopt;
            text.resize(size_t(std::min(got, n)));
            return text;
        }
        // No text there: another program put something else on it since.
        if (h.onDisplay) return std::nullopt;
    }
    if (!h.held) return std::nullopt;
    return h.text;
}

}  // namespace user::detail
