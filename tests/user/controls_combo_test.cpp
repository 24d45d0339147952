// Drop-down list boxes: the entry messages, the selection that an index
// out of range clears, keys while closed and open, typed characters, the
// pop-up list by keyboard and mouse, its place and its scroll bar.
#include <string>

#include "platform/user/controls/combo.h"
#include "platform/user/user_seam.h"
#include "tests/user/controls_test_support.h"

namespace ctltest {
namespace {

// Checks drop-down list boxes by driving them as a program would, with messages, and as a user
// would, with keys, characters and the mouse, and then reading back what changed. Results come
// from the messages that report the selection and the open state, from the notifications gathered
// in g_commands, and from the box's internal record behind ComboOf, which gives the pop-up window,
// the row height and the first visible row. Keys follow the focus, so a test calls SetFocus before
// it presses any. A comparison with the whole of g_commands needs it empty beforehand, and a
// pop-up's handle is good only until its list closes.
class ComboTest : public ControlsTest {
protected:
    // A drop-down list 80 pixels tall when open, with the given entries.
    HWND MakeCombo(std::vector<const char*> items, int y = 10, int droppedHeight = 80,
                   DWORD style = 0, int id = 60) {
        // The height passed here is that of the open list; the closed box stays one line tall
        // whatever is given.
        HWND c = Make("COMBOBOX", "", CBS_DROPDOWNLIST | WS_TABSTOP | style, 10, y, 100,
                      droppedHeight, id);
        // Adding entries selects nothing. With CBS_SORT each one is put in order, so its index
        // need not be its position in items.
        for (const char* s : items) SendMessage(c, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(s));
        return c;
    }
    static int Sel(HWND c) { return int(SendMessage(c, CB_GETCURSEL, 0, 0)); }
    static bool Dropped(HWND c) { return SendMessage(c, CB_GETDROPPEDSTATE, 0, 0) != 0; }
    // Ask again after each opening: closing destroys the pop-up window, and a handle kept from
    // before is then dead.
    static HWND ListOf(HWND c) { return user::detail::ComboOf(c)->list; }
    // Counts for all boxes together, whatever their id, since g_commands was last cleared.
    static int Changes() {
        int n = 0;
        for (const Command& c : g_commands) n += c.code == CBN_SELCHANGE;
        return n;
    }
    static void AltKey(int vk) { WithKey(VK_MENU, vk); }
};

// Two entries start with A, at 0 and 2, and one is in lower case, which the typed-character test
// needs for its cycling and its case-blind match.
const std::vector<const char*> kFruit = {"Apple", "banana", "Avocado", "Cherry"};

TEST_F(ComboTest, SetCurSelOutOfRangeLeavesNoSelection) {
    HWND c = MakeCombo(kFruit);
    EXPECT_EQ(Sel(c), CB_ERR);  // none at first
    struct Case {
        WPARAM index;
        LRESULT answer;
        int after;
    };
    // Each bad index follows a good one, so there is a selection for it to clear. 4 is the count,
    // one past the last entry; after {1, 1, 1} it must answer CB_ERR and leave nothing selected,
    // not keep entry 1.
    const Case cases[] = {
        {1, 1, 1}, {4, CB_ERR, CB_ERR}, {2, 2, 2}, {WPARAM(-1), CB_ERR, CB_ERR},
        {0, 0, 0}, {0xFFFF, CB_ERR, CB_ERR}, {3, 3, 3}, {100, CB_ERR, CB_ERR},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(SendMessage(c, CB_SETCURSEL, k.index, 0), k.answer) << k.index;
        EXPECT_EQ(Sel(c), k.after) << k.index;
    }
    EXPECT_TRUE(g_commands.empty());  // a program's choice is not the user's
}

TEST_F(ComboTest, TheEntryMessagesKeepTheListAndTheSelection) {
    HWND c = MakeCombo({"b", "d"});
    EXPECT_EQ(SendMessage(c, CB_GETCOUNT, 0, 0), 2);
    SendMessage(c, CB_SETCURSEL, 1, 0);  // "d"
    // The selection follows its entry, not its index: inserting "a" before "b" and "d" moves "d"
    // from 1 to 2.
    EXPECT_EQ(SendMessage(c, CB_INSERTSTRING, 0, reinterpret_cast<LPARAM>("a")), 0);
    EXPECT_EQ(Sel(c), 2);  // still "d"
    // An index of -1 appends, giving a, b, d, e. Index 9 on the next line is beyond the four
    // entries, so nothing goes in.
    EXPECT_EQ(SendMessage(c, CB_INSERTSTRING, WPARAM(-1), reinterpret_cast<LPARAM>("e")), 3);
    EXPECT_EQ(SendMessage(c, CB_INSERTSTRING, 9, reinterpret_cast<LPARAM>("x")), CB_ERR);
    // The answer is the number of entries left. Losing "a" in front of the selection moves it from
    // 2 back to 1, still on "d".
    EXPECT_EQ(SendMessage(c, CB_DELETESTRING, 0, 0), 3);
    EXPECT_EQ(Sel(c), 1);
    char text[16];
    EXPECT_EQ(SendMessage(c, CB_GETLBTEXT, 1, reinterpret_cast<LPARAM>(text)), 1);
    EXPECT_STREQ(text, "d");
    EXPECT_EQ(SendMessage(c, CB_GETLBTEXTLEN, 2, 0), 1);
    EXPECT_EQ(SendMessage(c, CB_GETLBTEXTLEN, 3, 0), CB_ERR);
    EXPECT_EQ(SendMessage(c, CB_GETLBTEXT, 5, reinterpret_cast<LPARAM>(text)), CB_ERR);
    EXPECT_EQ(GetWindowText(c, text, sizeof text), 1);  // the box shows the selection
    EXPECT_STREQ(text, "d");
    // A start of -1 searches from the first entry. The list is now b, d, e, and "E" finds "e" at 2
    // because case is ignored.
    EXPECT_EQ(SendMessage(c, CB_FINDSTRING, WPARAM(-1), reinterpret_cast<LPARAM>("E")), 2);
    EXPECT_EQ(SendMessage(c, CB_FINDSTRING, WPARAM(-1), reinterpret_cast<LPARAM>("q")), CB_ERR);
    EXPECT_EQ(SendMessage(c, CB_SELECTSTRING, WPARAM(-1), reinterpret_cast<LPARAM>("B")), 0);
    EXPECT_EQ(Sel(c), 0);
    // A search that finds nothing leaves the selection alone, unlike CB_SETCURSEL with a bad
    // index.
    EXPECT_EQ(SendMessage(c, CB_SELECTSTRING, WPARAM(-1), reinterpret_cast<LPARAM>("q")), CB_ERR);
    EXPECT_EQ(Sel(c), 0);
    EXPECT_EQ(SendMessage(c, CB_DELETESTRING, 0, 0), 2);  // the selected one goes
    EXPECT_EQ(Sel(c), CB_ERR);
    SendMessage(c, CB_RESETCONTENT, 0, 0);
    EXPECT_EQ(SendMessage(c, CB_GETCOUNT, 0, 0), 0);
    EXPECT_EQ(SendMessage(c, CB_DELETESTRING, 0, 0), CB_ERR);
    // A sorted list puts each entry in its place, ignoring case.
    HWND sorted = MakeCombo({"pear", "Apple", "fig"}, 100, 80, CBS_SORT, 61);
    // The answer is the place the entry got, not the end of the list: "banana" lands at 1, between
    // "Apple" and "fig".
    EXPECT_EQ(SendMessage(sorted, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>("banana")), 1);
    const char* order[] = {"Apple", "banana", "fig", "pear"};
    for (int i = 0; i < 4; ++i) {
        SendMessage(sorted, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text));
        EXPECT_STREQ(text, order[i]);
    }
}

TEST_F(ComboTest, KeysChangeTheSelectionWhileClosed) {
    std::vector<const char*> many = {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"};
    HWND c = MakeCombo(many, 10, 80);  // four rows when open: pages of three
    SetFocus(c);
    struct Case {
        int vk;
        int sel;
    };
    // Left and Right act as Up and Down, and moves stop at the ends. From no selection Down takes
    // entry 0. Page Down goes 0, 3, 6; from 9 Page Up goes back three to 6.
    const Case cases[] = {
        {VK_DOWN, 0}, {VK_DOWN, 1}, {VK_RIGHT, 2}, {VK_UP, 1}, {VK_LEFT, 0}, {VK_UP, 0},
        {VK_NEXT, 3}, {VK_NEXT, 6}, {VK_END, 9}, {VK_DOWN, 9}, {VK_PRIOR, 6}, {VK_HOME, 0},
    };
    int changes = 0;
    int before = Sel(c);
    for (const Case& k : cases) {
        Press(k.vk);
        EXPECT_EQ(Sel(c), k.sel) << k.vk;
        // Only real moves count. Up at entry 0 and Down at entry 9 leave the selection where it
        // was, so twelve keys must give ten CBN_SELCHANGE notifications.
        changes += Sel(c) != before;
        before = Sel(c);
        EXPECT_FALSE(Dropped(c));
    }
    EXPECT_EQ(Changes(), changes);
    // Closed, the box asks for arrows and characters but not for all keys, so Enter and Escape
    // still work the dialog.
    EXPECT_EQ(SendMessage(c, WM_GETDLGCODE, 0, 0), DLGC_WANTARROWS | DLGC_WANTCHARS);
}

TEST_F(ComboTest, ATypedCharacterSelectsTheNextEntryStartingWithItAndCycles) {
    HWND c = MakeCombo(kFruit);
    SetFocus(c);
    struct Case {
        int vk;
        char ch;
        int sel;
    };
    // The search starts after the current entry and wraps: "a" gives Apple (0), again Avocado (2),
    // then Apple once more. No entry starts with z, so the selection stays on 1.
    const Case cases[] = {
        {'A', 'a', 0}, {'A', 'a', 2}, {'A', 'A', 0}, {'B', 'B', 1}, {'Z', 'z', 1}, {'C', 'c', 3},
    };
    for (const Case& k : cases) {
        Press(k.vk, k.ch);
        EXPECT_EQ(Sel(c), k.sel) << k.ch;
    }
}

TEST_F(ComboTest, TheListOpensByKeyAndEnterTakesTheHighlightedEntry) {
    struct Case {
        const char* name;
        int modifier;  // 0 for none
        int open;
    };
    const Case openers[] = {{"F4", 0, VK_F4}, {"Alt+Down", VK_MENU, VK_DOWN}};
    for (const Case& o : openers) {
        SCOPED_TRACE(o.name);
        HWND c = MakeCombo(kFruit);
        // The highlight starts on the selected entry, so the two Downs further on go from 1 to 3.
        SendMessage(c, CB_SETCURSEL, 1, 0);
        SetFocus(c);
        // The notifications are compared as a whole below, and the turn before left its own three
        // behind.
        g_commands.clear();
        if (o.modifier) {
            WithKey(o.modifier, o.open);
        } else {
            Press(o.open);
        }
        ASSERT_TRUE(Dropped(c));
        HWND list = ListOf(c);
        ASSERT_TRUE(IsWindowVisible(list));
        EXPECT_EQ(GetFocus(), c);  // the keys stay with the box
        EXPECT_EQ(g_commands, (std::vector<Command>{{60, CBN_DROPDOWN}}));
        // Open: the dialog leaves Enter and Escape to it.
        MSG enter = {c, WM_KEYDOWN, VK_RETURN, 0, 0, {0, 0}};
        // The message about to be handled travels in lParam, so the box can answer for that key.
        // Other bits may be set too, hence the mask.
        EXPECT_TRUE(SendMessage(c, WM_GETDLGCODE, VK_RETURN, reinterpret_cast<LPARAM>(&enter)) &
                    DLGC_WANTALLKEYS);
        Press(VK_DOWN);
        Press(VK_DOWN);
        EXPECT_EQ(Sel(c), 1);  // moving the highlight does not choose
        Press(VK_RETURN);
        EXPECT_FALSE(Dropped(c));
        EXPECT_FALSE(IsWindow(list));
        EXPECT_EQ(Sel(c), 3);
        // The order matters: the list closes first, then the change is told. The two Downs in the
        // open list send nothing.
        EXPECT_EQ(g_commands, (std::vector<Command>{{60, CBN_DROPDOWN}, {60, CBN_CLOSEUP},
                                                    {60, CBN_SELCHANGE}}));
        DestroyWindow(c);
    }
}

TEST_F(ComboTest, EscapeAndClicksOutsideCloseWithoutAChange) {
    HWND c = MakeCombo(kFruit);
    SendMessage(c, CB_SETCURSEL, 0, 0);
    SetFocus(c);
    struct Case {
        const char* name;
        void (*close)(HWND combo);
        int sel;
    };
    // The number is the selection after closing, with the highlight on 2 and the selection on 0.
    // Escape, an outside click and losing the focus drop the highlight and leave 0; F4 and Alt+Up
    // take it and give 2.
    const Case cases[] = {
        {"Escape", [](HWND) { Press(VK_ESCAPE); }, 0},
        {"click outside", [](HWND) { Click(nullptr, 300, 200); }, 0},
        {"F4 again", [](HWND) { Press(VK_F4); }, 2},
        {"Alt+Up", [](HWND) { WithKey(VK_MENU, VK_UP); }, 2},
        {"focus elsewhere", [](HWND) { SetFocus(nullptr); }, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        // Two of the ways to close leave entry 2 selected and one takes the focus away, so both
        // are put back each time.
        SendMessage(c, CB_SETCURSEL, 0, 0);
        SetFocus(c);
        Press(VK_F4);
        ASSERT_TRUE(Dropped(c));
        Press(VK_DOWN);
        Press(VK_DOWN);  // the highlight on entry 2
        k.close(c);
        EXPECT_FALSE(Dropped(c));
        EXPECT_EQ(Sel(c), k.sel);
    }
}

// Whether the display holds its pointer for the surface of the list of c
// (a press anywhere, outside our windows too, then comes to the list), and
// for no other surface.
bool PointerHeldForList(HWND list) {
    bool held = false;
    for (const headless::SurfaceInfo& info : headless::Surfaces()) {
        // With a null list, a hold by any surface at all fails; the test for null comes first, so
        // SurfaceOf never gets a null window here.
        if (info.inputHeld && (!list || info.id != user::SurfaceOf(list))) return false;
        held |= list && info.inputHeld && info.id == user::SurfaceOf(list);
    }
    return !list || held;
}

TEST_F(ComboTest, AnOpenListHoldsTheDisplaysPointerUntilItCloses) {
    HWND c = MakeCombo(kFruit);
    SetFocus(c);
    // The same box is opened three times with the focus set only once, so each way of closing must
    // leave the focus on the box or the next F4 would not open it.
    for (const char* close : {"Escape", "a press outside every window", "Enter"}) {
        SCOPED_TRACE(close);
        Press(VK_F4);
        ASSERT_TRUE(Dropped(c));
        HWND list = ListOf(c);
        ASSERT_NE(user::SurfaceOf(list), user::SurfaceOf(c)) << "the list has no surface of its own";
        EXPECT_TRUE(PointerHeldForList(list));
        // The branch goes by the first letters of the name: "Es", another "E", or anything else
        // for the press. Renaming an entry can change what is tested.
        if (close[0] == 'E' && close[1] == 's') {
            Press(VK_ESCAPE);
        } else if (close[0] == 'E') {
            Press(VK_RETURN);
        } else {
            // Held, the press on the desktop comes to the list's surface.
            backend::Event e;
            // The negative x puts the press outside the list. The same event is sent again as the
            // release, and both wait for Pump.
            e.kind = backend::EventKind::ButtonDown;
            e.surface = user::SurfaceOf(list);
            e.x = -50;
            e.y = 150;
            headless::InjectEvent(e);
            e.kind = backend::EventKind::ButtonUp;
            headless::InjectEvent(e);
            Pump();
        }
        EXPECT_FALSE(Dropped(c));
        // The check asks the display, not the box, so the flush comes between closing the list and
        // looking.
        user::FlushScreen();
        EXPECT_TRUE(PointerHeldForList(nullptr)) << "the pointer is still held";
    }
}

TEST_F(ComboTest, TheMouseOpensTheListAndAClickTakesAnEntry) {
    HWND c = MakeCombo(kFruit);
    ClickCentre(c);
    ASSERT_TRUE(Dropped(c));
    EXPECT_EQ(GetFocus(), c);
    HWND list = ListOf(c);
    RECT box, pop;
    GetWindowRect(c, &box);
    GetWindowRect(list, &pop);
    EXPECT_EQ(pop.top, box.bottom);  // just below the box
    EXPECT_EQ(pop.left, box.left);
    EXPECT_EQ(pop.right - pop.left, box.right - box.left);
    // Rows are measured from the control. The y used below is one pixel, two whole rows and half a
    // third: with rows of 16 that is 1 + 32 + 8 = 41, the middle of entry 2.
    int itemHeight = user::detail::ComboOf(c)->itemHeight;
    // Hovering highlights; the click takes the third entry.
    MoveTo(list, 10, 1 + 2 * itemHeight + itemHeight / 2);
    Click(list, 10, 1 + 2 * itemHeight + itemHeight / 2);
    EXPECT_FALSE(Dropped(c));
    EXPECT_EQ(Sel(c), 2);
    // A click on the box of an open list closes it.
    ClickCentre(c);
    ASSERT_TRUE(Dropped(c));
    // The press that closes the list must not open it again at once.
    ClickCentre(c);
    EXPECT_FALSE(Dropped(c));
    EXPECT_EQ(Sel(c), 2);
}

TEST_F(ComboTest, TheBoxIsOneLineTallAndTheListOpensAboveNearTheScreensEnd) {
    HWND c = MakeCombo(kFruit, 10, 80);
    RECT box;
    GetWindowRect(c, &box);
    EXPECT_LT(box.bottom - box.top, 30);  // the box, not the open height
    // The box starts 30 pixels above the screen's end, too little for a list 80 tall below it.
    HWND low = MakeCombo(kFruit, kHeight - 30, 80, 0, 62);
    SendMessage(low, CB_SHOWDROPDOWN, TRUE, 0);
    ASSERT_TRUE(Dropped(low));
    RECT lowBox, pop;
    GetWindowRect(low, &lowBox);
    GetWindowRect(ListOf(low), &pop);
    EXPECT_EQ(pop.bottom, lowBox.top);
    SendMessage(low, CB_SHOWDROPDOWN, FALSE, 0);
    EXPECT_FALSE(Dropped(low));
}

TEST_F(ComboTest, AScrollBarShowsOnlyWhenTheEntriesDoNotFit) {
    HWND fits = MakeCombo({"a", "b", "c"}, 10, 80, 0, 63);
    HWND many = MakeCombo({"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"}, 10, 120, 0, 64);
    // The list is left open: the caller closes the first, and the rest of the test works on the
    // second.
    auto scrollBarShows = [&](HWND c) {
        SendMessage(c, CB_SHOWDROPDOWN, TRUE, 0);
        Pump();
        HWND list = ListOf(c);
        RECT r = ClientOf(list);
        // Inside the scroll bar's track, where an entry's row is white.
        COLORREF p = PixelOf(list, r.right - 5, r.bottom / 2);
        // One white pixel does not prove a bare row, since the track may hold some white; the next
        // column is looked at as well.
        bool shows = p != kWhite || PixelOf(list, r.right - 6, r.bottom / 2) != kWhite;
        return shows;
    };
    EXPECT_FALSE(scrollBarShows(fits));
    SendMessage(fits, CB_SHOWDROPDOWN, FALSE, 0);
    SetFocus(many);
    EXPECT_TRUE(scrollBarShows(many));
    // The down arrow scrolls by one entry, the track below the thumb by a page.
    HWND list = ListOf(many);
    RECT r = ClientOf(list);
    // top is the index of the first entry in view, which the clicks and keys below should move.
    user::detail::Combo* combo = user::detail::ComboOf(many);
    EXPECT_EQ(combo->top, 0);
    Click(list, r.right - 5, r.bottom - 4);
    EXPECT_EQ(combo->top, 1);
    Click(list, r.right - 5, r.bottom - 25);
    EXPECT_GT(combo->top, 1);
    Click(list, r.right - 5, 4);  // the up arrow
    EXPECT_TRUE(Dropped(many));
    // The thumb dragged to the bottom of the track shows the last entries.
    Press(VK_HOME);
    // The drag depends on this: with the first entry on top, the thumb is at the top of its track,
    // where the press at y 20 must land.
    ASSERT_EQ(combo->top, 0);
    ButtonDown(list, r.right - 5, 20);
    MoveTo(list, r.right - 5, r.bottom - 2);
    ButtonUp(list, r.right - 5, r.bottom - 2);
    // The view stops at a full page. With six rows in view top would be 10 - 6 = 4, showing
    // entries 4 to 9.
    EXPECT_EQ(combo->top, 10 - user::detail::ComboRows(*combo));
    EXPECT_TRUE(Dropped(many));
    Press(VK_HOME);
    // Keys keep the highlight in view.
    Press(VK_END);
    EXPECT_EQ(combo->top, 10 - user::detail::ComboRows(*combo));
    Press(VK_RETURN);
    EXPECT_EQ(Sel(many), 9);
}

TEST_F(ComboTest, ADisabledBoxTakesNoInputAndKeepsItsSelection) {
    HWND c = MakeCombo(kFruit, 10, 80, WS_DISABLED);
    // Messages still work on a disabled box; only the user's input is kept out.
    SendMessage(c, CB_SETCURSEL, 1, 0);
    ClickCentre(c);
    SetFocus(c);
    Press(VK_DOWN);
    Press(VK_F4);
    EXPECT_FALSE(Dropped(c));
    EXPECT_EQ(Sel(c), 1);
    Pump();
    // This covers the box's text, which must be drawn in grey with no black pixel left.
    RECT inside = {4, 3, 70, 15};
    EXPECT_EQ(CountColour(c, inside, kBlack), 0);
    EXPECT_GT(CountColour(c, inside, kShadow), 5);
}

}  // namespace
}  // namespace ctltest
