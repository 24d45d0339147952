// Single-line edit fields driven by keys and the mouse: typing, moving and
// selecting, deleting, the text limit, password masking, the clipboard,
// WM_GETTEXT's cutting, horizontal scrolling and the blinking caret.
#include <algorithm>
#include <cstring>
#include <string>

#include "platform/user/controls/controls.h"
#include "platform/user/user_state.h"
#include "tests/user/controls_test_support.h"

namespace ctltest {
namespace {

// Checks single-line edit fields by giving them the focus, driving them with typed text, keys,
// mouse events and messages, and comparing text, selection, notifications and pixels. Text and Sel
// read a field back through messages, while CaretColumn finds the caret in what was painted.
// Clipboard tests go through the user layer's clipboard functions, through a backend replaced for
// a while, or straight to the display. The notifications in g_commands are shared by all windows
// of a test, so a test clears them, or filters them by id, before it counts.
class EditTest : public ControlsTest {
protected:
    HWND MakeEdit(const char* text, DWORD style = WS_BORDER | ES_AUTOHSCROLL, int width = 120,
                  int id = 50) {
        HWND e = Make("EDIT", text, style | WS_TABSTOP, 10, 10, width, 20, id);
        return e;
    }
    // Good for at most 255 characters; the test of the 30000 limit asks for the length instead.
    static std::string Text(HWND e) {
        char buffer[256];
        GetWindowText(e, buffer, sizeof buffer);
        return buffer;
    }
    // The answer packs the start in its low word and the end in its high word. Equal values mean a
    // plain caret with nothing selected.
    static std::pair<int, int> Sel(HWND e) {
        LRESULT r = SendMessage(e, EM_GETSEL, 0, 0);
        return {LOWORD(r), HIWORD(r)};
    }
    // Both ends travel in lParam. An end of -1 becomes 0xFFFF and selects to the end of the text,
    // so 0, -1 takes everything.
    static void Select(HWND e, int start, int end) {
        SendMessage(e, EM_SETSEL, 0, MAKELPARAM(start, end));
    }
    // The column of the caret: the one column of the text area that is
    // black from the text's top to its bottom; -1 when none shows.
    int CaretColumn(HWND e) {
        HDC dc = GetDC(e);
        // The height must be measured in the font the fields use, or the rows looked at below
        // would not match the caret's.
        SelectObject(dc, font);
        int h = HIWORD(GetTextExtent(dc, "x", 1));
        ReleaseDC(e, dc);
        RECT r = ClientOf(e);
        // Text is centred between edges of 2 pixels. With a client height of 20 and text 14 tall,
        // top is 2 + (16 - 14) / 2 = 3.
        int top = 2 + (r.bottom - 4 - h) / 2;
        int found = -1;
        for (int x = 2; x < r.right; ++x) {  // past the edge's black line
            RECT column = {int16_t(x), int16_t(top), int16_t(x + 1), int16_t(top + h)};
            // All h pixels must be black, which keeps ordinary letters out. If several columns
            // match, the rightmost wins.
            if (CountColour(e, column, kBlack) == h) found = x;
        }
        return found;
    }
};

enum class K { Type, Key, Shift, Ctrl };
// Typing uses text and leaves vk 0; the key kinds use vk and leave text null.
struct Step {
    K kind;
    int vk;
    const char* text;
};
Step T(const char* s) { return {K::Type, 0, s}; }
Step P(int vk) { return {K::Key, vk, nullptr}; }
Step S(int vk) { return {K::Shift, vk, nullptr}; }
Step C(int vk) { return {K::Ctrl, vk, nullptr}; }

TEST_F(EditTest, KeysTypeMoveSelectAndDelete) {
    struct Case {
        const char* name;
        const char* start;
        DWORD style;
        std::vector<Step> steps;
        const char* text;
        std::pair<int, int> sel;
    };
    // Each case gives the start text, extra style, steps, final text and selection. For "abcd",
    // End puts the caret at 4, two Shift+Lefts select 2 to 4, and Backspace removes "cd", leaving
    // "ab" with the caret at 2. Ctrl+Left from the end of "one two" stops at 4, the start of
    // "two". E9 and C9 are the small and capital accented e of the Windows Latin code page, so the
    // case styles must reach beyond ASCII.
    const Case cases[] = {
        {"typing appends", "", 0, {T("abc")}, "abc", {3, 3}},
        {"typing replaces the selection", "hello", 0, {C('A'), T("x")}, "x", {1, 1}},
        {"home then type", "bc", 0, {P(VK_HOME), T("a")}, "abc", {1, 1}},
        {"shift-left twice then backspace", "abcd", 0, {P(VK_END), S(VK_LEFT), S(VK_LEFT), P(VK_BACK)}, "ab", {2, 2}},
        {"shift-home then delete", "abcd", 0, {P(VK_END), S(VK_HOME), P(VK_DELETE)}, "", {0, 0}},
        {"backspace takes the character before", "abc", 0, {P(VK_END), P(VK_LEFT), P(VK_BACK)}, "ac", {1, 1}},
        {"delete takes the character after", "abc", 0, {P(VK_HOME), P(VK_DELETE)}, "bc", {0, 0}},
        {"backspace at the start does nothing", "abc", 0, {P(VK_HOME), P(VK_BACK)}, "abc", {0, 0}},
        {"delete at the end does nothing", "abc", 0, {P(VK_END), P(VK_DELETE)}, "abc", {3, 3}},
        {"shift-end selects to the end", "abc", 0, {P(VK_HOME), P(VK_RIGHT), S(VK_END)}, "abc", {1, 3}},
        {"left collapses a selection to its start", "abc", 0, {P(VK_HOME), S(VK_END), P(VK_LEFT)}, "abc", {0, 0}},
        {"right collapses a selection to its end", "abc", 0, {P(VK_END), S(VK_LEFT), S(VK_LEFT), P(VK_RIGHT)}, "abc", {3, 3}},
        {"up and down move as left and right", "abc", 0, {P(VK_HOME), P(VK_DOWN), P(VK_DOWN), P(VK_UP)}, "abc", {1, 1}},
        {"ctrl-left goes a word back", "one two", 0, {P(VK_END), C(VK_LEFT)}, "one two", {4, 4}},
        {"ctrl-right goes a word on", "one two", 0, {P(VK_HOME), C(VK_RIGHT)}, "one two", {4, 4}},
        {"upper case style", "", ES_UPPERCASE, {T("ab\xE9")}, "AB\xC9", {3, 3}},
        {"lower case style", "", ES_LOWERCASE, {T("AB\xC9")}, "ab\xE9", {3, 3}},
        {"read-only ignores typing", "abc", ES_READONLY, {P(VK_END), T("x"), P(VK_BACK)}, "abc", {3, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HWND e = MakeEdit(c.start, WS_BORDER | ES_AUTOHSCROLL | c.style);
        // Cases with a start text begin with Home, End or Ctrl+A, so they do not depend on where
        // the caret is when the focus arrives.
        SetFocus(e);
        for (const Step& s : c.steps) {
            switch (s.kind) {
            case K::Type: Type(s.text); break;
            case K::Key: Press(s.vk); break;
            case K::Shift: WithKey(VK_SHIFT, s.vk); break;
            case K::Ctrl: WithKey(VK_CONTROL, s.vk); break;
            }
        }
        EXPECT_EQ(Text(e), c.text);
        EXPECT_EQ(Sel(e), c.sel);
        DestroyWindow(e);
    }
}

TEST_F(EditTest, TheLimitRefusesTypingAndCutsPastesAndReplacements) {
    HWND e = MakeEdit("");
    SendMessage(e, EM_LIMITTEXT, 3, 0);
    SetFocus(e);
    g_commands.clear();
    Type("abcd");
    EXPECT_EQ(Text(e), "abc");
    int maxText = 0, changes = 0;
    // Three characters go in, each with EN_CHANGE; the fourth is refused with one EN_MAXTEXT and
    // no change.
    for (const Command& c : g_commands) {
        maxText += c.code == EN_MAXTEXT;
        changes += c.code == EN_CHANGE;
    }
    EXPECT_EQ(maxText, 1);
    EXPECT_EQ(changes, 3);
    user::detail::SetClipboardText("xyz");
    // Replacing "b" frees one place: with two characters kept and a limit of 3, only the "x" of
    // "xyz" fits.
    Select(e, 1, 2);
    WithKey(VK_CONTROL, 'V');
    EXPECT_EQ(Text(e), "axc");  // room for one character only
    // With nothing selected the full field has no room at all, so the replacement adds nothing.
    Select(e, 0, 0);
    SendMessage(e, EM_REPLACESEL, 0, reinterpret_cast<LPARAM>("zz"));
    EXPECT_EQ(Text(e), "axc");
    // Back to the default limit: 30000 characters.
    SendMessage(e, EM_LIMITTEXT, 0, 0);
    // The field still holds "axc", so 29997 of the 40000 characters go in. The temporary string
    // lives until SendMessage returns.
    SendMessage(e, EM_REPLACESEL, 0, reinterpret_cast<LPARAM>(std::string(40000, 'q').c_str()));
    EXPECT_EQ(SendMessage(e, WM_GETTEXTLENGTH, 0, 0), 30000);
}

TEST_F(EditTest, APasswordShowsMasksAndRefusesCopyAndCut) {
    HWND pass = MakeEdit("", WS_BORDER | ES_AUTOHSCROLL | ES_PASSWORD, 120, 51);
    // Same size and style as the password field but for the mask, so the two pictures can be
    // compared pixel by pixel.
    HWND plain = Make("EDIT", "******", WS_BORDER | ES_AUTOHSCROLL, 10, 40, 120, 20, 52);
    SetFocus(pass);
    Type("secret");
    EXPECT_EQ(Text(pass), "secret");
    // Taking the focus away removes the caret, which would otherwise show in one field only.
    SetFocus(nullptr);
    Pump();
    // What shows is exactly what a field holding six asterisks shows.
    RECT all = ClientOf(pass);
    for (int y = 0; y < all.bottom; ++y)
        for (int x = 0; x < all.right; ++x)
            ASSERT_EQ(PixelOf(pass, x, y), PixelOf(plain, x, y)) << x << "," << y;
    SetFocus(pass);
    // A known text on the clipboard shows whether any of the six attempts below gets through.
    // Shift+Delete must not fall back to a plain delete either.
    user::detail::SetClipboardText("keep");
    Select(pass, 0, -1);
    WithKey(VK_CONTROL, 'C');
    WithKey(VK_CONTROL, 'X');
    WithKey(VK_SHIFT, VK_DELETE);
    WithKey(VK_CONTROL, VK_INSERT);
    SendMessage(pass, WM_COPY, 0, 0);
    SendMessage(pass, WM_CUT, 0, 0);
    EXPECT_EQ(user::detail::GetClipboardText(), "keep");
    EXPECT_EQ(Text(pass), "secret");
    // Pasting into a password field is fine.
    Select(pass, 0, -1);
    WithKey(VK_CONTROL, 'V');
    EXPECT_EQ(Text(pass), "keep");
    // Another mask character, or none (the text shows and copies again).
    SendMessage(pass, EM_SETPASSWORDCHAR, 0, 0);
    Select(pass, 0, -1);
    WithKey(VK_CONTROL, 'C');
    // The copy just made put "keep" where "keep" already was and proves nothing, so the text is
    // changed and copied again.
    SendMessage(pass, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("new"));
    Select(pass, 0, -1);
    WithKey(VK_CONTROL, 'C');
    EXPECT_EQ(user::detail::GetClipboardText(), "new");
}

TEST_F(EditTest, CutCopyAndPasteGoThroughTheClipboardByEveryKeyAndMessage) {
    HWND a = MakeEdit("hello world", WS_BORDER | ES_AUTOHSCROLL, 120, 53);
    HWND b = Make("EDIT", "", WS_BORDER | ES_AUTOHSCROLL, 10, 40, 120, 20, 54);
    SetFocus(a);
    Press(VK_END);
    // Five steps back from 11 select 6 to 11, "world".
    for (int i = 0; i < 5; ++i) WithKey(VK_SHIFT, VK_LEFT);
    WithKey(VK_CONTROL, 'C');
    EXPECT_EQ(user::detail::GetClipboardText(), "world");
    SetFocus(b);
    WithKey(VK_CONTROL, 'V');
    WithKey(VK_SHIFT, VK_INSERT);
    EXPECT_EQ(Text(b), "worldworld");
    // Taking the first five of "worldworld" leaves the second "world" in the field, and the same
    // word on the clipboard.
    Select(b, 0, 5);
    WithKey(VK_SHIFT, VK_DELETE);  // cut
    EXPECT_EQ(Text(b), "world");
    EXPECT_EQ(user::detail::GetClipboardText(), "world");
    Select(b, 0, 1);
    WithKey(VK_CONTROL, VK_INSERT);  // copy
    EXPECT_EQ(user::detail::GetClipboardText(), "w");
    // Copying kept the selection on "w", so the cut needs no new one.
    WithKey(VK_CONTROL, 'X');
    EXPECT_EQ(Text(b), "orld");
    // The messages do the same.
    Select(b, 0, 2);
    SendMessage(b, WM_CUT, 0, 0);
    EXPECT_EQ(Text(b), "ld");
    // The cut left the caret at 0 and "or" on the clipboard; each paste puts the caret after what
    // it added, so two give "oror" before "ld".
    SendMessage(b, WM_PASTE, 0, 0);
    SendMessage(b, WM_PASTE, 0, 0);
    EXPECT_EQ(Text(b), "ororld");
    Select(b, 0, 4);
    // Clearing deletes without touching the clipboard, which still holds "or" for the check below.
    SendMessage(b, WM_CLEAR, 0, 0);
    EXPECT_EQ(Text(b), "ld");
    SendMessage(b, WM_COPY, 0, 0);  // nothing selected: the clipboard stays
    EXPECT_EQ(user::detail::GetClipboardText(), "or");
    // A pasted line break ends what goes in.
    user::detail::SetClipboardText("one\r\ntwo");
    Select(b, 0, -1);
    SendMessage(b, WM_PASTE, 0, 0);
    EXPECT_EQ(Text(b), "one");
}

// The backend in use, with a clipboard that has nothing to give or that
// gives a length and then nothing (the owner went between the two).
struct FailingClipboard {
    explicit FailingClipboard(bool lengthFirst) {
        saved_ = user::detail::Layer().backend;
        // A copy of the whole table keeps the display's other functions working; only the
        // clipboard read is replaced.
        copy_ = *saved_;
        // A null buffer asks for the length, and -1 means failure. With lengthFirst the question
        // gets 10 and the read that follows gets -1.
        copy_.get_clipboard = lengthFirst ? [](char* buffer, size_t) { return buffer ? -1 : 10; }
                                          : [](char*, size_t) { return -1; };
        // The layer now points into this object, so it must stay where it is until the destructor
        // puts the old table back.
        user::detail::Layer().backend = &copy_;
    }
    ~FailingClipboard() { user::detail::Layer().backend = saved_; }
    const backend::Backend* saved_;
    backend::Backend copy_;
};

TEST_F(EditTest, APasteTheClipboardCannotDeliverLeavesTheFieldAsItWas) {
    HWND e = MakeEdit("keep me");
    SetFocus(e);
    user::detail::SetClipboardText("copied");  // on the display
    for (bool lengthFirst : {false, true}) {
        SCOPED_TRACE(lengthFirst);
        // Lives for one turn of the loop, so the real clipboard is back before the next turn and
        // before the last paste.
        FailingClipboard failing(lengthFirst);
        g_commands.clear();
        Select(e, 0, -1);
        WithKey(VK_CONTROL, 'V');
        SendMessage(e, WM_PASTE, 0, 0);
        EXPECT_EQ(Text(e), "keep me");
        // The whole text is selected, so a paste that deleted the selection before it had the new
        // text would show here.
        EXPECT_EQ(Sel(e), std::make_pair(0, 7));
        EXPECT_TRUE(g_commands.empty());
    }
    Select(e, 0, -1);
    WithKey(VK_CONTROL, 'V');
    EXPECT_EQ(Text(e), "copied");
}

TEST_F(EditTest, GetTextCopiesAtMostOneLessThanTheBuffer) {
    HWND e = MakeEdit("abcdef");
    struct Case {
        int size;
        const char* text;
        LRESULT count;
    };
    // The size counts the closing zero: 7 just holds six letters, 6 cuts to five, and 1 has room
    // for the zero alone.
    const Case cases[] = {{10, "abcdef", 6}, {7, "abcdef", 6}, {6, "abcde", 5}, {1, "", 0}};
    for (const Case& c : cases) {
        char buffer[16];
        // Filled with x, the buffer shows whether the closing zero was really written.
        std::memset(buffer, 'x', sizeof buffer);
        EXPECT_EQ(SendMessage(e, WM_GETTEXT, WPARAM(c.size), reinterpret_cast<LPARAM>(buffer)),
                  c.count)
            << c.size;
        EXPECT_STREQ(buffer, c.text);
    }
    char untouched[4] = "zz";
    // A size of 0 leaves no room even for the closing zero, so the buffer must stay as it was.
    EXPECT_EQ(SendMessage(e, WM_GETTEXT, 0, reinterpret_cast<LPARAM>(untouched)), 0);
    EXPECT_STREQ(untouched, "zz");
    EXPECT_EQ(SendMessage(e, WM_GETTEXTLENGTH, 0, 0), 6);
}

TEST_F(EditTest, TheCaretStaysInViewAsTheTextScrolls) {
    HWND e = MakeEdit("", WS_BORDER | ES_AUTOHSCROLL, 60);
    SetFocus(e);
    Pump();
    // The caret's place in an empty field serves as the left end of the text for the checks after
    // scrolling.
    int empty = CaretColumn(e);
    EXPECT_GE(empty, 2);
    Type("abcdefghijklmnopqrstuvwxyz");
    EXPECT_EQ(Text(e), "abcdefghijklmnopqrstuvwxyz");
    int atEnd = CaretColumn(e);
    EXPECT_GT(atEnd, empty);
    EXPECT_LT(atEnd, 58);  // inside the edge
    Press(VK_HOME);
    EXPECT_EQ(CaretColumn(e), empty);
    Press(VK_END);
    EXPECT_GT(CaretColumn(e), 30);
    // Without automatic scrolling, the text stops at the width.
    HWND fixed = Make("EDIT", "", WS_BORDER, 10, 40, 60, 20, 55);
    SetFocus(fixed);
    g_commands.clear();
    Type("abcdefghijklmnopqrstuvwxyz");
    // How many letters fit depends on the font, so only the bounds are checked: some went in, and
    // not all 26.
    size_t kept = Text(fixed).size();
    EXPECT_GT(kept, 3u);
    EXPECT_LT(kept, 26u);
    // A character refused for lack of width is told to the parent just as one refused by the
    // limit.
    EXPECT_NE(std::find(g_commands.begin(), g_commands.end(), Command{55, EN_MAXTEXT}),
              g_commands.end());
    EXPECT_LT(CaretColumn(fixed), 58);
}

TEST_F(EditTest, TheMousePlacesTheCaretDragsASelectionAndDoubleClickTakesAWord) {
    HWND e = MakeEdit("hello world");
    SetFocus(e);
    Select(e, 0, -1);  // as a dialog does when tabbing in
    EXPECT_EQ(Sel(e), std::make_pair(0, 11));
    Click(e, 3, 10);  // before the first character
    EXPECT_EQ(Sel(e), std::make_pair(0, 0));
    headless::RunFor(1000);  // long enough not to make a double click
    ButtonDown(e, 3, 10);
    // The field is 120 wide, so the move at 200 is outside it and must still reach it while the
    // button is down.
    MoveTo(e, 200, 10);  // dragged out past the end
    ButtonUp(e, 200, 10);
    EXPECT_EQ(Sel(e), std::make_pair(0, 11));
    // A second click in the same place soon after is a double click.
    headless::RunFor(1000);
    Click(e, 100, 10);
    Click(e, 100, 10);
    // The word "world" runs from 6 to 11; the space before it stays out.
    EXPECT_EQ(Sel(e), std::make_pair(6, 11));
    Press(VK_HOME);
    // Home set a new anchor at 0, so the selection grows from there and not from the word taken
    // before.
    WithKey(VK_SHIFT, VK_RIGHT);
    EXPECT_EQ(Sel(e), std::make_pair(0, 1));
}

TEST_F(EditTest, ItTellsTheParentAndTheDialogManager) {
    HWND other = Make("BUTTON", "x", BS_PUSHBUTTON, 10, 60, 40, 20, 2);
    HWND e = MakeEdit("", WS_BORDER | ES_AUTOHSCROLL, 120, 56);
    // DLGC_HASSETSEL tells the dialog manager that it may select the text with EM_SETSEL when the
    // field is tabbed to.
    EXPECT_EQ(SendMessage(e, WM_GETDLGCODE, 0, 0),
              DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS);
    g_commands.clear();
    SetFocus(e);
    Type("a");
    SetFocus(other);
    // Setting the text from the program also sends EN_CHANGE, even without the focus, which is the
    // last entry expected below.
    SendMessage(e, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("set"));
    std::vector<Command> mine;
    for (const Command& c : g_commands)
        if (c.id == 56 && c.code != EN_UPDATE) mine.push_back(c);
    EXPECT_EQ(mine, (std::vector<Command>{{56, EN_SETFOCUS}, {56, EN_CHANGE}, {56, EN_KILLFOCUS},
                                          {56, EN_CHANGE}}));
    EXPECT_EQ(Text(e), "set");
}

TEST_F(EditTest, ADisabledFieldIsGreyAndTakesNoInput) {
    HWND e = MakeEdit("Text", WS_BORDER | ES_AUTOHSCROLL | WS_DISABLED);
    ClickCentre(e);
    SetFocus(e);
    Type("x");
    EXPECT_EQ(Text(e), "Text");
    EXPECT_NE(GetFocus(), e);
    Pump();
    RECT inside = {3, 3, 100, 17};
    EXPECT_EQ(CountColour(e, inside, kBlack), 0);
    EXPECT_GT(CountColour(e, inside, kShadow), 5);
    // Beyond the end of the text the background stays white; only the letters turn grey.
    EXPECT_EQ(PixelOf(e, 110, 10), kWhite);
}

TEST_F(EditTest, TheCaretBlinksOnlyWhileTheFieldHasTheFocus) {
    HWND e = MakeEdit("ab");
    // Other timers may be running, so the test compares with this count: one more with the focus,
    // the same again without it.
    int timers = GetUserLiveCounts().timers;
    SetFocus(e);
    Pump();
    EXPECT_GE(CaretColumn(e), 0);
    EXPECT_EQ(GetUserLiveCounts().timers, timers + 1);
    // The caret is off after half a second and on again after the next.
    headless::RunFor(500);
    EXPECT_EQ(CaretColumn(e), -1);
    headless::RunFor(500);
    EXPECT_GE(CaretColumn(e), 0);
    SetFocus(nullptr);
    Pump();
    EXPECT_EQ(CaretColumn(e), -1);
    EXPECT_EQ(GetUserLiveCounts().timers, timers);
}

TEST_F(EditTest, ItAsksItsParentForTheEditColours) {
    HBRUSH yellow = CreateSolidBrush(RGB(255, 255, 0));
    g_ctlBrush = yellow;
    HWND e = MakeEdit("");
    Pump();
    ASSERT_FALSE(g_ctlTypes.empty());
    EXPECT_EQ(g_ctlTypes.back(), WORD(CTLCOLOR_EDIT));
    EXPECT_EQ(PixelOf(e, 60, 10), RGB(255, 255, 0));
    // The window goes first, then the shared pointer is cleared, and only then is the brush
    // deleted, so nothing can paint with a dead brush.
    DestroyWindow(e);
    g_ctlBrush = nullptr;
    DeleteObject(yellow);
}

}  // namespace
}  // namespace ctltest

namespace ctltest {
namespace {

TEST_F(EditTest, TheClipboardIsTheDisplaysOwn) {
    // Writing and reading here go past the user layer, so they show that a field's paste and copy
    // reach the display's own clipboard.
    const backend::Backend* display = headless::Backend();
    ASSERT_TRUE(display->set_clipboard && display->get_clipboard);
    ASSERT_TRUE(display->set_clipboard("from elsewhere"));
    HWND e = MakeEdit("");
    SetFocus(e);
    WithKey(VK_CONTROL, 'V');
    EXPECT_EQ(Text(e), "from elsewhere");
    // Characters 5 to 14 of "from elsewhere" are "elsewhere", nine letters; the length answered
    // leaves out the closing zero.
    Select(e, 5, 14);
    WithKey(VK_CONTROL, 'C');
    char buffer[32];
    EXPECT_EQ(display->get_clipboard(buffer, sizeof buffer), 9);
    EXPECT_STREQ(buffer, "elsewhere");
}

}  // namespace
}  // namespace ctltest
