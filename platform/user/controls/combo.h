// What the drop-down list box and its pop-up list share: the list's
// entries and selection live in the combo box's record; the pop-up window
// shows them while the list is open and reports back what the user chose.
#pragma once

#include <string>
#include <vector>

#include "platform/user/controls/controls.h"

namespace user::detail {

struct Combo {
    std::vector<std::string> items;
    int sel = -1;      // the selected entry, -1 for none
    int hot = -1;      // the highlighted entry of the open list
    int top = 0;       // the first entry the open list shows
    int droppedHeight = 0;  // the window's height with the list open, as created
    HWND list = nullptr;    // the pop-up while the list is open
    bool focus = false;
    HFONT font = nullptr;
    int itemHeight = 13;
};

// The record of a combo box; nullptr for any other window.
Combo* ComboOf(HWND combo);
// How many entries the open list shows at once.
int ComboRows(const Combo& c);
// Closes the open list; take: the highlighted entry becomes the selection
// (CBN_SELCHANGE when that changes it).  CBN_CLOSEUP either way.
void CloseComboList(HWND combo, bool take);
// Keeps the highlighted entry among the rows shown.
void ShowHot(Combo* c);
// The width of a scroll bar and of the box's arrow button.
int ScrollBarWidth();

}  // namespace user::detail
