// The clipboard the edit fields cut, copy and paste through.  Text stays
// in this process; the display's own clipboard is reached once the backend
// offers it.
#include "platform/user/controls/controls.h"

namespace user::detail {

namespace {
std::string& Held() {
    static std::string text;
    return text;
}
}  // namespace

void SetClipboardText(const std::string& text) { Held() = text; }

std::string GetClipboardText() { return Held(); }

}  // namespace user::detail
