// The module's dialog templates: the configuration dialog (2003), the
// Demoraliser options (131) and the information page (130).  Positions and
// sizes are dialog units; the order of the controls is their tab order.
#include "resources/dialogs.h"

#include "resources/resources.h"

namespace {

// Describes three dialogs as plain constant data and hands them out as one table. The style
// constants are combined in the rows of the item tables, and each item table is then tied to its
// dialog's frame, caption and font in Dialogs. ConfigurationDialogTemplates returns that table,
// which KelvoraResources copies together with the password dialogs. The code creates no window;
// what a dialog does on a click is decided by whoever handles the control ids. Row order matters
// as much as the values, since it sets tab order and where a group ends.
constexpr DWORD kModalFrame = WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME |
                              DS_SETFONT;

// Carries no WS_TABSTOP: the first button of a radio group adds WS_GROUP and WS_TABSTOP in its own
// row, and the arrow keys move within the group.
constexpr DWORD kAutoRadio = BS_AUTORADIOBUTTON;
constexpr DWORD kAutoCheck = BS_AUTOCHECKBOX | WS_TABSTOP;
constexpr DWORD kPush = BS_PUSHBUTTON | WS_TABSTOP;
constexpr DWORD kDefPush = BS_DEFPUSHBUTTON | WS_TABSTOP;
// For a drop-down list the height in the row includes the opened list. The Balls box at y 55 with
// height 32 therefore reaches 87, past the Lines box at 70, though the two closed boxes do not
// overlap.
constexpr DWORD kDropList = CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP;
// ES_AUTOHSCROLL lets the text scroll, so an entry may be longer than the 30 units the fields are
// wide.
constexpr DWORD kEdit = ES_LEFT | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP;
constexpr DWORD kText = SS_LEFT;
// The caption of an SS_ICON control names an icon: "#100" means the icon resource with number 100,
// IDI_KELVORA. The control takes its size from the icon, not from the row.
constexpr DWORD kIcon = SS_ICON;
constexpr DWORD kGroupBox = BS_GROUPBOX;

// WS_GROUP on Runtime and again on Small splits the radio buttons into two sets. Without the
// second one, choosing a ball size would clear the choice of when to make new numbers. The access
// keys all differ, so a new caption needs a letter not yet taken. Controls with id -1 share it and
// cannot be looked up one by one.
const DialogItemTemplate ConfigureItems[] = {
    {"BUTTON", "&Runtime", IDC_RUNTIME, kAutoRadio | WS_GROUP | WS_TABSTOP, 15, 50, 40, 10},
    {"BUTTON", "&Daily", IDC_DAILY, kAutoRadio, 15, 65, 35, 10},
    {"BUTTON", "&Weekly", IDC_WEEKLY, kAutoRadio, 15, 79, 35, 10},
    {"BUTTON", "&Small", IDC_SMALL, kAutoRadio | WS_GROUP | WS_TABSTOP, 79, 50, 34, 10},
    {"BUTTON", "&Medium", IDC_MEDIUM, kAutoRadio, 79, 65, 34, 10},
    {"BUTTON", "&Large", IDC_LARGE, kAutoRadio, 79, 80, 34, 10},
    {"COMBOBOX", "", IDC_BALLS, kDropList, 155, 55, 27, 32},
    {"COMBOBOX", "", IDC_LINES, kDropList, 155, 70, 27, 30},
    {"BUTTON", "Clear &Background", IDC_CLEAR, kAutoCheck, 10, 110, 70, 10},
    {"BUTTON", "Leave &Footprints", IDC_FOOTPRINTS, kAutoCheck, 10, 125, 65, 10},
    {"BUTTON", "R&andom Positioning", IDC_RANDOM, kAutoCheck, 10, 140, 75, 10},
    {"BUTTON", "Drop N&umbers", IDC_DROPPER, kAutoCheck, 10, 155, 74, 10},
    {"BUTTON", "E&nable", IDC_TOTALISER, kAutoCheck, 100, 120, 35, 10},
    {"BUTTON", "Dem&oraliser...", IDC_DEMORALISER, kPush, 100, 139, 81, 20},
    {"BUTTON", "&Password Protected", IDC_PWPROTECTED, kAutoCheck | WS_GROUP, 15, 188, 75, 13},
    {"BUTTON", "S&et Password...", IDC_SET_PASSWORD, kPush, 115, 185, 65, 19},
    {"BUTTON", "OK", IDOK, kDefPush | WS_GROUP, 12, 215, 56, 16},
    {"BUTTON", "Cancel", IDCANCEL, kPush, 73, 215, 56, 16},
    {"BUTTON", "&Info...", IDC_INFO, kPush, 133, 215, 50, 16},
    {"STATIC", "Balls", -1, kText, 134, 55, 15, 7},
    {"STATIC", "Lines", -1, kText, 134, 70, 20, 7},
    {"STATIC", "#100", IDC_ICON_LEFT, kIcon, 8, 5, 18, 20},
    {"STATIC", "#100", IDC_ICON_RIGHT, kIcon, 165, 5, 18, 20},
    {"BUTTON", "Password Options", -1, kGroupBox, 5, 175, 183, 35},
    {"BUTTON", "New Numbers", IDC_NEW_NUMBERS_GROUP, kGroupBox, 5, 35, 59, 60},
    {"BUTTON", "General", -1, kGroupBox, 5, 100, 85, 70},
    {"BUTTON", "Ball Size", -1, kGroupBox, 69, 35, 51, 60},
    {"BUTTON", "Balls'n'Lines", -1, kGroupBox, 125, 35, 65, 60},
    {"BUTTON", "Demoraliser", -1, kGroupBox, 95, 100, 93, 70},
};

// The cost field comes first, so by default it has the focus when the dialog opens. The group box
// spans y 110 to 185 and has to enclose both fields and both check boxes; moving one of them means
// checking that range.
const DialogItemTemplate DemoraliserItems[] = {
    {"EDIT", "", IDC_COST, kEdit, 65, 124, 30, 12},
    {"EDIT", "", IDC_PREFIX, kEdit, 65, 140, 30, 12},
    {"BUTTON", "&Reset Total Cost for new numbers", IDC_RESET, kAutoCheck, 10, 156, 125, 10},
    {"BUTTON", "&Display Drawn Balls", IDC_DISPLAY_DRAW, kAutoCheck, 11, 170, 79, 10},
    {"BUTTON", "&OK", IDOK, kDefPush, 5, 201, 45, 20},
    {"BUTTON", "&Cancel", IDCANCEL, kPush, 145, 201, 45, 20},
    {"STATIC", "Cost per entry:", -1, kText, 10, 126, 55, 10},
    {"STATIC",
     "This dialog allows you to configure the 'Demoraliser'. The Demoraliser shows just how "
     "much money it could cost you to win the jackpot.",
     -1, kText, 5, 30, 180, 30},
    {"STATIC",
     "Enter the cost per entry and a total cost prefix string (e.g. the symbol for a Pound, "
     "Dollar etc.).",
     -1, kText, 5, 60, 180, 20},
    {"BUTTON", "Options", -1, kGroupBox, 5, 110, 185, 75},
    {"STATIC",
     "If you wish to reset the total cost when new numbers are generated, check the box.", -1,
     kText, 5, 85, 180, 20},
    {"STATIC", "Total Prefix:", -1, kText, 10, 140, 45, 7},
    {"STATIC", "#100", -1, kIcon, 90, 201, 18, 20},
};

// The page's only control that takes the focus is OK, so it is a tab stop:
// that is where the focus and its mark go when the page opens.
const DialogItemTemplate InformationItems[] = {
    {"BUTTON", "OK", IDOK, kDefPush, 115, 138, 65, 40},
    {"STATIC",
     "This screen saver allows you to generate lottery numbers daily, weekly or each time the "
     "screen-saver is activated.",
     -1, kText, 5, 5, 195, 20},
    {"STATIC",
     "You can choose to clear the screen first, leave footprints where the balls have been "
     "placed or have the balls restore the screen when they are moved.",
     -1, kText, 5, 25, 195, 25},
    {"STATIC",
     "This software is used entirely at your own risk.\nNO LIABILITY will be accepted for any "
     "losses whether financial, hardware, software or otherwise caused directly or indirectly "
     "by this software.",
     -1, kText, 5, 195, 190, 35},
    {"STATIC",
     "The number of balls and lines generated can be selected to allow this screen saver to be "
     "used for lotteries other than that of the UK's.\n\nSelect the Demoraliser option and see "
     "how much it could cost you before your numbers hit the jackpot.",
     -1, kText, 5, 55, 190, 55},
};

// Takes the array by reference so that N is deduced from its type. Passing a pointer does not
// compile, whereas a sizeof quotient would quietly give a wrong count.
template <size_t N>
constexpr size_t CountOf(const DialogItemTemplate (&)[N]) {
    return N;
}

// Dialog units scale with the font, so another face or size here resizes the whole dialog and
// every control in it. The item counts come from CountOf, so a row added to an item table needs no
// change here.
const DialogTemplate Dialogs[] = {
    {IDD_CONFIGURE, kModalFrame, 34, 32, 197, 233, "Kelvora - Screen Saver V1.4", "Helv", 8,
     ConfigureItems, CountOf(ConfigureItems)},
    {IDD_DEMORALISER, kModalFrame, 0, 0, 197, 234, "Kelvora - The Demoraliser", "MS Sans Serif",
     8, DemoraliserItems, CountOf(DemoraliserItems)},
    {IDD_INFORMATION, kModalFrame, 0, 0, 199, 233, "Kelvora - Information", "MS Sans Serif", 8,
     InformationItems, CountOf(InformationItems)},
};

}  // namespace

// Writes the number of templates, here 3, through count, which must not be null. The table is
// static: the pointer stays valid for the life of the program and the caller must not free it.
const DialogTemplate* ConfigurationDialogTemplates(size_t* count) {
    *count = sizeof Dialogs / sizeof Dialogs[0];
    return Dialogs;
}
