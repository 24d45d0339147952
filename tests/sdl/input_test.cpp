// The SDL backend's input tables: virtual keys, the characters keys type, and
// the modifiers under which text counts.  The event loop around them is exercised under
// Xvfb by the end-to-end tests.
#include <gtest/gtest.h>

#include "platform/backend/sdl/sdl_input.h"

namespace {

TEST(SdlInput, VirtualKeys) {
    struct Case {
        SDL_Scancode scancode;
        SDL_Keycode keycode;
        Uint16 modifiers;
        int vk;
    };
    const Case cases[] = {
        // Letters follow the layout: on AZERTY the key in the Q position types 'a'.
        {SDL_SCANCODE_Q, SDLK_a, 0, 'A'},
        {SDL_SCANCODE_Z, SDLK_z, 0, 'Z'},
        // A letter position typing no letter still gives its letter.
        {SDL_SCANCODE_M, SDLK_COMMA, 0, 'M'},
        // Digits go by position, whatever the layout types there.
        {SDL_SCANCODE_1, SDLK_AMPERSAND, 0, '1'},
        {SDL_SCANCODE_0, SDLK_0, 0, '0'},
        {SDL_SCANCODE_F1, SDLK_F1, 0, 0x70},
        {SDL_SCANCODE_F12, SDLK_F12, 0, 0x7B},
        {SDL_SCANCODE_F13, SDLK_F13, 0, 0x7C},
        {SDL_SCANCODE_F24, SDLK_F24, 0, 0x87},
        {SDL_SCANCODE_RETURN, SDLK_RETURN, 0, 0x0D},
        {SDL_SCANCODE_KP_ENTER, SDLK_KP_ENTER, 0, 0x0D},
        {SDL_SCANCODE_ESCAPE, SDLK_ESCAPE, 0, 0x1B},
        {SDL_SCANCODE_RSHIFT, SDLK_RSHIFT, 0, 0x10},
        {SDL_SCANCODE_RCTRL, SDLK_RCTRL, 0, 0x11},
        {SDL_SCANCODE_LALT, SDLK_LALT, 0, 0x12},
        {SDL_SCANCODE_LEFT, SDLK_LEFT, 0, 0x25},
        {SDL_SCANCODE_DOWN, SDLK_DOWN, 0, 0x28},
        {SDL_SCANCODE_PAGEUP, SDLK_PAGEUP, 0, 0x21},
        {SDL_SCANCODE_DELETE, SDLK_DELETE, 0, 0x2E},
        // The keypad: digits with Num Lock, navigation without.
        {SDL_SCANCODE_KP_0, SDLK_KP_0, KMOD_NUM, 0x60},
        {SDL_SCANCODE_KP_7, SDLK_KP_7, KMOD_NUM, 0x67},
        {SDL_SCANCODE_KP_PERIOD, SDLK_KP_PERIOD, KMOD_NUM, 0x6E},
        {SDL_SCANCODE_KP_7, SDLK_KP_7, 0, 0x24},
        {SDL_SCANCODE_KP_2, SDLK_KP_2, 0, 0x28},
        {SDL_SCANCODE_KP_0, SDLK_KP_0, 0, 0x2D},
        {SDL_SCANCODE_KP_MULTIPLY, SDLK_KP_MULTIPLY, 0, 0x6A},
        {SDL_SCANCODE_SEMICOLON, SDLK_SEMICOLON, 0, 0xBA},
        // Keys no table knows still arrive.
        {SDL_SCANCODE_AC_BOOKMARKS, SDLK_AC_BOOKMARKS, 0, sdl::kUnknownVk},
        {SDL_SCANCODE_UNKNOWN, SDLK_UNKNOWN, 0, sdl::kUnknownVk},
    };
    for (const Case& c : cases)
        EXPECT_EQ(sdl::VirtualKey(c.scancode, c.keycode, c.modifiers), c.vk)
            << SDL_GetScancodeName(c.scancode) << " modifiers " << c.modifiers;
}

TEST(SdlInput, ControlCharactersAndModifiers) {
    EXPECT_EQ(sdl::ControlCharacter(SDL_SCANCODE_RETURN, 0), '\r');
    EXPECT_EQ(sdl::ControlCharacter(SDL_SCANCODE_KP_ENTER, KMOD_NUM), '\r');
    EXPECT_EQ(sdl::ControlCharacter(SDL_SCANCODE_ESCAPE, 0), 0x1B);
    EXPECT_EQ(sdl::ControlCharacter(SDL_SCANCODE_TAB, KMOD_LSHIFT), '\t');
    EXPECT_EQ(sdl::ControlCharacter(SDL_SCANCODE_BACKSPACE, 0), 0x08);
    EXPECT_EQ(sdl::ControlCharacter(SDL_SCANCODE_A, 0), 0);
    EXPECT_EQ(sdl::ControlCharacter(SDL_SCANCODE_RETURN, KMOD_LALT), 0);
    EXPECT_EQ(sdl::ControlCharacter(SDL_SCANCODE_ESCAPE, KMOD_RCTRL), 0);

    EXPECT_TRUE(sdl::TypesText(0));
    EXPECT_TRUE(sdl::TypesText(KMOD_LSHIFT | KMOD_CAPS));
    EXPECT_FALSE(sdl::TypesText(KMOD_LALT));
    EXPECT_FALSE(sdl::TypesText(KMOD_LCTRL));
    // AltGr types the third level of many layouts (an at sign, a euro).
    EXPECT_TRUE(sdl::TypesText(KMOD_RALT));
}

}  // namespace
