// Dialog units: the base units of the dialog fonts at 96 dpi, pinned so
// that a change of font resolution or measuring shows, and the arithmetic
// that turns a template's units into pixels for the dialog and its
// controls.
#include "dialog_manager_fixture.h"
#include "platform/user/dialogs/dialog_internal.h"

namespace dlgtest {
namespace {

using user::dialogs::DialogFont;
using user::dialogs::MakeDialogFont;

class UnitsTest : public DialogTest {};

TEST_F(UnitsTest, TheDialogFontsHaveTheirBaseUnitsAt96Dpi) {
    struct Case {
        const char* face;
        int points;
        int x, y;     // average width of A-Z a-z (rounded), cell height
        int letters;  // the 52 letters' width
    };
    // "MS Sans Serif" and "Helv" are one sans face: 8 points at 96 dpi is an
    // em of 11 pixels.
    const Case cases[] = {
        {"MS Sans Serif", 8, 6, 12, 322},
        {"Helv", 8, 6, 12, 322},
        {"MS Sans Serif", 10, 7, 15, 389},
    };
    ASSERT_EQ(user::dialogs::DialogDpi(), 96);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.face);
        DialogTemplate t = {1, WS_POPUP | DS_SETFONT, 0, 0, 10, 10, "", c.face, c.points,
                            nullptr, 0};
        DialogFont f = MakeDialogFont(t);
        ASSERT_TRUE(f.owned);
        EXPECT_EQ(f.units.x, c.x);
        EXPECT_EQ(f.units.y, c.y);
        EXPECT_EQ(f.units.letters, c.letters);
        DeleteObject(f.font);
    }
}

TEST_F(UnitsTest, ADenserDisplayGivesTheSameFontMorePixels) {
    struct Case {
        int dpi;
        int x, y;
    };
    // 8 points: an em of 11 pixels at 96 dpi, 13 at 120, 16 at 144.
    const Case cases[] = {{0, 6, 12}, {96, 6, 12}, {120, 7, 15}, {144, 9, 17}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dpi);
        headless::SetDisplayDpi(c.dpi);
        EXPECT_EQ(user::dialogs::DialogDpi(), c.dpi ? c.dpi : 96) << "unknown is 96";
        DialogTemplate t = {1, WS_POPUP | DS_SETFONT, 0, 0, 10, 10, "", "MS Sans Serif", 8,
                            nullptr, 0};
        DialogFont f = MakeDialogFont(t);
        EXPECT_EQ(f.units.x, c.x);
        EXPECT_EQ(f.units.y, c.y);
        DeleteObject(f.font);
    }
    headless::SetDisplayDpi(0);
}

TEST_F(UnitsTest, ATemplateWithoutAFontUsesTheSystemFontAndKeepsIt) {
    DialogTemplate t = {1, WS_POPUP, 0, 0, 10, 10, "", "MS Sans Serif", 8, nullptr, 0};
    DialogFont f = MakeDialogFont(t);
    EXPECT_FALSE(f.owned);
    EXPECT_EQ(f.font, static_cast<HFONT>(GetStockObject(SYSTEM_FONT)));
    EXPECT_GT(f.units.x, 0);
    EXPECT_GT(f.units.y, 0);
}

const DialogItemTemplate kItems[] = {
    {"tbutton", "OK", IDOK, BS_DEFPUSHBUTTON | WS_TABSTOP, 5, 201, 45, 20},
    {"tlabel", "Cost per entry:", -1, 0, 10, 126, 55, 10},
};

TEST_F(UnitsTest, UnitsBecomePixelsByAQuarterOfTheAverageWidthAndAnEighthOfTheHeight) {
    UseTemplates({{131, WS_POPUP | WS_CAPTION | DS_MODALFRAME | DS_SETFONT, 0, 0, 197, 234,
                   "Units", "MS Sans Serif", 8, kItems, 2}});
    HWND d = CreateDialog(nullptr, MAKEINTRESOURCE(131), nullptr, TestDialogProc);
    ASSERT_NE(d, nullptr);
    struct Case {
        RECT units;
        RECT pixels;  // x * 322 / 208 (a quarter of the 52 letters' average), y * 12 / 8
    };
    const Case cases[] = {
        {{0, 0, 197, 234}, {0, 0, 304, 351}},
        {{5, 201, 50, 221}, {7, 301, 77, 331}},
        {{1, 1, 3, 7}, {1, 1, 4, 10}},
    };
    for (const Case& c : cases) {
        RECT r = c.units;
        ASSERT_TRUE(MapDialogRect(d, &r));
        EXPECT_EQ(r.left, c.pixels.left);
        EXPECT_EQ(r.top, c.pixels.top);
        EXPECT_EQ(r.right, c.pixels.right);
        EXPECT_EQ(r.bottom, c.pixels.bottom);
    }
    RECT client;
    GetClientRect(d, &client);
    EXPECT_EQ(client.right, 304);
    EXPECT_EQ(client.bottom, 351);
    // The controls sit where their units say, in the client area.
    HWND ok = GetDlgItem(d, IDOK);
    POINT at = {0, 0}, origin = {0, 0};
    ClientToScreen(ok, &at);
    ClientToScreen(d, &origin);
    RECT okRect;
    GetClientRect(ok, &okRect);
    EXPECT_EQ(at.x - origin.x, 7);
    EXPECT_EQ(at.y - origin.y, 301);
    EXPECT_EQ(okRect.right, 69);   // 45 * 322 / 208
    EXPECT_EQ(okRect.bottom, 30);  // 20 * 12 / 8
    EXPECT_EQ(GetDlgCtrlID(GetWindow(ok, GW_HWNDNEXT)), -1) << "a label without an id";
    EXPECT_EQ(GetDlgItem(d, -1), nullptr);
    // Every control got the dialog's font.
    EXPECT_EQ(SendMessage(ok, WM_GETFONT, 0, 0), SendMessage(d, WM_GETFONT, 0, 0));
    EXPECT_NE(SendMessage(d, WM_GETFONT, 0, 0), 0);
    DestroyWindow(d);
}

}  // namespace
}  // namespace dlgtest
