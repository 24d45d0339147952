// Frames and surfaces: the window and client rectangles of each frame
// style, the caption's active and inactive colours, a modal frame's face,
// events named by surface reaching the right window, the desktop's close
// button and Alt+F4 against a greyed Close, the system menu by keyboard and
// mouse, activation following the focus between surfaces, and what each
// top-level window is shown in.
#include <cstdlib>
#include <string>

#include "platform/user/user_state.h"
#include "tests/user/user_test_support.h"

namespace usertest {
namespace {

using backend::EventKind;

constexpr DWORD kDialog = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
constexpr uint32_t kActiveCaption = 0x000080;
constexpr uint32_t kInactiveCaption = 0x808080;
constexpr uint32_t kFace = 0xC0C0C0;
constexpr uint32_t kWhite = 0xFFFFFF;

class FramesTest : public UserTest {
protected:
    static constexpr int kScreenWidth = 320;
    static constexpr int kScreenHeight = 240;

    void SetUp() override {
        UserTest::SetUp();
        headless::Install(kScreenWidth, kScreenHeight);
        Register("rec", 0, nullptr, nullptr);
        Register("face", 0, nullptr, HBRUSH(GetStockObject(LTGRAY_BRUSH)));
    }
    static HWND Framed(int x, int y, int w, int h, DWORD style = kDialog, HWND owner = nullptr,
                       const char* text = "Kelvora", DWORD ex = 0) {
        return CreateWindowEx(ex, "face", text, style | WS_VISIBLE, x, y, w, h, owner, nullptr,
                              nullptr, nullptr);
    }
    static headless::SurfaceInfo InfoOf(HWND window) {
        for (const headless::SurfaceInfo& i : headless::Surfaces())
            if (i.id == user::SurfaceOf(window)) return i;
        return headless::SurfaceInfo{};
    }
    static void Event(EventKind kind, backend::SurfaceId surface, int x = 0, int y = 0) {
        backend::Event e;
        e.kind = kind;
        e.surface = surface;
        e.x = x;
        e.y = y;
        headless::InjectEvent(e);
    }
    static void AltKey(int vk) {
        Key(EventKind::KeyDown, VK_MENU);
        Key(EventKind::KeyDown, vk);
        Key(EventKind::KeyUp, vk);
        Key(EventKind::KeyUp, VK_MENU);
    }
    static void Tap(int vk, char text = 0) {
        Key(EventKind::KeyDown, vk, text);
        Key(EventKind::KeyUp, vk);
    }
    static int ScreenX(HWND w) {
        RECT r;
        GetWindowRect(w, &r);
        return r.left;
    }
    static int ScreenY(HWND w) {
        RECT r;
        GetWindowRect(w, &r);
        return r.top;
    }
    static int SysCommands(HWND w, WPARAM command) {
        int n = 0;
        for (const Logged& l : g_log)
            if (l.hwnd == w && l.message == WM_SYSCOMMAND && (l.wParam & 0xFFF0) == command) ++n;
        return n;
    }
};

TEST_F(FramesTest, EachFrameStyleHasItsClientArea) {
    const int caption = GetSystemMetrics(SM_CYCAPTION);
    const int border = GetSystemMetrics(SM_CXBORDER);
    const int dlg = GetSystemMetrics(SM_CXDLGFRAME);
    EXPECT_EQ(caption, 20);
    EXPECT_EQ(border, 1);
    EXPECT_EQ(dlg, 4);
    struct Case {
        const char* name;
        DWORD style, ex;
        int left, top, right, bottom;  // the frame's width on each side
    };
    const Case cases[] = {
        {"bare popup", WS_POPUP, 0, 0, 0, 0, 0},
        {"border", WS_POPUP | WS_BORDER, 0, border, border, border, border},
        {"caption", WS_POPUP | WS_CAPTION, 0, border, border + caption, border, border},
        {"modal dialog", kDialog, 0, dlg, dlg + caption, dlg, dlg},
        {"modal frame by extended style", WS_POPUP | WS_CAPTION, WS_EX_DLGMODALFRAME, dlg,
         dlg + caption, dlg, dlg},
        {"dialog frame without caption", WS_POPUP | WS_DLGFRAME, 0, dlg, dlg, dlg, dlg},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        g_log.clear();
        HWND w = CreateWindowEx(c.ex, "rec", "", c.style | WS_VISIBLE, 40, 30, 100, 80, nullptr,
                                nullptr, nullptr, nullptr);
        RECT window, client;
        GetWindowRect(w, &window);
        GetClientRect(w, &client);
        EXPECT_EQ(window.left, 40);
        EXPECT_EQ(window.top, 30);
        EXPECT_EQ(window.right, 140);
        EXPECT_EQ(window.bottom, 110);
        EXPECT_EQ(client.right, 100 - c.left - c.right);
        EXPECT_EQ(client.bottom, 80 - c.top - c.bottom);
        POINT origin = {0, 0};
        ClientToScreen(w, &origin);
        EXPECT_EQ(origin.x, 40 + c.left);
        EXPECT_EQ(origin.y, 30 + c.top);
        // The frame grows a client rectangle to the window rectangle.
        RECT r = {0, 0, client.right, client.bottom};
        AdjustWindowRectEx(&r, c.style, FALSE, c.ex);
        EXPECT_EQ(r.right - r.left, 100);
        EXPECT_EQ(r.bottom - r.top, 80);
        // A child is positioned in the client area and sized as asked.
        HWND child = Child(w, 2, 3, 10, 10);
        POINT inChild = {0, 0};
        ClientToScreen(child, &inChild);
        EXPECT_EQ(inChild.x, origin.x + 2);
        EXPECT_EQ(inChild.y, origin.y + 3);
        RECT childClient;
        GetClientRect(child, &childClient);
        EXPECT_EQ(childClient.right, 10);
        // A new size reaches the procedure as the client area's.
        g_log.clear();
        MoveWindow(w, 50, 40, 120, 90, TRUE);
        std::vector<Logged> sizes = Take(WM_SIZE);
        ASSERT_EQ(sizes.size(), 1u);
        EXPECT_EQ(LOWORD(sizes[0].lParam), 120 - c.left - c.right);
        EXPECT_EQ(HIWORD(sizes[0].lParam), 90 - c.top - c.bottom);
        std::vector<Logged> moves = Take(WM_MOVE);
        ASSERT_EQ(moves.size(), 1u);
        EXPECT_EQ(LOWORD(moves[0].lParam), 50 + c.left);
        EXPECT_EQ(HIWORD(moves[0].lParam), 40 + c.top);
        DestroyWindow(w);
    }
}

TEST_F(FramesTest, TheCaptionShowsWhetherItsWindowIsActive) {
    HWND first = Framed(10, 10, 120, 60);
    HWND second = Framed(150, 10, 120, 60);
    Pump();
    // The caption bar's colour, just right of the system-menu box, and
    // whether any pixel of the caption text shows in its text colour.
    auto caption = [](HWND w) { return headless::ScreenPixel(ScreenX(w) + 30, ScreenY(w) + 6); };
    auto hasText = [](HWND w, uint32_t colour) {
        for (int y = 4; y < 4 + 19; ++y)
            for (int x = 4 + 19; x < 116; ++x)
                if (headless::ScreenPixel(ScreenX(w) + x, ScreenY(w) + y) == colour) return true;
        return false;
    };
    EXPECT_EQ(GetActiveWindow(), second);
    EXPECT_EQ(caption(second), kActiveCaption);
    EXPECT_EQ(caption(first), kInactiveCaption);
    EXPECT_TRUE(hasText(second, kWhite));
    EXPECT_TRUE(hasText(first, kFace));
    // A picture to look at.
    std::string dir = KELVORA_BINARY_DIR "/test-output";
    ASSERT_EQ(std::system(("mkdir -p '" + dir + "'").c_str()), 0);
    ASSERT_TRUE(headless::WriteScreenPng((dir + "/frames.png").c_str()));
    SetActiveWindow(first);
    Pump();
    EXPECT_EQ(caption(first), kActiveCaption);
    EXPECT_EQ(caption(second), kInactiveCaption);
    // The application losing the focus leaves no caption active.
    Simple(EventKind::FocusLost);
    Pump();
    EXPECT_EQ(caption(first), kInactiveCaption);
}

TEST_F(FramesTest, AModalFrameIsALightGreyFaceWithARaisedEdge) {
    HWND w = Framed(20, 20, 100, 60);
    Pump();
    struct Case {
        int x, y;
        uint32_t colour;
    };
    const Case cases[] = {
        {0, 0, kFace},  {1, 1, kWhite},     {2, 2, kFace},     {3, 3, kFace},
        {99, 30, 0},    {98, 30, 0x808080}, {97, 30, kFace},   {50, 59, 0},
        {50, 58, 0x808080},
        {10, 10, kFace},  // the system-menu box
        {10, 23, 0},      // the caption's bottom line
    };
    for (const Case& c : cases)
        EXPECT_EQ(headless::ScreenPixel(20 + c.x, 20 + c.y), c.colour) << c.x << "," << c.y;
    DestroyWindow(w);
}

TEST_F(FramesTest, EveryTopLevelWindowIsShownInItsPlace) {
    HWND screen = Popup(0, 0, kScreenWidth, kScreenHeight, WS_VISIBLE, "rec", nullptr,
                        WS_EX_TOPMOST);
    HWND password = Framed(40, 40, 100, 60, kDialog, screen, "Password");
    HWND dialog = Framed(10, 10, 100, 60, kDialog, nullptr, "Setup");
    HWND owned = Framed(30, 30, 100, 60, kDialog, dialog, "Options");
    HWND list = Popup(50, 50, 20, 30, WS_VISIBLE | WS_BORDER, "rec", owned);
    Pump();
    std::vector<headless::SurfaceInfo> all = headless::Surfaces();
    ASSERT_EQ(all.size(), 4u);
    EXPECT_EQ(user::SurfaceOf(password), user::SurfaceOf(screen));
    EXPECT_EQ(InfoOf(screen).kind, backend::SurfaceKind::FullScreen);
    headless::SurfaceInfo d = InfoOf(dialog), o = InfoOf(owned), l = InfoOf(list);
    EXPECT_EQ(d.kind, backend::SurfaceKind::Window);
    EXPECT_EQ(d.title, "Setup");
    EXPECT_EQ(d.transientFor, 0);
    EXPECT_EQ(o.transientFor, d.id);
    EXPECT_TRUE(o.modal);
    EXPECT_EQ(l.kind, backend::SurfaceKind::Popup);
    EXPECT_EQ(l.transientFor, o.id);
    // The headless screen has no frames of its own: the surface is the
    // whole window.
    EXPECT_EQ(d.x, 10);
    EXPECT_EQ(d.width, 100);
    EXPECT_EQ(d.height, 60);
    // A caption is the surface's title.
    SetWindowText(dialog, "Kelvora Setup");
    EXPECT_EQ(InfoOf(dialog).title, "Kelvora Setup");
    DestroyWindow(dialog);
    EXPECT_EQ(headless::Surfaces().size(), 1u);
    DestroyWindow(screen);
    EXPECT_TRUE(headless::Surfaces().empty());
}

TEST_F(FramesTest, EventsOfASurfaceReachItsWindowAtScreenPlaces) {
    HWND left = Framed(10, 10, 100, 80, kDialog, nullptr, "Left", 0);
    HWND right = Framed(160, 20, 100, 80, kDialog, nullptr, "Right", 0);
    HWND button = Child(right, 5, 6, 30, 20);
    Pump();
    g_log.clear();
    // (4 + 5 + 2, 24 + 6 + 3) on the right one's surface: 2, 3 in its child.
    Event(EventKind::MouseMove, user::SurfaceOf(right), 11, 33);
    Event(EventKind::ButtonDown, user::SurfaceOf(right), 11, 33);
    Event(EventKind::ButtonUp, user::SurfaceOf(right), 11, 33);
    Pump();
    std::vector<Logged> downs = Take(WM_LBUTTONDOWN);
    ASSERT_EQ(downs.size(), 1u);
    EXPECT_EQ(downs[0].hwnd, button);
    EXPECT_EQ(downs[0].lParam, MAKELPARAM(2, 3));
    POINT at;
    GetCursorPos(&at);
    EXPECT_EQ(at.x, 171);
    EXPECT_EQ(at.y, 53);
    EXPECT_TRUE(Take(WM_LBUTTONDOWN).size() == 1 && MessagesOf(left, {WM_LBUTTONDOWN}).empty());

    // The desktop moving a surface moves its window, without moving the
    // surface again.
    g_log.clear();
    Event(EventKind::Moved, user::SurfaceOf(left), 30, 40);
    Pump();
    RECT r;
    GetWindowRect(left, &r);
    EXPECT_EQ(r.left, 30);
    EXPECT_EQ(r.top, 40);
    std::vector<Logged> moves = Take(WM_MOVE);
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(moves[0].lParam, MAKELPARAM(34, 64));
    EXPECT_EQ(InfoOf(left).x, 10);
}

TEST_F(FramesTest, ACloseRequestOrAltF4ClosesUnlessCloseIsGreyed) {
    struct Case {
        const char* name;
        bool altF4;
        bool greyed;
    };
    const Case cases[] = {
        {"close button", false, false},
        {"close button, Close greyed", false, true},
        {"Alt+F4", true, false},
        {"Alt+F4, Close greyed", true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HWND w = Framed(20, 20, 100, 60);
        HWND child = Child(w, 0, 0, 10, 10);
        SetFocus(child);
        HMENU menu = GetSystemMenu(w, FALSE);
        ASSERT_NE(menu, nullptr);
        EXPECT_EQ(GetMenuState(menu, SC_CLOSE, MF_BYCOMMAND), UINT(MF_ENABLED));
        if (c.greyed) {
            EXPECT_EQ(EnableMenuItem(menu, SC_CLOSE, MF_BYCOMMAND | MF_GRAYED), MF_ENABLED);
            EXPECT_EQ(GetMenuState(menu, SC_CLOSE, MF_BYCOMMAND), UINT(MF_GRAYED));
        }
        Pump();
        g_log.clear();
        if (c.altF4)
            AltKey(VK_F4);
        else
            Event(EventKind::CloseRequest, user::SurfaceOf(w));
        Pump();
        EXPECT_EQ(IsWindow(w), c.greyed);
        EXPECT_EQ(MessagesOf(w, {WM_CLOSE}).size(), c.greyed ? 0u : 1u);
        EXPECT_EQ(IsWindow(child), IsWindow(w));  // Alt+F4 closes the window, not its child
        if (IsWindow(w)) DestroyWindow(w);
    }
    EXPECT_EQ(EnableMenuItem(nullptr, SC_CLOSE, MF_GRAYED), -1);
    HWND bare = Popup(0, 0, 10, 10);
    EXPECT_EQ(GetSystemMenu(bare, FALSE), nullptr);  // no WS_SYSMENU, no menu
}

TEST_F(FramesTest, TheSystemMenuWorksFromTheKeyboard) {
    struct Case {
        const char* name;
        std::vector<std::pair<int, char>> keys;  // after Alt+Space
        bool greyed;
        bool closes;
    };
    const Case cases[] = {
        {"Down, Enter", {{VK_DOWN, 0}, {VK_RETURN, '\r'}}, false, true},
        {"the underlined letter", {{'C', 'c'}}, false, true},
        {"Escape", {{VK_ESCAPE, 27}}, false, false},
        {"Up wraps to Close", {{VK_UP, 0}, {VK_RETURN, '\r'}}, false, true},
        {"greyed Close is not chosen", {{VK_DOWN, 0}, {VK_RETURN, '\r'}, {VK_ESCAPE, 27}}, true,
         false},
        {"nor by its letter", {{'C', 'c'}, {VK_ESCAPE, 27}}, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HWND w = Framed(20, 20, 120, 80);
        if (c.greyed) EnableMenuItem(GetSystemMenu(w, FALSE), SC_CLOSE, MF_GRAYED);
        Pump();
        g_log.clear();
        AltKey(VK_SPACE);
        for (auto [vk, text] : c.keys) Tap(vk, text);
        Pump();
        EXPECT_EQ(SysCommands(w, SC_KEYMENU), 1);
        EXPECT_EQ(IsWindow(w), !c.closes);
        EXPECT_EQ(GetUserLiveCounts().windows, c.closes ? 0 : 1);  // the menu is gone too
        if (IsWindow(w)) {
            EXPECT_EQ(GetActiveWindow(), w);  // the menu never took the activation
            DestroyWindow(w);
        }
    }
}

TEST_F(FramesTest, TheSystemMenuBoxOpensTheMenuAndMoveMovesByKeys) {
    HWND w = Framed(20, 20, 120, 80);
    Pump();
    // A click on the box opens the menu below it; Move is its first item.
    Mouse(EventKind::ButtonDown, 20 + 8, 20 + 8);
    Mouse(EventKind::ButtonUp, 20 + 8, 20 + 8);
    Tap(VK_RETURN, '\r');  // Move
    Tap(VK_RIGHT);
    Tap(VK_DOWN);
    Tap(VK_RETURN, '\r');
    Pump();
    RECT r;
    GetWindowRect(w, &r);
    EXPECT_EQ(r.left, 28);
    EXPECT_EQ(r.top, 28);
    // A click on Close, the second item, closes.  The menu's own loop
    // waits for it: the click comes once the menu is there to be seen.
    struct Seen {
        HWND window;
        RECT menu = {};
        bool open = false;
    } seen{w};
    headless::SetWaitHook(
        [](uint64_t, backend::Event*, void* context) {
            Seen& s = *static_cast<Seen*>(context);
            HWND menu = GetWindow(s.window, GW_HWNDFIRST);
            if (s.open || menu == s.window) return false;
            s.open = true;
            GetWindowRect(menu, &s.menu);
            int secondItem = s.menu.top + (s.menu.bottom - s.menu.top) * 3 / 4;
            Mouse(EventKind::ButtonDown, s.menu.left + 10, secondItem);
            Mouse(EventKind::ButtonUp, s.menu.left + 10, secondItem);
            return false;
        },
        &seen);
    Mouse(EventKind::ButtonDown, 28 + 8, 28 + 8);
    Mouse(EventKind::ButtonUp, 28 + 8, 28 + 8);
    Pump();
    headless::SetWaitHook(nullptr, nullptr);
    ASSERT_TRUE(seen.open);
    EXPECT_EQ(seen.menu.left, 28 + 4);       // below the system-menu box
    EXPECT_EQ(seen.menu.top, 28 + 4 + 20);
    EXPECT_FALSE(IsWindow(w));
    EXPECT_EQ(GetUserLiveCounts().windows, 0);
}

TEST_F(FramesTest, FocusMovingBetweenOurSurfacesKeepsTheApplicationActive) {
    HWND first = Framed(10, 10, 100, 60);
    HWND second = Framed(150, 10, 100, 60);
    Pump();
    ASSERT_EQ(GetActiveWindow(), second);
    g_log.clear();
    // The user clicks the other window: its surface gets the focus.
    Event(EventKind::FocusLost, user::SurfaceOf(second));
    Event(EventKind::FocusGained, user::SurfaceOf(first));
    Pump();
    EXPECT_EQ(GetActiveWindow(), first);
    EXPECT_TRUE(Take(WM_ACTIVATEAPP).empty());
    EXPECT_EQ(MessagesOf(second, {WM_ACTIVATE}).size(), 1u);
    EXPECT_EQ(MessagesOf(first, {WM_ACTIVATE}).size(), 1u);
    // Then another program's window: the application loses the focus.
    g_log.clear();
    Event(EventKind::FocusLost, user::SurfaceOf(first));
    Pump();
    EXPECT_EQ(GetActiveWindow(), nullptr);
    ASSERT_EQ(Take(WM_ACTIVATEAPP).size(), 1u);
    // And back to the window that had it.
    g_log.clear();
    Event(EventKind::FocusGained, user::SurfaceOf(first));
    Pump();
    EXPECT_EQ(GetActiveWindow(), first);
    std::vector<Logged> app = Take(WM_ACTIVATEAPP);
    ASSERT_EQ(app.size(), 1u);
    EXPECT_EQ(app[0].wParam, WPARAM(TRUE));
    // A pop-up of its own (a list) taking the display's focus leaves its
    // window active.
    HWND list = Popup(30, 60, 40, 30, WS_BORDER, "rec", first);
    ShowWindow(list, SW_SHOWNA);
    Pump();
    g_log.clear();
    Event(EventKind::FocusLost, user::SurfaceOf(first));
    Event(EventKind::FocusGained, user::SurfaceOf(list));
    Pump();
    EXPECT_EQ(GetActiveWindow(), first);
    EXPECT_TRUE(Take(WM_ACTIVATE).empty());
    EXPECT_TRUE(Take(WM_ACTIVATEAPP).empty());
    DestroyWindow(list);
    // The focus given to a window whose modal dialog runs goes to the dialog.
    HWND dialog = Framed(20, 20, 60, 40, kDialog, first);
    EnableWindow(first, FALSE);
    Pump();
    Event(EventKind::FocusLost, user::SurfaceOf(dialog));
    Event(EventKind::FocusGained, user::SurfaceOf(first));
    Pump();
    EXPECT_EQ(GetActiveWindow(), dialog);
}

TEST_F(FramesTest, TheDisplaysResolutionIsNinetySixUnlessItSaysOtherwise) {
    EXPECT_EQ(user::detail::DisplayDpi(), 96);
    headless::SetDisplayDpi(144);
    EXPECT_EQ(user::detail::DisplayDpi(), 144);
}

}  // namespace
}  // namespace usertest
