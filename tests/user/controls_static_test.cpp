// Static controls and icons: labels wrapped, aligned and greyed, the
// icon kind with its "#100" name and STM_SETICON, and DrawIcon with the
// module's pictures and the system's.
#include <cstring>

#include "platform/common/module.h"
#include "platform/user/controls/controls.h"
#include "tests/user/controls_test_support.h"

namespace ctltest {
namespace {

using StaticTest = ControlsTest;

// The test reads the layout from where ink falls: black in the second line's band means the text
// wrapped, black in the outermost columns means the first line touches that edge. A disabled label
// must then show grey ink and no black at all.
TEST_F(StaticTest, LabelsWrapAlignAndGreyOut) {
    TEXTMETRIC tm;
    HDC dc = GetDC(parent);
    SelectObject(dc, font);
    GetTextMetrics(dc, &tm);
    ReleaseDC(parent, dc);
    // The height comes from the font Make also gives the labels, so a band of h rows covers
    // exactly one of their lines.
    const int h = tm.tmHeight;
    struct Case {
        DWORD style;
        bool secondLine;  // "Word word word" in a narrow box wraps
        bool flushLeft, flushRight;  // where the first line's ink begins and ends
    };
    const Case cases[] = {
        {SS_LEFT, true, true, false},
        {SS_RIGHT, true, false, true},
        {SS_LEFTNOWORDWRAP, false, true, true},  // runs on, clipped at the edge
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        // The box is too narrow for the whole text but three lines high, so a wrapped second line
        // has room to show.
        HWND s = Make("STATIC", "Word word word", c.style, 10, 10, 60, 3 * h, -1);
        Pump();
        RECT second = {0, int16_t(h), 60, int16_t(2 * h)};
        EXPECT_EQ(CountColour(s, second, kBlack) > 0, c.secondLine);
        RECT left = {0, 0, 2, int16_t(h)};
        RECT right = {57, 0, 60, int16_t(h)};
        EXPECT_EQ(CountColour(s, left, kBlack) > 0, c.flushLeft);
        EXPECT_EQ(CountColour(s, right, kBlack) > 0, c.flushRight);
        EXPECT_EQ(SendMessage(s, WM_GETDLGCODE, 0, 0), DLGC_STATIC);
        DestroyWindow(s);
    }
    HWND grey = Make("STATIC", "Grey &label", SS_LEFT | WS_DISABLED, 10, 10, 100, h, -1);
    Pump();
    RECT all = ClientOf(grey);
    EXPECT_EQ(CountColour(grey, all, kBlack), 0);
    EXPECT_GT(CountColour(grey, all, kShadow), 10);
    // The face is the button face: the parent answered nothing.
    EXPECT_EQ(PixelOf(grey, 99, 0), kFace);
}

TEST_F(StaticTest, AnIconStaticShowsTheModuleIconNamedByItsTextAndKeepsItsSize) {
    // Its constructor installs the module's resources and its destructor removes them, so it has
    // to exist before a control whose text names icon 100.
    ModuleIcon module;
    HWND s = Make("STATIC", "#100", SS_ICON, 20, 20, 40, 40, -1);
    Pump();
    EXPECT_EQ(PixelOf(s, 0, 0), RGB(255, 0, 0));
    // The red quarter spans 0 to 15 both ways, so this is its last pixel; with the lone blue one
    // at (31, 0), a mirrored or shifted picture fails.
    EXPECT_EQ(PixelOf(s, 15, 15), RGB(255, 0, 0));
    EXPECT_EQ(PixelOf(s, 31, 0), RGB(0, 0, 255));
    EXPECT_EQ(PixelOf(s, 20, 20), kFace);  // transparent: the background
    HICON old = reinterpret_cast<HICON>(SendMessage(s, STM_GETICON, 0, 0));
    EXPECT_EQ(old, LoadIcon(reinterpret_cast<HINSTANCE>(1), MAKEINTRESOURCE(100)));
    HICON hand = LoadIcon(nullptr, IDI_HAND);
    // The message goes out as plain WM_USER, the number STM_SETICON has in 16-bit Windows, and
    // must return the icon it replaces.
    EXPECT_EQ(reinterpret_cast<HICON>(SendMessage(s, WM_USER, reinterpret_cast<WPARAM>(hand), 0)),
              old);
    Pump();
    EXPECT_EQ(PixelOf(s, 16, 4), RGB(255, 0, 0));  // the stop sign's red
    EXPECT_EQ(PixelOf(s, 13, 16), kWhite);         // and its white letters
    RECT r;
    GetWindowRect(s, &r);
    // The pictures are 32 by 32, so a control that shrank to fit its icon would fail here.
    EXPECT_EQ(r.right - r.left, 40);
    EXPECT_EQ(r.bottom - r.top, 40);
}

// Each side becomes the larger of the size asked for and 32, independently of the other: 20 by 40
// turns into 32 by 40, and 40 by 10 into 40 by 32.
TEST_F(StaticTest, AnIconStaticSmallerThanItsIconGrowsToShowIt) {
    const struct {
        int cx, cy, width, height;
    } cases[] = {{0, 0, 32, 32}, {20, 40, 32, 40}, {40, 10, 40, 32}, {32, 32, 32, 32}};
    for (const auto& c : cases) {
        HWND s = Make("STATIC", "", SS_ICON, 7, 9, c.cx, c.cy, -1);
        SendMessage(s, STM_SETICON, reinterpret_cast<WPARAM>(LoadIcon(nullptr, IDI_HAND)), 0);
        Pump();
        RECT r;
        GetWindowRect(s, &r);
        EXPECT_EQ(r.right - r.left, c.width) << c.cx << "x" << c.cy;
        EXPECT_EQ(r.bottom - r.top, c.height) << c.cx << "x" << c.cy;
        POINT at = {r.left, r.top};
        // GetWindowRect answers in screen coordinates, so the corner is converted to the parent's
        // before comparing. Growth has to go right and down, leaving the corner at (7, 9).
        ScreenToClient(GetParent(s), &at);
        EXPECT_EQ(at.x, 7);
        EXPECT_EQ(at.y, 9);
        EXPECT_EQ(PixelOf(s, 16, 4), RGB(255, 0, 0)) << "the stop sign shows";
        DestroyWindow(s);
    }
    // An icon named by the template's text grows the control just the same.
    ModuleIcon module;
    HWND named = Make("STATIC", "#100", SS_ICON, 7, 9, 0, 0, -1);
    Pump();
    RECT r;
    GetWindowRect(named, &r);
    EXPECT_EQ(r.right - r.left, 32);
    EXPECT_EQ(r.bottom - r.top, 32);
    EXPECT_EQ(PixelOf(named, 0, 0), RGB(255, 0, 0));
}

// The pictures go straight onto the parent's DC, with no control between, so a transparent pixel
// must leave the parent's light grey background showing.
TEST_F(StaticTest, DrawIconPaintsOnlyTheOpaquePixels) {
    ModuleIcon module;
    HDC dc = GetDC(parent);
    HICON mine = platform::IconHandle(100);
    EXPECT_TRUE(DrawIcon(dc, 10, 10, mine));
    EXPECT_EQ(GetPixel(dc, 10, 10), RGB(255, 0, 0));
    // Column 41 is icon column 31, the blue pixel; (30, 30) below is icon pixel (20, 20), which is
    // transparent.
    EXPECT_EQ(GetPixel(dc, 41, 10), RGB(0, 0, 255));
    EXPECT_EQ(GetPixel(dc, 30, 30), kFace);
    struct Case {
        const char* name;
        int x, y;
        COLORREF colour;
    };
    // A point of each system picture that says which it is.
    const Case cases[] = {
        {IDI_HAND, 16, 4, RGB(255, 0, 0)},
        {IDI_EXCLAMATION, 16, 8, RGB(255, 255, 0)},
        {IDI_EXCLAMATION, 15, 15, RGB(0, 0, 0)},
        {IDI_APPLICATION, 16, 6, RGB(0, 0, 128)},
        {IDI_ASTERISK, 16, 20, RGB(0, 0, 255)},
        {IDI_QUESTION, 10, 8, RGB(0, 0, 255)},
    };
    // The pictures are drawn on top of one another at (100, 100) without clearing, so the corner
    // check also proves that none of the earlier ones touched that pixel.
    for (const Case& c : cases) {
        HICON icon = LoadIcon(nullptr, c.name);
        ASSERT_NE(icon, nullptr);
        EXPECT_TRUE(DrawIcon(dc, 100, 100, icon));
        // The names are small numbers carried in a pointer; streaming one as text would make the
        // test read memory at that address, hence the cast.
        EXPECT_EQ(GetPixel(dc, 100 + c.x, 100 + c.y), c.colour) << uintptr_t(c.name);
        EXPECT_EQ(GetPixel(dc, 100, 100), kFace);  // the corner stays transparent
        uint32_t px[32 * 32];
        EXPECT_TRUE(user::detail::IconPixels(icon, px));
        // The top byte of a pixel is its opacity, as in ModuleIcon's 0xFFFF0000 for solid red, so
        // zero means transparent.
        EXPECT_EQ(px[0] >> 24, 0u);
    }
    ReleaseDC(parent, dc);
}

// No ModuleIcon is alive here, so the handle made from 100 has no picture behind it, and DrawIcon
// must report failure just as it does for a null handle.
TEST_F(StaticTest, AModuleWithoutTheIconDrawsNothingForIt) {
    HDC dc = GetDC(parent);
    EXPECT_FALSE(DrawIcon(dc, 0, 0, platform::IconHandle(100)));
    EXPECT_FALSE(DrawIcon(dc, 0, 0, nullptr));
    ReleaseDC(parent, dc);
    HWND s = Make("STATIC", "#100", SS_ICON, 20, 20, 32, 32, -1);
    Pump();
    RECT all = ClientOf(s);
    // All 1024 pixels keep the face colour, so the name "#100" is not drawn as text in place of
    // the icon either.
    EXPECT_EQ(CountColour(s, all, kFace), 32 * 32);
}

}  // namespace
}  // namespace ctltest

namespace ctltest {
namespace {

// The names come in mixed case, so the lookup must ignore case as well as refuse to remove or
// replace the classes.
TEST_F(StaticTest, TheControlClassesAreThePlatformsOwnAndStay) {
    int before = GetUserLiveCounts().classes;
    const char* names[] = {"BUTTON", "static", "Edit", "COMBOBOX"};
    for (const char* name : names) {
        EXPECT_FALSE(UnregisterClass(name, nullptr)) << name;
        WNDCLASS wc = {};
        wc.lpfnWndProc = DefWindowProc;
        wc.lpszClassName = name;
        EXPECT_EQ(RegisterClass(&wc), 0) << name;  // taken: no stand-in can replace it
        HWND c = Make(name, "x", 0, 0, 0, 40, 20);
        EXPECT_NE(c, nullptr) << name;
        // DefWindowProc, the procedure offered above, would answer 0 here; a nonzero code shows
        // that the control's own procedure is still in place.
        EXPECT_NE(SendMessage(c, WM_GETDLGCODE, 0, 0), 0) << name;
        DestroyWindow(c);
    }
    EXPECT_EQ(GetUserLiveCounts().classes, before);  // the application's own only
}

}  // namespace
}  // namespace ctltest

namespace ctltest {
namespace {

TEST_F(StaticTest, EveryControlKeepsTheFontItIsGivenAndDrawsWithIt) {
    HFONT big = CreateFont(-24, 0, 0, 0, FW_BOLD, 0, 0, 0, 0, 0, 0, 0, 0, "MS Sans Serif");
    const char* names[] = {"BUTTON", "STATIC", "EDIT", "COMBOBOX"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        // Created directly because Make sends WM_SETFONT at once, which would hide the initial
        // answer of 0.
        HWND c = CreateWindowEx(0, name, "Wm", WS_CHILD | WS_VISIBLE, 0, 0, 120, 40, parent,
                                nullptr, nullptr, nullptr);
        EXPECT_EQ(SendMessage(c, WM_GETFONT, 0, 0), 0);  // the system font until told
        SendMessage(c, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
        EXPECT_EQ(reinterpret_cast<HFONT>(SendMessage(c, WM_GETFONT, 0, 0)), font);
        DestroyWindow(c);
    }
    // A larger font inks more: the label really draws with it.
    HWND small = Make("STATIC", "Wm", SS_LEFT, 0, 0, 120, 40, -1);
    HWND large = Make("STATIC", "Wm", SS_LEFT, 0, 50, 120, 40, -1);
    SendMessage(large, WM_SETFONT, reinterpret_cast<WPARAM>(big), TRUE);
    Pump();
    // Going from 11 to 24 pixels more than doubles both height and width, so asking for twice the
    // ink leaves a wide margin.
    EXPECT_GT(CountColour(large, ClientOf(large), kBlack),
              2 * CountColour(small, ClientOf(small), kBlack));
    // The label goes first so that no living control holds a deleted font; the font must go too,
    // because TearDown compares the font counts.
    DestroyWindow(large);
    DeleteObject(big);
}

TEST_F(StaticTest, LeftTextPutsTheBoxAtTheRight) {
    HWND b = Make("BUTTON", "Mark", BS_AUTOCHECKBOX | BS_LEFTTEXT, 10, 10, 100, 16);
    Pump();
    // The last 12 of the 100 columns, against the first 12 below: white marks the box's inside,
    // black the label.
    RECT box = {88, 0, 100, 16};
    RECT left = {0, 0, 12, 16};
    EXPECT_GT(CountColour(b, box, kWhite), 50);  // the box's inside
    EXPECT_EQ(CountColour(b, left, kWhite), 0);
    EXPECT_GT(CountColour(b, left, kBlack), 5);  // the label's first letter
}

}  // namespace
}  // namespace ctltest
