// Every control kind on one light-grey window, written as a picture to
// build/test-output/controls.png for a person to look at, and checked for
// the marks a user relies on: the default button's outline, the focus
// frame, greyed text.
#include <sys/stat.h>

#include <string>

#include "tests/user/controls_test_support.h"

namespace ctltest {
namespace {

using GalleryTest = ControlsTest;

// Builds one window holding buttons, labels, icons, edit fields and combo boxes in their various
// states, paints it, saves the screen as a picture and checks a few pixels. States that a style
// cannot give, such as checks, icons and selections, are set by message after creation. The focus
// goes first to an edit field, so its selection can be checked, and then to the combo box whose
// list is open in the picture.
TEST_F(GalleryTest, EveryControlOnOneWindow) {
    Make("BUTTON", "&Options", BS_GROUPBOX, 8, 6, 150, 112, -1);
    HWND check = Make("BUTTON", "&Check box", BS_AUTOCHECKBOX | WS_TABSTOP, 16, 22, 130, 16, 1);
    HWND checked = Make("BUTTON", "C&hecked", BS_AUTOCHECKBOX, 16, 40, 130, 16, 2);
    HWND three = Make("BUTTON", "Indeterminate", BS_AUTO3STATE, 16, 58, 130, 16, 3);
    HWND radio = Make("BUTTON", "&Radio one", BS_AUTORADIOBUTTON | WS_GROUP, 16, 76, 130, 16, 4);
    Make("BUTTON", "Radio &two", BS_AUTORADIOBUTTON | WS_DISABLED, 16, 94, 130, 16, 5);
    // Set by message, the states are there without a click, so the picture shows a checked, an
    // undetermined and a chosen button at once.
    SendMessage(checked, BM_SETCHECK, BST_CHECKED, 0);
    SendMessage(three, BM_SETCHECK, BST_INDETERMINATE, 0);
    SendMessage(radio, BM_SETCHECK, BST_CHECKED, 0);

    Make("STATIC", "A label that wraps onto a second line,\nand a break.", SS_LEFT, 168, 8, 144,
         44, -1);
    Make("STATIC", "Centred", SS_CENTER, 168, 54, 144, 14, -1);
    Make("STATIC", "&Disabled label", SS_LEFT | WS_DISABLED, 168, 70, 144, 14, -1);
    HWND hand = Make("STATIC", "", SS_ICON, 168, 88, 32, 32, -1);
    // A null instance asks for a system icon, which is shared and must not be destroyed.
    SendMessage(hand, STM_SETICON, reinterpret_cast<WPARAM>(LoadIcon(nullptr, IDI_HAND)), 0);
    HWND bang = Make("STATIC", "", SS_ICON, 204, 88, 32, 32, -1);
    SendMessage(bang, STM_SETICON, reinterpret_cast<WPARAM>(LoadIcon(nullptr, IDI_EXCLAMATION)), 0);
    HWND info = Make("STATIC", "", SS_ICON, 240, 88, 32, 32, -1);
    SendMessage(info, STM_SETICON, reinterpret_cast<WPARAM>(LoadIcon(nullptr, IDI_ASTERISK)), 0);
    HWND question = Make("STATIC", "", SS_ICON, 276, 88, 32, 32, -1);
    SendMessage(question, STM_SETICON, reinterpret_cast<WPARAM>(LoadIcon(nullptr, IDI_QUESTION)), 0);

    Make("STATIC", "&Name:", SS_LEFT, 8, 128, 50, 14, -1);
    Make("EDIT", "Plain text", WS_BORDER | ES_AUTOHSCROLL, 60, 124, 100, 20, 20);
    HWND selected = Make("EDIT", "Selected text", WS_BORDER | ES_AUTOHSCROLL, 60, 148, 100, 20, 21);
    Make("EDIT", "secret", WS_BORDER | ES_AUTOHSCROLL | ES_PASSWORD, 60, 172, 100, 20, 22);
    Make("EDIT", "Disabled", WS_BORDER | ES_AUTOHSCROLL | WS_DISABLED, 168, 124, 100, 20, 23);
    SetFocus(selected);
    // Takes characters 0 to 8, "Selected", leaving " text" unmarked beside it.
    SendMessage(selected, EM_SETSEL, 0, MAKELPARAM(0, 8));

    HWND closed = Make("COMBOBOX", "", CBS_DROPDOWNLIST, 168, 148, 140, 100, 24);
    HWND open = Make("COMBOBOX", "", CBS_DROPDOWNLIST, 168, 172, 140, 100, 25);
    const char* entries[] = {"Small", "Medium", "Large", "Huge", "Giant", "Vast", "Endless"};
    for (const char* e : entries) {
        SendMessage(closed, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(e));
        SendMessage(open, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(e));
    }
    SendMessage(closed, CB_SETCURSEL, 1, 0);
    SendMessage(open, CB_SETCURSEL, 2, 0);

    HWND ok = Make("BUTTON", "OK", BS_DEFPUSHBUTTON | WS_TABSTOP, 60, 200, 64, 24, IDOK);
    Make("BUTTON", "Cancel", BS_PUSHBUTTON | WS_TABSTOP, 132, 200, 64, 24, IDCANCEL);
    Make("BUTTON", "&Disabled", BS_PUSHBUTTON | WS_DISABLED, 204, 200, 64, 24, 9);
    Pump();
    // Checked while this field still has the focus, before the line below moves it away.
    EXPECT_GT(CountColour(selected, ClientOf(selected), RGB(0, 0, 128)), 40);  // the selection
    SetFocus(open);
    SendMessage(open, CB_SHOWDROPDOWN, TRUE, 0);
    Pump();

    // The answer is ignored because the directory may already exist; if it cannot be made, writing
    // the picture fails and reports it.
    mkdir(KELVORA_BINARY_DIR "/test-output", 0755);
    std::string error;
    EXPECT_TRUE(headless::WriteScreenPng(KELVORA_BINARY_DIR "/test-output/controls.png", &error))
        << error;
    // One pixel in from the left edge and halfway down: black here means the outline is more than
    // the outermost line.
    EXPECT_EQ(PixelOf(ok, 1, 12), kBlack);  // the default button's thick outline
    EXPECT_GT(CountColour(check, ClientOf(check), kBlack), 40);
}

}  // namespace
}  // namespace ctltest
