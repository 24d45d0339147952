// Shared fixture of the dialog manager's tests: a headless screen, dialog
// templates handed to the platform as the module's, small stand-in
// controls that answer WM_GETDLGCODE as the real kinds do and record what
// the dialog manager asks of them, a dialog procedure that records its
// commands, keys typed as a user types them, and a script that feeds keys
// to a modal loop while it sleeps.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "platform/testing/harness.h"
#include "user_test_support.h"

namespace dlgtest {

// --- stand-in controls ---------------------------------------------------------

struct ControlCall {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};
inline std::vector<ControlCall> g_calls;

// A click as the real button kinds take it: a check box toggles, a radio
// button comes on and the others of its group (up to the next WS_GROUP) go
// off, and the dialog hears BN_CLICKED.
inline void StandInClick(HWND h) {
    DWORD kind = DWORD(GetWindowLong(h, GWL_STYLE)) & 0x0F;
    if (kind == BS_AUTOCHECKBOX) SendMessage(h, BM_SETCHECK, !SendMessage(h, BM_GETCHECK, 0, 0), 0);
    if (kind == BS_AUTORADIOBUTTON) {
        HWND first = h;
        while (!(GetWindowLong(first, GWL_STYLE) & WS_GROUP) && GetWindow(first, GW_HWNDPREV))
            first = GetWindow(first, GW_HWNDPREV);
        for (HWND s = first; s; s = GetWindow(s, GW_HWNDNEXT)) {
            if (s != first && (GetWindowLong(s, GWL_STYLE) & WS_GROUP)) break;
            if (s != h && (DWORD(GetWindowLong(s, GWL_STYLE)) & 0x0F) == BS_AUTORADIOBUTTON &&
                SendMessage(s, BM_GETCHECK, 0, 0))
                SendMessage(s, BM_SETCHECK, BST_UNCHECKED, 0);
        }
        SendMessage(h, BM_SETCHECK, BST_CHECKED, 0);
    }
    if (IsWindow(h))
        SendMessage(GetParent(h), WM_COMMAND, WPARAM(WORD(GetDlgCtrlID(h))),
                    MAKELONG(WORD(uintptr_t(h)), BN_CLICKED));
}

// Button and edit messages share numbers: each stand-in knows its own.
inline LRESULT StandInProc(HWND h, UINT m, WPARAM w, LPARAM l, UINT code) {
    bool button = (code & (DLGC_BUTTON | DLGC_RADIOBUTTON | DLGC_DEFPUSHBUTTON |
                           DLGC_UNDEFPUSHBUTTON)) != 0 ||
                  (code == DLGC_STATIC && (GetWindowLong(h, GWL_STYLE) & 0x0F) == BS_GROUPBOX);
    bool edit = (code & DLGC_HASSETSEL) != 0;
    if (m == WM_GETDLGCODE) return code;
    if (button && (m == BM_SETSTYLE || m == BM_SETCHECK)) g_calls.push_back({h, m, w, l});
    if (edit && m == EM_SETSEL) g_calls.push_back({h, m, w, l});
    if (m == WM_KEYDOWN || m == WM_CHAR) g_calls.push_back({h, m, w, l});
    if (button) {
        switch (m) {
        case BM_SETSTYLE:
            SetWindowLong(h, GWL_STYLE,
                          LONG((DWORD(GetWindowLong(h, GWL_STYLE)) & ~0x0Fu) | (w & 0x0F)));
            return 0;
        case BM_SETCHECK: SetWindowLong(h, 0, LONG(w)); return 0;
        case BM_GETCHECK: return GetWindowLong(h, 0);
        case BM_CLICK: StandInClick(h); return 0;
        default: break;
        }
    }
    if (edit && m == EM_SETSEL) {
        SetWindowLong(h, 0, LONG(l));
        return 0;
    }
    if (m == WM_SETFONT) {
        SetWindowLong(h, 4, LONG(uintptr_t(w)));
        return 0;
    }
    if (m == WM_GETFONT) return LRESULT(uint32_t(GetWindowLong(h, 4)));
    if (m == WM_CHAR && (code & DLGC_WANTCHARS)) {
        char text[256];
        GetWindowText(h, text, sizeof text);
        size_t n = std::strlen(text);
        if (n + 1 < sizeof text) {
            text[n] = char(w);
            text[n + 1] = 0;
            SetWindowText(h, text);
        }
        return 0;
    }
    return DefWindowProc(h, m, w, l);
}

inline UINT ButtonCode(HWND h) {
    switch (GetWindowLong(h, GWL_STYLE) & 0x0F) {
    case BS_PUSHBUTTON: return DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON;
    case BS_DEFPUSHBUTTON: return DLGC_BUTTON | DLGC_DEFPUSHBUTTON;
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON: return DLGC_BUTTON | DLGC_RADIOBUTTON;
    case BS_GROUPBOX: return DLGC_STATIC;
    default: return DLGC_BUTTON;
    }
}

inline LRESULT ButtonProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    return StandInProc(h, m, w, l, ButtonCode(h));
}
inline LRESULT LabelProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    return StandInProc(h, m, w, l, DLGC_STATIC);
}
inline LRESULT EditProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    return StandInProc(h, m, w, l, DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS);
}
inline LRESULT ListProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    return StandInProc(h, m, w, l, DLGC_WANTARROWS | DLGC_WANTCHARS);
}

// --- the dialog procedure ----------------------------------------------------------

struct Command {
    int id;
    int notification;
};
inline std::vector<Command> g_commands;
inline std::vector<UINT> g_dialogMessages;
// Optional per-test handling; without it every message answers FALSE, and
// OK and Cancel end the dialog with their ids.
inline std::function<std::optional<BOOL>(HWND, UINT, WPARAM, LPARAM)> g_dialogHandler;
inline bool g_endOnOkCancel = true;

inline BOOL TestDialogProc(HWND h, UINT m, WPARAM w, LPARAM l) {
    g_dialogMessages.push_back(m);
    if (m == WM_COMMAND) g_commands.push_back({int(w), int(HIWORD(l))});
    if (g_dialogHandler)
        if (std::optional<BOOL> r = g_dialogHandler(h, m, w, l)) return *r;
    if (m == WM_INITDIALOG) return TRUE;
    if (m == WM_COMMAND && g_endOnOkCancel && (w == IDOK || w == IDCANCEL)) {
        EndDialog(h, int(w));
        return TRUE;
    }
    return FALSE;
}

// --- keys as typed -------------------------------------------------------------------

inline void Inject(backend::EventKind kind, int vk, unsigned char text = 0) {
    headless::InjectKey(kind, vk, char(text));
}
inline void Press(int vk, unsigned char text = 0) {
    Inject(backend::EventKind::KeyDown, vk, text);
    Inject(backend::EventKind::KeyUp, vk);
}
inline void PressWith(int modifier, int vk, unsigned char text = 0) {
    Inject(backend::EventKind::KeyDown, modifier);
    Press(vk, text);
    Inject(backend::EventKind::KeyUp, modifier);
}
// A letter key as typed alone: the key and the character it makes.
inline void Type(char letter) {
    int vk = (letter >= 'a' && letter <= 'z') ? letter - 'a' + 'A' : letter;
    Press(vk, static_cast<unsigned char>(letter));
}
// Alt with a letter: the display gives no character, the layer makes it.
inline void AltLetter(char letter) {
    PressWith(VK_MENU, (letter >= 'a' && letter <= 'z') ? letter - 'a' + 'A' : letter);
}

// --- a script for modal loops --------------------------------------------------------------

// Steps run one by one whenever the modal loop would sleep; each may look
// at the dialog and inject the next keys.  When none is left, the clock
// runs on to the next timer; with no timer either, the loop is asked to end.
struct Script {
    std::vector<std::function<void()>> steps;
    size_t next = 0;
};
inline Script g_script;

inline bool ScriptHook(uint64_t deadline, backend::Event* event, void*) {
    if (g_script.next < g_script.steps.size()) {
        g_script.steps[g_script.next++]();
        // The loop wakes up to whatever the step did (keys, posts, a quit).
        *event = backend::Event{};
        event->kind = backend::EventKind::None;
        return true;
    }
    if (deadline != backend::kNoDeadline) headless::AdvanceClockTo(deadline);
    return false;
}

// --- templates ------------------------------------------------------------------------------

inline ModuleResources g_resources = {};
inline std::vector<DialogTemplate> g_templates;

class DialogTest : public usertest::UserTest {
protected:
    static constexpr int kScreenWidth = 640;
    static constexpr int kScreenHeight = 480;

    void SetUp() override {
        headless::Install(kScreenWidth, kScreenHeight);
        usertest::g_log.clear();
        usertest::g_handler = nullptr;
        Register("rec", 0, nullptr, nullptr);
        RegisterStandIn("tbutton", ButtonProc);
        RegisterStandIn("tlabel", LabelProc);
        RegisterStandIn("tedit", EditProc);
        RegisterStandIn("tlist", ListProc);
        g_calls.clear();
        g_commands.clear();
        g_dialogMessages.clear();
        g_dialogHandler = nullptr;
        g_endOnOkCancel = true;
        g_script = Script{};
        headless::SetWaitHook(ScriptHook, nullptr);
        before_ = GetGdiLiveCounts();
    }
    void TearDown() override {
        headless::SetWaitHook(nullptr, nullptr);
        std::vector<HWND> tops;
        for (HWND w = GetWindow(GetDesktopWindow(), GW_CHILD); w; w = GetWindow(w, GW_HWNDNEXT))
            tops.push_back(w);
        for (HWND w : tops)
            if (IsWindow(w)) DestroyWindow(w);
        EXPECT_EQ(GetUserLiveCounts().windows, 0);
        GdiLiveCounts after = GetGdiLiveCounts();
        EXPECT_EQ(after.fonts, before_.fonts) << "a dialog font was left alive";
        EXPECT_EQ(after.brushes, before_.brushes);
        EXPECT_EQ(after.deviceContexts, before_.deviceContexts);
        SetModuleResources(nullptr);
        g_dialogHandler = nullptr;
        usertest::UserTest::TearDown();
    }

    static void RegisterStandIn(const char* name, WNDPROC proc) {
        WNDCLASS wc = {};
        wc.lpfnWndProc = proc;
        wc.cbWndExtra = 8;
        wc.lpszClassName = name;
        ASSERT_NE(RegisterClass(&wc), 0);
    }

    // Hands the templates to the platform as the module's own.
    static void UseTemplates(std::vector<DialogTemplate> templates) {
        g_templates = std::move(templates);
        g_resources = {};
        g_resources.dialogs = g_templates.data();
        g_resources.dialogCount = g_templates.size();
        SetModuleResources(&g_resources);
    }

    // Delivers what is queued to a modeless dialog as its owner's loop would.
    static void PumpDialog(HWND dialog) {
        MSG msg;
        while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) break;
            if (!IsDialogMessage(dialog, &msg)) {
                TranslateMessage(&msg);
                DispatchMessage(&msg);
            }
        }
    }

    static int FocusId() {
        HWND f = GetFocus();
        return f ? GetDlgCtrlID(f) : 0;
    }
    static int CountCalls(HWND h, UINT message) {
        int n = 0;
        for (const ControlCall& c : g_calls)
            if (c.hwnd == h && c.message == message) ++n;
        return n;
    }
    static DWORD ButtonKind(HWND dialog, int id) {
        return DWORD(GetWindowLong(GetDlgItem(dialog, id), GWL_STYLE)) & 0x0F;
    }

    GdiLiveCounts before_{};
};

}  // namespace dlgtest
