// SDL key and text events as Windows virtual keys and Windows-1252
// characters.  See sdl_input.h.
#include "platform/backend/sdl/sdl_input.h"

namespace sdl {
namespace {

// Turns SDL key events into virtual-key codes and control characters. VirtualKey works out
// letters, digits and function keys by arithmetic, sends keypad keys through KeypadIndex to one of
// two tables, and searches the kKeys pairs last. TypesText and ControlCharacter look at the
// modifiers on their own, and nothing here keeps state between calls.
struct KeyVk {
    SDL_Scancode scancode;
    int vk;
};

// Keys by position.  Punctuation keys get the codes of a US keyboard, the
// layout Windows names them after.
constexpr KeyVk kKeys[] = {
    {SDL_SCANCODE_RETURN, 0x0D},       {SDL_SCANCODE_ESCAPE, 0x1B},
    {SDL_SCANCODE_BACKSPACE, 0x08},    {SDL_SCANCODE_TAB, 0x09},
    {SDL_SCANCODE_SPACE, 0x20},        {SDL_SCANCODE_MINUS, 0xBD},
    {SDL_SCANCODE_EQUALS, 0xBB},       {SDL_SCANCODE_LEFTBRACKET, 0xDB},
    {SDL_SCANCODE_RIGHTBRACKET, 0xDD}, {SDL_SCANCODE_BACKSLASH, 0xDC},
    {SDL_SCANCODE_NONUSHASH, 0xDC},    {SDL_SCANCODE_SEMICOLON, 0xBA},
    {SDL_SCANCODE_APOSTROPHE, 0xDE},   {SDL_SCANCODE_GRAVE, 0xC0},
    {SDL_SCANCODE_COMMA, 0xBC},        {SDL_SCANCODE_PERIOD, 0xBE},
    {SDL_SCANCODE_SLASH, 0xBF},        {SDL_SCANCODE_NONUSBACKSLASH, 0xE2},
    {SDL_SCANCODE_CAPSLOCK, 0x14},     {SDL_SCANCODE_PRINTSCREEN, 0x2C},
    {SDL_SCANCODE_SCROLLLOCK, 0x91},   {SDL_SCANCODE_PAUSE, 0x13},
    {SDL_SCANCODE_INSERT, 0x2D},       {SDL_SCANCODE_HOME, 0x24},
    {SDL_SCANCODE_PAGEUP, 0x21},       {SDL_SCANCODE_DELETE, 0x2E},
    {SDL_SCANCODE_END, 0x23},          {SDL_SCANCODE_PAGEDOWN, 0x22},
    {SDL_SCANCODE_RIGHT, 0x27},        {SDL_SCANCODE_LEFT, 0x25},
    {SDL_SCANCODE_DOWN, 0x28},         {SDL_SCANCODE_UP, 0x26},
    {SDL_SCANCODE_NUMLOCKCLEAR, 0x90}, {SDL_SCANCODE_KP_DIVIDE, 0x6F},
    {SDL_SCANCODE_KP_MULTIPLY, 0x6A},  {SDL_SCANCODE_KP_MINUS, 0x6D},
    {SDL_SCANCODE_KP_PLUS, 0x6B},      {SDL_SCANCODE_KP_ENTER, 0x0D},
    {SDL_SCANCODE_APPLICATION, 0x5D},  {SDL_SCANCODE_LGUI, 0x5B},
    {SDL_SCANCODE_RGUI, 0x5C},         {SDL_SCANCODE_LCTRL, 0x11},
    {SDL_SCANCODE_RCTRL, 0x11},        {SDL_SCANCODE_LSHIFT, 0x10},
    {SDL_SCANCODE_RSHIFT, 0x10},       {SDL_SCANCODE_LALT, 0x12},
    {SDL_SCANCODE_RALT, 0x12},         {SDL_SCANCODE_HELP, 0x2F},
    {SDL_SCANCODE_SLEEP, 0x5F},        {SDL_SCANCODE_MUTE, 0xAD},
    {SDL_SCANCODE_VOLUMEDOWN, 0xAE},   {SDL_SCANCODE_VOLUMEUP, 0xAF},
    {SDL_SCANCODE_AUDIONEXT, 0xB0},    {SDL_SCANCODE_AUDIOPREV, 0xB1},
    {SDL_SCANCODE_AUDIOSTOP, 0xB2},    {SDL_SCANCODE_AUDIOPLAY, 0xB3},
};

// Keypad keys with Num Lock on, then off: 0 1 ... 9 and the decimal point.
constexpr int kKeypadNumLock[11] = {0x60, 0x61, 0x62, 0x63, 0x64, 0x65,
                                    0x66, 0x67, 0x68, 0x69, 0x6E};
constexpr int kKeypadNavigation[11] = {0x2D, 0x23, 0x28, 0x22, 0x25, 0x0C,
                                       0x27, 0x24, 0x26, 0x21, 0x2E};

// Gives the column shared by both keypad tables, or -1 for a key outside them. SDL numbers keypad
// 1 to 9 in a row with 0 after them, so 0 has its own test. Keypad 7 gives 7, which is 0x67 with
// Num Lock on and 0x24 with it off.
int KeypadIndex(SDL_Scancode scancode) {
    if (scancode == SDL_SCANCODE_KP_0) return 0;
    if (scancode >= SDL_SCANCODE_KP_1 && scancode <= SDL_SCANCODE_KP_9)
        return scancode - SDL_SCANCODE_KP_1 + 1;
    if (scancode == SDL_SCANCODE_KP_PERIOD) return 10;
    return -1;
}

}  // namespace

int VirtualKey(SDL_Scancode scancode, SDL_Keycode keycode, Uint16 modifiers) {
    // The layout's letter is tried before the position: on a French keyboard the key in the US Q
    // place types 'a' and so gives 'A'.
    if (keycode >= SDLK_a && keycode <= SDLK_z) return 'A' + (keycode - SDLK_a);
    // Reached when the layout gives no Latin letter, as on a Cyrillic one; the key's US position
    // then supplies the letter.
    if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z)
        return 'A' + (scancode - SDL_SCANCODE_A);
    // SDL's digits run 1 to 9 and then 0, while the character codes start at 0, so 0 cannot share
    // this sum.
    if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_9)
        return '1' + (scancode - SDL_SCANCODE_1);
    if (scancode == SDL_SCANCODE_0) return '0';
    if (scancode >= SDL_SCANCODE_F1 && scancode <= SDL_SCANCODE_F12)
        return 0x70 + (scancode - SDL_SCANCODE_F1);
    // SDL's F13 does not follow its F12, though the virtual keys do run on (0x7B, then 0x7C),
    // hence two ranges.
    if (scancode >= SDL_SCANCODE_F13 && scancode <= SDL_SCANCODE_F24)
        return 0x7C + (scancode - SDL_SCANCODE_F13);
    const int keypad = KeypadIndex(scancode);
    if (keypad >= 0)
        return (modifiers & KMOD_NUM) ? kKeypadNumLock[keypad] : kKeypadNavigation[keypad];
    for (const KeyVk& key : kKeys)
        if (key.scancode == scancode) return key.vk;
    return kUnknownVk;
}

bool TypesText(Uint16 modifiers) {
    // Tested first, so that right Alt still types when Ctrl is reported down with it.
    if (modifiers & KMOD_RALT) return true;
    return !(modifiers & (KMOD_CTRL | KMOD_LALT));
}

char ControlCharacter(SDL_Scancode scancode, Uint16 modifiers) {
    // KMOD_ALT covers both Alt keys, so right Alt suppresses these characters although TypesText
    // lets it type.
    if (modifiers & (KMOD_CTRL | KMOD_ALT)) return 0;
    switch (scancode) {
        case SDL_SCANCODE_RETURN:
        case SDL_SCANCODE_KP_ENTER: return '\r';
        case SDL_SCANCODE_ESCAPE: return 0x1B;
        case SDL_SCANCODE_TAB: return '\t';
        case SDL_SCANCODE_BACKSPACE: return 0x08;
        default: return 0;
    }
}

}  // namespace sdl
