// What X key events mean as Windows input: the tables alone (by keycode and
// keysym), then whole key events of a private Xvfb's keymaps, made by hand
// from the keycodes the server gives for keysyms.
#include "tests/x11/private_xvfb.h"

#include <X11/XKBlib.h>
#include <X11/keysym.h>

#include <iterator>
#include <string>

#include "platform/backend/x11/x11_input.h"
#include "platform/backend/x11/x11_input_tables.h"

namespace {

using x11input::detail::Modifiers;

// X keycodes of keys by their Linux input codes.
constexpr unsigned Key(unsigned linuxCode) { return linuxCode + 8; }

TEST(X11InputTables, KeysGoByPositionExceptLettersWhichFollowTheLayout) {
    struct Case {
        unsigned keycode;
        KeySym layoutKeysym;
        bool numLock;
        int vk;
    };
    const Case cases[] = {
        {Key(30), XK_a, false, 'A'},
        // On AZERTY the key in the Q position types 'a'.
        {Key(16), XK_a, false, 'A'},
        // A letter position typing no letter still gives its letter.
        {Key(50), XK_comma, false, 'M'},
        // A punctuation position typing a letter gives that letter.
        {Key(39), XK_m, false, 'M'},
        // Letters of other scripts: the position's letter.
        {Key(44), XK_Cyrillic_ya, false, 'Z'},
        // Digits go by position, whatever the layout types there.
        {Key(2), XK_ampersand, false, '1'},
        {Key(11), XK_agrave, false, '0'},
        {Key(59), XK_F1, false, 0x70},
        {Key(88), XK_F12, false, 0x7B},
        {Key(183), XK_F13, false, 0x7C},
        {Key(194), XK_F24, false, 0x87},
        {Key(28), XK_Return, false, 0x0D},
        {Key(96), XK_KP_Enter, false, 0x0D},
        {Key(1), XK_Escape, false, 0x1B},
        {Key(54), XK_Shift_R, false, 0x10},
        {Key(97), XK_Control_R, false, 0x11},
        {Key(100), XK_ISO_Level3_Shift, false, 0x12},
        {Key(105), XK_Left, false, 0x25},
        {Key(104), XK_Prior, false, 0x21},
        {Key(111), XK_Delete, false, 0x2E},
        {Key(99), XK_Print, false, 0x2C},
        {Key(127), XK_Menu, false, 0x5D},
        {Key(39), XK_odiaeresis, false, 0xBA},
        {Key(43), XK_numbersign, false, 0xDC},
        {Key(86), XK_less, false, 0xE2},
        // The keypad: digits with Num Lock, navigation without.
        {Key(82), XK_KP_Insert, true, 0x60},
        {Key(71), XK_KP_Home, true, 0x67},
        {Key(83), XK_KP_Delete, true, 0x6E},
        {Key(71), XK_KP_Home, false, 0x24},
        {Key(80), XK_KP_Down, false, 0x28},
        {Key(82), XK_KP_Insert, false, 0x2D},
        {Key(76), XK_KP_Begin, false, 0x0C},
        {Key(55), XK_KP_Multiply, false, 0x6A},
        // Keys no table knows still arrive.
        {Key(156), XK_VoidSymbol, false, x11input::kUnknownVk},
        {Key(248), NoSymbol, false, x11input::kUnknownVk},
        {3, NoSymbol, false, x11input::kUnknownVk},
    };
    for (const Case& c : cases)
        EXPECT_EQ(x11input::detail::VirtualKeyOf(c.keycode, c.layoutKeysym, c.numLock), c.vk)
            << "keycode " << c.keycode << " keysym 0x" << std::hex << c.layoutKeysym;
}

TEST(X11InputTables, KeysymsTypeTheirWindows1252Characters) {
    struct Case {
        KeySym keysym;
        int byte;
    };
    const Case cases[] = {
        {XK_a, 'a'},
        {XK_asciitilde, '~'},
        {XK_sterling, 0xA3},
        {XK_ydiaeresis, 0xFF},
        {XK_EuroSign, 0x80},
        {0x010020AC, 0x80},  // the euro as a Unicode keysym
        {0x01000153, 0x9C},  // oe
        {0x01002039, 0x8B},  // single left angle quotation mark
        {0x0aa9, 0x97},      // em dash
        {0x0afe, 0x84},      // double low quotation mark
        {0x13be, 0x9F},      // Y with diaeresis
        {XK_Scaron, 0x8A},
        {XK_KP_5, '5'},
        {XK_KP_Decimal, '.'},
        {XK_KP_Add, '+'},
        {XK_KP_Equal, '='},
        {XK_KP_Space, ' '},
        // Nothing for keys that type no character of the code page.
        {XK_dead_acute, -1},
        {XK_Multi_key, -1},
        {XK_Return, -1},
        {XK_KP_Enter, -1},
        {XK_ISO_Left_Tab, -1},
        {XK_Home, -1},
        {XK_Cyrillic_zhe, -1},
        {0x01000416, -1},  // Cyrillic Zhe as a Unicode keysym
        {0x01000085, -1},  // a C1 control
        {0x01000008, -1},  // a control character
        {0x0100007F, -1},
        {NoSymbol, -1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(x11input::detail::Windows1252OfKeysym(c.keysym), c.byte)
            << "keysym 0x" << std::hex << c.keysym;
}

TEST(X11InputTables, ShortcutModifiersTypeNothingButAltGrTypes) {
    Modifiers none, ctrl, alt, altGr, ctrlAltGr;
    ctrl.ctrl = true;
    alt.alt = true;
    altGr.altGr = true;
    ctrlAltGr.ctrl = ctrlAltGr.altGr = true;
    struct Case {
        unsigned keycode;
        KeySym keysym;
        Modifiers modifiers;
        std::string text;
    };
    const Case cases[] = {
        {Key(30), XK_a, none, "a"},
        {Key(30), XK_a, ctrl, ""},
        {Key(30), XK_a, alt, ""},
        {Key(18), XK_EuroSign, altGr, "\x80"},
        {Key(18), XK_EuroSign, ctrlAltGr, "\x80"},
        // The control characters come by position, not by keysym.
        {Key(28), XK_Return, none, "\r"},
        {Key(96), XK_KP_Enter, none, "\r"},
        {Key(1), XK_Escape, none, "\x1B"},
        {Key(15), XK_ISO_Left_Tab, none, "\t"},
        {Key(14), XK_BackSpace, none, "\x08"},
        {Key(28), XK_Return, ctrl, ""},
        {Key(1), XK_Escape, alt, ""},
        {Key(28), XK_Return, altGr, ""},
        {Key(111), XK_Delete, none, ""},
    };
    for (const Case& c : cases) {
        char out[4] = {};
        const int n = x11input::detail::TypedTextOf(c.keycode, c.keysym, c.modifiers, out, 4);
        EXPECT_EQ(std::string(out, size_t(n)), c.text) << "keycode " << c.keycode;
    }
    char out[1];
    EXPECT_EQ(x11input::detail::TypedTextOf(Key(30), XK_a, none, out, 0), 0);
}

// ---- key events of a real keymap ---------------------------------------

class X11Input : public x11test::XvfbTest {
protected:
    // A press of the key the server's keymap has for keysym.
    XKeyEvent Press(Display* d, KeySym keysym, unsigned state = 0) {
        XKeyEvent event = {};
        event.type = KeyPress;
        event.display = d;
        event.window = DefaultRootWindow(d);
        event.root = event.window;
        event.keycode = XKeysymToKeycode(d, keysym);
        event.state = state;
        event.same_screen = True;
        EXPECT_NE(event.keycode, 0u) << "no key for keysym 0x" << std::hex << keysym;
        return event;
    }

    static std::string Typed(XKeyEvent event) {
        char out[8] = {};
        const int n = x11input::TypedText(&event, out, sizeof out);
        return std::string(out, size_t(n > 0 ? n : 0));
    }

    static unsigned MaskOf(Display* d, KeySym modifier) { return XkbKeysymToModifiers(d, modifier); }

    struct Case {
        KeySym keysym;
        unsigned state;
        int vk;
        std::string text;
    };
    void Check(Display* d, const Case* cases, size_t count) {
        for (size_t i = 0; i < count; ++i) {
            const Case& c = cases[i];
            XKeyEvent event = Press(d, c.keysym, c.state);
            EXPECT_EQ(x11input::VirtualKey(&event), c.vk)
                << "keysym 0x" << std::hex << c.keysym << " state 0x" << c.state;
            EXPECT_EQ(Typed(event), c.text)
                << "keysym 0x" << std::hex << c.keysym << " state 0x" << c.state;
        }
    }
};

TEST_F(X11Input, UsKeyboardGivesTheKeysAndCharactersOfWindows) {
    const unsigned numLock = MaskOf(display_, XK_Num_Lock);
    const unsigned alt = MaskOf(display_, XK_Alt_L);
    ASSERT_NE(numLock, 0u);
    ASSERT_NE(alt, 0u);
    const Case cases[] = {
        {XK_a, 0, 'A', "a"},
        {XK_a, ShiftMask, 'A', "A"},
        {XK_a, LockMask, 'A', "A"},
        {XK_1, ShiftMask, '1', "!"},
        {XK_semicolon, 0, 0xBA, ";"},
        {XK_space, 0, 0x20, " "},
        {XK_Return, 0, 0x0D, "\r"},
        {XK_KP_Enter, numLock, 0x0D, "\r"},
        {XK_Escape, 0, 0x1B, "\x1B"},
        {XK_Tab, ShiftMask, 0x09, "\t"},
        {XK_BackSpace, 0, 0x08, "\x08"},
        {XK_Delete, 0, 0x2E, ""},
        {XK_Left, 0, 0x25, ""},
        {XK_F1, 0, 0x70, ""},
        {XK_F12, 0, 0x7B, ""},
        {XK_KP_7, numLock, 0x67, "7"},
        {XK_KP_7, 0, 0x24, ""},
        {XK_KP_Delete, numLock, 0x6E, "."},  // the decimal point with Num Lock
        {XK_KP_Multiply, 0, 0x6A, "*"},
        {XK_a, ControlMask, 'A', ""},
        {XK_a, alt, 'A', ""},
        {XK_Return, ControlMask, 0x0D, ""},
    };
    Check(display_, cases, std::size(cases));

    // A release types nothing but names its key.
    XKeyEvent release = Press(display_, XK_a);
    release.type = KeyRelease;
    EXPECT_EQ(x11input::VirtualKey(&release), 'A');
    EXPECT_EQ(Typed(release), "");
    // A keycode the keymap leaves empty still gives a key.
    XKeyEvent unknown = Press(display_, XK_a);
    unknown.keycode = 255;
    EXPECT_EQ(x11input::VirtualKey(&unknown), x11input::kUnknownVk);
    EXPECT_EQ(Typed(unknown), "");
}

TEST_F(X11Input, LettersFollowALayoutThatMovesThem) {
    // An AZERTY-like change of the core map: 'a' and 'q' swap places, the M
    // position types a comma and the semicolon position an 'm'.
    struct Remap {
        unsigned keycode;
        KeySym lower, upper;
    };
    const Remap remaps[] = {
        {Key(16), XK_a, XK_A},
        {Key(30), XK_q, XK_Q},
        {Key(50), XK_comma, XK_question},
        {Key(39), XK_m, XK_M},
    };
    for (const Remap& r : remaps) {
        KeySym syms[2] = {r.lower, r.upper};
        XChangeKeyboardMapping(display_, int(r.keycode), 2, syms, 1);
    }
    XSync(display_, False);
    // A new client reads the keymap as it is now.
    Display* d = Open();
    ASSERT_NE(d, nullptr);
    ASSERT_EQ(XKeysymToKeycode(d, XK_a), Key(16));
    const Case cases[] = {
        {XK_a, 0, 'A', "a"},
        {XK_q, ShiftMask, 'Q', "Q"},
        {XK_comma, 0, 'M', ","},
        {XK_m, 0, 'M', "m"},
    };
    Check(d, cases, std::size(cases));
    EXPECT_TRUE(x11test::RecordedErrors().empty());
}

TEST_F(X11Input, GermanKeyboardTypesWithAltGrAndDeadKeysTypeNothing) {
    if (x11test::RunProgram({"setxkbmap", "-display", server_.name(), "de"}) != 0)
        GTEST_SKIP() << "setxkbmap cannot load the German layout";
    Display* d = Open();
    ASSERT_NE(d, nullptr);
    const unsigned altGr = MaskOf(d, XK_ISO_Level3_Shift);
    ASSERT_NE(altGr, 0u);
    const Case cases[] = {
        {XK_z, 0, 'Z', "z"},  // in the Y position
        {XK_y, 0, 'Y', "y"},
        {XK_e, altGr, 'E', "\x80"},
        {XK_q, altGr, 'Q', "@"},
        {XK_3, ShiftMask, '3', "\xA7"},
        {XK_adiaeresis, 0, 0xDE, "\xE4"},
        {XK_ssharp, 0, 0xBD, "\xDF"},
        {XK_dead_circumflex, 0, 0xC0, ""},
    };
    Check(d, cases, std::size(cases));
}

TEST_F(X11Input, ASecondLayoutOfAnotherScriptKeepsThePositionsLetters) {
    if (x11test::RunProgram({"setxkbmap", "-display", server_.name(), "us,ru"}) != 0)
        GTEST_SKIP() << "setxkbmap cannot load the US and Russian layouts";
    Display* d = Open();
    ASSERT_NE(d, nullptr);
    const unsigned russian = 1u << 13;  // the second group, as the event's state has it
    const Case cases[] = {
        {XK_a, 0, 'A', "a"},
        {XK_a, russian, 'A', ""},  // Cyrillic ef: no character of the code page
        {XK_Escape, russian, 0x1B, "\x1B"},
        {XK_F5, russian, 0x74, ""},
    };
    Check(d, cases, std::size(cases));
}

}  // namespace
