// The default saver procedure: ends the saver on a key, a button, or a
// mouse movement of more than 3 pixels from where the cursor was first
// seen; hides the cursor; keeps the window from being deactivated or closed
// by other means; ends the message loop when the window is destroyed.
#include <cstdlib>
#include <cstring>

#include "saverbase/password.h"
#include "saverbase/saver_base.h"

HINSTANCE InstanceHandle;
HWND SaverWindow;
UINT HelpMessage;
MouseOriginPoint MouseOrigin;
int16_t MouseOriginSet;
int16_t Closing;

static LRESULT MovementTest(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    POINT at;
    GetCursorPos(&at);
    if (!MouseOriginSet) {
        MouseOrigin.x = at.x;
        MouseOrigin.y = at.y;
        MouseOriginSet = 1;
        return DefWindowProc(window, message, wParam, lParam);
    }
    int16_t dx = (int16_t)abs(at.x - MouseOrigin.x);
    int16_t dy = (int16_t)abs(at.y - MouseOrigin.y);
    if (dx + dy <= 3) return DefWindowProc(window, message, wParam, lParam);
    return RequestClose(window, message, wParam, lParam);
}

LRESULT RequestClose(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (Closing) return 0;
    // While another program holds the keyboard or the pointer, a password
    // typed into the dialog would go to that program: the request is
    // dropped as one made while the password is asked for, the origin kept,
    // so that the first input once the saver holds both asks at once.
    if (!PasswordReachesSaver()) return 0;
    Closing = 1;
    if (AskPassword(SaverWindow)) {
        PostMessage(window, WM_CLOSE, 0, 0);
        return DefWindowProc(window, message, wParam, lParam);
    }
    Closing = 0;
    SetFocus(window);
    if (message == WM_MOUSEMOVE) MouseOriginSet = 0;
    return DefWindowProc(window, message, wParam, lParam);
}

void NudgeCursor() {
    POINT at, moved;
    GetCursorPos(&at);
    SetCursorPos(at.x + 1, at.y + 1);
    GetCursorPos(&moved);
    int finalX = at.x + 1;
    if (moved.x != at.x + 1 && moved.y != at.y + 1) finalX = at.x - 1;
    SetCursorPos(finalX, at.y - 1);
}

LRESULT DefaultSaverProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CREATE:
        // A protected saver holds the keyboard and the pointer, so that the
        // password typed reaches its dialog and no other window.
        if (SaverIsProtected()) SystemParametersInfo(SPI_SCREENSAVERRUNNING, TRUE, nullptr, 0);
        break;
    case WM_DESTROY:
        SystemParametersInfo(SPI_SCREENSAVERRUNNING, FALSE, nullptr, 0);
        PostQuitMessage(0);
        break;
    case WM_ACTIVATE:
    case WM_ACTIVATEAPP:
        if (LOWORD(wParam) == 0) return MovementTest(window, message, wParam, lParam);
        break;
    case WM_SETCURSOR:
        SetCursor(0);
        break;
    case WM_NCACTIVATE:
        if (wParam == 0 && !Closing) return 0;
        break;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        return RequestClose(window, message, wParam, lParam);
    case WM_SYSCOMMAND:
        if (wParam == SC_SCREENSAVE || wParam == SC_CLOSE) return 0;
        break;
    case WM_MOUSEMOVE:
        return MovementTest(window, message, wParam, lParam);
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
        NudgeCursor();
        return RequestClose(window, message, wParam, lParam);
    }
    return DefWindowProc(window, message, wParam, lParam);
}

void ResetSaverBaseForTests() {
    memset(&MouseOrigin, 0, sizeof MouseOrigin);
    MouseOriginSet = 0;
    Closing = 0;
    SaverWindow = 0;
    ResetPasswordForTests();
}
