// The system colours: the classic light-grey scheme that dialogs, controls
// and window frames are drawn in.  The colours are fixed; nothing here
// reads a desktop theme, so every screen shows the same faces and edges.
#include "platform/platform.h"

namespace {

// By index, as GetSysColor numbers them.
constexpr COLORREF kColours[] = {
    RGB(192, 192, 192),  //  0 scroll bar
    RGB(192, 192, 192),  //  1 desktop background
    RGB(0, 0, 128),      //  2 active caption
    RGB(128, 128, 128),  //  3 inactive caption
    RGB(255, 255, 255),  //  4 menu
    RGB(255, 255, 255),  //  5 window
    RGB(0, 0, 0),        //  6 window frame
    RGB(0, 0, 0),        //  7 menu text
    RGB(0, 0, 0),        //  8 window text
    RGB(255, 255, 255),  //  9 caption text
    RGB(192, 192, 192),  // 10 active border
    RGB(192, 192, 192),  // 11 inactive border
    RGB(255, 255, 255),  // 12 application workspace
    RGB(0, 0, 128),      // 13 highlight
    RGB(255, 255, 255),  // 14 highlighted text
    RGB(192, 192, 192),  // 15 button face
    RGB(128, 128, 128),  // 16 button shadow
    RGB(128, 128, 128),  // 17 greyed text
    RGB(0, 0, 0),        // 18 button text
    RGB(192, 192, 192),  // 19 inactive caption text
    RGB(255, 255, 255),  // 20 button highlight
};

}  // namespace

// An index the table does not know gives black, as a colour that cannot
// be looked up must still be drawable.
COLORREF GetSysColor(int index) {
    if (index < 0 || index >= int(sizeof kColours / sizeof kColours[0])) return RGB(0, 0, 0);
    return kColours[index];
}
