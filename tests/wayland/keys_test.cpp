// The Wayland backend's key rules against keymaps of xkbcommon's own
// making: an ordinary layout, where keys mean what they mean on X11, and
// the one-level keymap of a virtual keyboard, whose keys sit at any
// keycode and must still name themselves.
#include "platform/backend/wayland/wayland_keys.h"

#include <gtest/gtest.h>

#include <linux/input-event-codes.h>

#include <string>

namespace {

class Keymap {
public:
    explicit Keymap(const char* layout) {
        context_ = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
        xkb_rule_names names = {"evdev", "pc105", layout, "", ""};
        keymap_ = xkb_keymap_new_from_names(context_, &names, XKB_KEYMAP_COMPILE_NO_FLAGS);
        if (keymap_) state_ = xkb_state_new(keymap_);
    }
    Keymap(const std::string& text, bool) {
        context_ = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
        keymap_ = xkb_keymap_new_from_string(context_, text.c_str(), XKB_KEYMAP_FORMAT_TEXT_V1,
                                             XKB_KEYMAP_COMPILE_NO_FLAGS);
        if (keymap_) state_ = xkb_state_new(keymap_);
    }
    ~Keymap() {
        if (state_) xkb_state_unref(state_);
        if (keymap_) xkb_keymap_unref(keymap_);
        xkb_context_unref(context_);
    }
    xkb_state* state() { return state_; }
    // Holds (or lets go of) a key, as the compositor's modifiers would.
    void Hold(unsigned code, bool down) {
        xkb_state_update_key(state_, code + 8, down ? XKB_KEY_DOWN : XKB_KEY_UP);
    }
    std::string Typed(unsigned code) {
        char out[8];
        const int n = waylandkeys::TypedText(state_, code + 8, out, int(sizeof out));
        return std::string(out, size_t(n));
    }
    int Vk(unsigned code) { return waylandkeys::VirtualKey(state_, code + 8); }

private:
    xkb_context* context_ = nullptr;
    xkb_keymap* keymap_ = nullptr;
    xkb_state* state_ = nullptr;
};

TEST(WaylandKeys, AnOrdinaryLayoutMeansWhatX11Does) {
    Keymap us("us");
    ASSERT_NE(us.state(), nullptr) << "no xkb data (xkb-data)";
    struct Case {
        unsigned code;
        int vk;
        const char* text;
    } cases[] = {
        {KEY_A, 'A', "a"},        {KEY_1, '1', "1"},         {KEY_ENTER, 0x0D, "\r"},
        {KEY_ESC, 0x1B, "\x1B"},  {KEY_TAB, 0x09, "\t"},     {KEY_BACKSPACE, 0x08, "\x08"},
        {KEY_SPACE, 0x20, " "},   {KEY_LEFT, 0x25, ""},      {KEY_F1, 0x70, ""},
        {KEY_F12, 0x7B, ""},      {KEY_DELETE, 0x2E, ""},    {KEY_LEFTALT, 0x12, ""},
        {KEY_SEMICOLON, 0xBA, ";"}, {KEY_KPENTER, 0x0D, "\r"}, {KEY_LEFTSHIFT, 0x10, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(us.Vk(c.code), c.vk) << "key " << c.code;
        EXPECT_EQ(us.Typed(c.code), c.text) << "key " << c.code;
    }
    us.Hold(KEY_LEFTSHIFT, true);
    EXPECT_EQ(us.Typed(KEY_A), "A");
    EXPECT_EQ(us.Typed(KEY_1), "!");
    EXPECT_EQ(us.Vk(KEY_1), '1');
    us.Hold(KEY_LEFTSHIFT, false);
    // Ctrl and Alt type nothing, not even the control characters.
    us.Hold(KEY_LEFTCTRL, true);
    EXPECT_EQ(us.Typed(KEY_A), "");
    EXPECT_EQ(us.Typed(KEY_ENTER), "");
    EXPECT_EQ(us.Vk(KEY_A), 'A');
    us.Hold(KEY_LEFTCTRL, false);
    us.Hold(KEY_LEFTALT, true);
    EXPECT_EQ(us.Typed(KEY_B), "");
    us.Hold(KEY_LEFTALT, false);
}

TEST(WaylandKeys, LettersFollowTheLayoutAndAltGrTypes) {
    Keymap de("de");
    ASSERT_NE(de.state(), nullptr) << "no xkb data (xkb-data)";
    // The key at the US Y types z on a German keyboard: it is Z.
    EXPECT_EQ(de.Vk(KEY_Y), 'Z');
    EXPECT_EQ(de.Typed(KEY_Y), "z");
    // Windows-1252 characters beyond ASCII.
    EXPECT_EQ(de.Typed(KEY_SEMICOLON), "\xF6");  // o umlaut
    de.Hold(KEY_RIGHTALT, true);                 // AltGr
    EXPECT_EQ(de.Typed(KEY_Q), "@");
    EXPECT_EQ(de.Typed(KEY_E), "\x80");  // the euro sign
    de.Hold(KEY_RIGHTALT, false);
}

// A virtual keyboard's keymap (wtype's, an on-screen keyboard's): one level,
// each keysym at the next free keycode from 9, which on an ordinary keyboard
// is Escape's place.
TEST(WaylandKeys, AVirtualKeyboardsKeysNameThemselves) {
    const std::string text =
        "xkb_keymap {\n"
        "xkb_keycodes \"v\" { minimum = 8; maximum = 255;\n"
        "  <K1> = 9; <K2> = 10; <K3> = 11; <K4> = 12; <K5> = 13; <K6> = 14; };\n"
        "xkb_types \"v\" { include \"complete\" };\n"
        "xkb_compat \"v\" { include \"complete\" };\n"
        "xkb_symbols \"v\" {\n"
        "  key <K1> { [ a ] }; key <K2> { [ Return ] }; key <K3> { [ K ] };\n"
        "  key <K4> { [ 7 ] }; key <K5> { [ Tab ] }; key <K6> { [ Alt_L ] }; };\n"
        "};\n";
    Keymap virtualKeyboard(text, true);
    ASSERT_NE(virtualKeyboard.state(), nullptr);
    struct Case {
        unsigned code;  // the keycode less 8
        int vk;
        const char* text;
    } cases[] = {
        {1, 'A', "a"}, {2, 0x0D, "\r"}, {3, 'K', "K"}, {4, '7', "7"}, {5, 0x09, "\t"}, {6, 0x12, ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(virtualKeyboard.Vk(c.code), c.vk) << "key " << c.code;
        EXPECT_EQ(virtualKeyboard.Typed(c.code), c.text) << "key " << c.code;
    }
}

TEST(WaylandKeys, NoKeymapMeansAnUnknownKeyAndNoText) {
    char out[4];
    EXPECT_EQ(waylandkeys::VirtualKey(nullptr, 9), 0xFF);
    EXPECT_EQ(waylandkeys::TypedText(nullptr, 9, out, 4), 0);
}

}  // namespace
