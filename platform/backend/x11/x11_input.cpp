// X key events as Windows input.  See x11_input.h; the tables are in
// x11_input_tables.h.  The rules are the SDL backend's, so that a key means
// the same in saver mode (here) and in the configuration dialogs (SDL).
//
// The publishing and technical keysyms name the typographic characters of
// Windows-1252 (dashes, quotation marks, the dagger, the florin).
#define XK_PUBLISHING
#define XK_TECHNICAL
#include "platform/backend/x11/x11_input.h"

#include <X11/XKBlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <cstdint>
#include <cstring>

#include "platform/backend/x11/x11_input_tables.h"
#include "platform/common/cp1252.h"

namespace x11input {
namespace detail {
namespace {

// X keycodes are the Linux input codes of the keys plus this.
constexpr unsigned kEvdevOffset = 8;

struct KeyVk {
    unsigned code;  // Linux input code
    int vk;
};

// Keys by position, by their Linux input codes.  Punctuation keys get the
// codes of a US keyboard, the layout Windows names them after; the key
// beside Enter on ISO keyboards is the US backslash key, as it is for SDL.
constexpr KeyVk kKeys[] = {
    {1, 0x1B},   {14, 0x08},  {15, 0x09},  {28, 0x0D},   // Escape Backspace Tab Enter
    {57, 0x20},  {12, 0xBD},  {13, 0xBB},  {26, 0xDB},   // Space - = [
    {27, 0xDD},  {43, 0xDC},  {39, 0xBA},  {40, 0xDE},   // ] \ ; '
    {41, 0xC0},  {51, 0xBC},  {52, 0xBE},  {53, 0xBF},   // ` , . /
    {86, 0xE2},  {58, 0x14},  {99, 0x2C},  {70, 0x91},   // ISO key left of Z, Caps, PrtSc, Scroll
    {119, 0x13}, {110, 0x2D}, {102, 0x24}, {104, 0x21},  // Pause Insert Home PgUp
    {111, 0x2E}, {107, 0x23}, {109, 0x22}, {106, 0x27},  // Delete End PgDn Right
    {105, 0x25}, {108, 0x28}, {103, 0x26}, {69, 0x90},   // Left Down Up NumLock
    {98, 0x6F},  {55, 0x6A},  {74, 0x6D},  {78, 0x6B},   // keypad / * - +
    {96, 0x0D},  {127, 0x5D}, {125, 0x5B}, {126, 0x5C},  // keypad Enter, Menu, Windows keys
    {29, 0x11},  {97, 0x11},  {42, 0x10},  {54, 0x10},   // Ctrl, Shift
    {56, 0x12},  {100, 0x12}, {138, 0x2F}, {142, 0x5F},  // Alt, Help, Sleep
    {113, 0xAD}, {114, 0xAE}, {115, 0xAF}, {163, 0xB0},  // Mute VolumeDown VolumeUp Next
    {165, 0xB1}, {166, 0xB2}, {164, 0xB3}, {200, 0xB3},  // Previous Stop Play/Pause PlayCD
    {207, 0xB3},                                         // Play
};

// The letter keys by position (US names), rows starting at these codes.
struct LetterRow {
    unsigned first;
    const char* letters;
};
constexpr LetterRow kLetterRows[] = {{16, "QWERTYUIOP"}, {30, "ASDFGHJKL"}, {44, "ZXCVBNM"}};

// Keypad keys with Num Lock on, then off: 0 1 ... 9 and the decimal point.
constexpr unsigned kKeypadCodes[11] = {82, 79, 80, 81, 75, 76, 77, 71, 72, 73, 83};
constexpr int kKeypadNumLock[11] = {0x60, 0x61, 0x62, 0x63, 0x64, 0x65,
                                    0x66, 0x67, 0x68, 0x69, 0x6E};
constexpr int kKeypadNavigation[11] = {0x2D, 0x23, 0x28, 0x22, 0x25, 0x0C,
                                       0x27, 0x24, 0x26, 0x21, 0x2E};

// Keysyms outside Latin-1 for the characters of 0x80-0x9F.  The four with no
// keysym of their own (modifier circumflex, the single angle quotation marks,
// the small tilde) arrive as Unicode keysyms.
struct KeysymChar {
    KeySym keysym;
    uint32_t codePoint;
};
constexpr KeysymChar kKeysymChars[] = {
    {XK_EuroSign, 0x20AC},
    {XK_singlelowquotemark, 0x201A},
    {XK_function, 0x0192},
    {XK_doublelowquotemark, 0x201E},
    {XK_ellipsis, 0x2026},
    {XK_dagger, 0x2020},
    {XK_doubledagger, 0x2021},
    {XK_permille, 0x2030},
    {XK_Scaron, 0x0160},
    {XK_OE, 0x0152},
    {XK_Zcaron, 0x017D},
    {XK_leftsinglequotemark, 0x2018},
    {XK_rightsinglequotemark, 0x2019},
    {XK_leftdoublequotemark, 0x201C},
    {XK_rightdoublequotemark, 0x201D},
    {XK_enfilledcircbullet, 0x2022},
    {XK_endash, 0x2013},
    {XK_emdash, 0x2014},
    {XK_trademark, 0x2122},
    {XK_scaron, 0x0161},
    {XK_oe, 0x0153},
    {XK_zcaron, 0x017E},
    {XK_Ydiaeresis, 0x0178},
};

// Keysyms 0x01000000 + U stand for the Unicode character U.
constexpr KeySym kUnicodeKeysyms = 0x01000000;

}  // namespace

int VirtualKeyOf(unsigned keycode, KeySym layoutKeysym, bool numLock) {
    if (layoutKeysym >= XK_a && layoutKeysym <= XK_z) return 'A' + int(layoutKeysym - XK_a);
    if (keycode < kEvdevOffset) return kUnknownVk;
    const unsigned code = keycode - kEvdevOffset;
    for (const LetterRow& row : kLetterRows) {
        const unsigned length = unsigned(std::strlen(row.letters));
        if (code >= row.first && code < row.first + length) return row.letters[code - row.first];
    }
    if (code >= 2 && code <= 10) return '1' + int(code - 2);
    if (code == 11) return '0';
    if (code >= 59 && code <= 68) return 0x70 + int(code - 59);  // F1-F10
    if (code == 87 || code == 88) return 0x7A + int(code - 87);  // F11, F12
    if (code >= 183 && code <= 194) return 0x7C + int(code - 183);  // F13-F24
    for (int i = 0; i < 11; ++i)
        if (kKeypadCodes[i] == code) return numLock ? kKeypadNumLock[i] : kKeypadNavigation[i];
    for (const KeyVk& key : kKeys)
        if (key.code == code) return key.vk;
    return kUnknownVk;
}

char ControlCharacterOf(unsigned keycode, const Modifiers& modifiers) {
    if (modifiers.ctrl || modifiers.alt || modifiers.altGr) return 0;
    switch (keycode - kEvdevOffset) {
        case 28:
        case 96: return '\r';  // Enter, keypad Enter
        case 1: return 0x1B;
        case 15: return '\t';
        case 14: return 0x08;
        default: return 0;
    }
}

int Windows1252OfKeysym(KeySym keysym) {
    uint32_t codePoint = 0;
    if ((keysym >= 0x20 && keysym <= 0x7E) || (keysym >= 0xA0 && keysym <= 0xFF)) {
        codePoint = uint32_t(keysym);  // Latin-1 keysyms are their characters
    } else if (keysym >= kUnicodeKeysyms && keysym <= kUnicodeKeysyms + 0x10FFFF) {
        codePoint = uint32_t(keysym - kUnicodeKeysyms);
    } else if (keysym >= XK_KP_Multiply && keysym <= XK_KP_9) {
        codePoint = uint32_t(keysym - XK_KP_Space);  // * + , - . / and the digits
    } else if (keysym == XK_KP_Space) {
        codePoint = ' ';
    } else if (keysym == XK_KP_Equal) {
        codePoint = '=';
    } else {
        for (const KeysymChar& c : kKeysymChars)
            if (c.keysym == keysym) codePoint = c.codePoint;
    }
    // Control characters come from the keys' positions alone.
    if (codePoint < 0x20 || codePoint == 0x7F) return -1;
    return platform::UnicodeToCp1252(codePoint);
}

int TypedTextOf(unsigned keycode, KeySym keysym, const Modifiers& modifiers, char* out, int size) {
    if (!out || size <= 0) return 0;
    if (const char c = ControlCharacterOf(keycode, modifiers)) {
        out[0] = c;
        return 1;
    }
    if (!modifiers.altGr && (modifiers.ctrl || modifiers.alt)) return 0;
    const int byte = Windows1252OfKeysym(keysym);
    if (byte < 0) return 0;
    out[0] = char(byte);
    return 1;
}

}  // namespace detail

namespace {

// The real modifiers that a modifier keysym sets, as the server's keymap
// has them now; fallback where the keymap leaves the keysym unbound.
unsigned ModifiersOf(Display* display, KeySym first, KeySym second, unsigned fallback) {
    const unsigned mask = XkbKeysymToModifiers(display, first) | XkbKeysymToModifiers(display, second);
    return mask ? mask : fallback;
}

bool NumLockOn(const XKeyEvent& event) {
    return (event.state & ModifiersOf(event.display, XK_Num_Lock, NoSymbol, Mod2Mask)) != 0;
}

detail::Modifiers ModifiersOfEvent(const XKeyEvent& event) {
    Display* display = event.display;
    const unsigned altGrMask = ModifiersOf(display, XK_ISO_Level3_Shift, XK_Mode_switch, Mod5Mask);
    // A keymap that puts Alt and AltGr on one modifier has AltGr win.
    const unsigned altMask = ModifiersOf(display, XK_Alt_L, XK_Meta_L, Mod1Mask) & ~altGrMask;
    detail::Modifiers modifiers;
    modifiers.ctrl = (event.state & ControlMask) != 0;
    modifiers.alt = (event.state & altMask) != 0;
    modifiers.altGr = (event.state & altGrMask) != 0;
    modifiers.numLock = NumLockOn(event);
    return modifiers;
}

// What the key gives with no modifier in the event's group (layout); a key
// with fewer groups wraps round to its first, as XKB does.
KeySym LayoutKeysym(XKeyEvent* event) {
    const int group = int((event->state >> 13) & 3);
    const KeyCode keycode = KeyCode(event->keycode);
    KeySym keysym = XkbKeycodeToKeysym(event->display, keycode, group, 0);
    if (keysym == NoSymbol && group != 0) keysym = XkbKeycodeToKeysym(event->display, keycode, 0, 0);
    if (keysym == NoSymbol) keysym = XLookupKeysym(event, 0);  // a server without XKB
    return keysym;
}

}  // namespace

int VirtualKey(XKeyEvent* event) {
    if (!event) return kUnknownVk;
    return detail::VirtualKeyOf(event->keycode, LayoutKeysym(event), NumLockOn(*event));
}

int TypedText(XKeyEvent* event, char* out, int size) {
    if (!event || event->type != KeyPress) return 0;
    // XLookupString applies Shift, Caps Lock, Num Lock and the third level
    // to the keysym; its bytes are in the locale's encoding, so the keysym
    // alone is read.  A dead key's keysym types nothing.
    char bytes[16];
    KeySym keysym = NoSymbol;
    XLookupString(event, bytes, sizeof bytes, &keysym, nullptr);
    return detail::TypedTextOf(event->keycode, keysym, ModifiersOfEvent(*event), out, size);
}

}  // namespace x11input
