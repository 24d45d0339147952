// Wayland key events as Windows input.  See wayland_keys.h.  Keysyms are
// X's, so the X11 backend's tables give the keys' positions and the
// characters of keysyms.
#include "platform/backend/wayland/wayland_keys.h"

#include <xkbcommon/xkbcommon-keysyms.h>

#include "platform/backend/x11/x11_input_tables.h"

namespace waylandkeys {
namespace {

// As on X11: a key no table knows still reaches the application.
constexpr int kUnknownVk = 0xFF;

struct NamedKey {
    xkb_keysym_t keysym;
    int vk;
};

// Keys that are what their keysym says wherever they sit.  The keypad's
// keys are left to their positions, which Num Lock reads differently.
constexpr NamedKey kNamedKeys[] = {
    {XKB_KEY_Return, 0x0D},      {XKB_KEY_Escape, 0x1B},     {XKB_KEY_Tab, 0x09},
    {XKB_KEY_ISO_Left_Tab, 0x09}, {XKB_KEY_BackSpace, 0x08}, {XKB_KEY_space, 0x20},
    {XKB_KEY_Left, 0x25},        {XKB_KEY_Up, 0x26},         {XKB_KEY_Right, 0x27},
    {XKB_KEY_Down, 0x28},        {XKB_KEY_Home, 0x24},       {XKB_KEY_End, 0x23},
    {XKB_KEY_Prior, 0x21},       {XKB_KEY_Next, 0x22},       {XKB_KEY_Insert, 0x2D},
    {XKB_KEY_Delete, 0x2E},      {XKB_KEY_Shift_L, 0x10},    {XKB_KEY_Shift_R, 0x10},
    {XKB_KEY_Control_L, 0x11},   {XKB_KEY_Control_R, 0x11},  {XKB_KEY_Alt_L, 0x12},
    {XKB_KEY_Alt_R, 0x12},       {XKB_KEY_Caps_Lock, 0x14},  {XKB_KEY_Pause, 0x13},
    {XKB_KEY_Print, 0x2C},       {XKB_KEY_Scroll_Lock, 0x91}, {XKB_KEY_Num_Lock, 0x90},
    {XKB_KEY_Menu, 0x5D},        {XKB_KEY_Super_L, 0x5B},    {XKB_KEY_Super_R, 0x5C},
    {XKB_KEY_Help, 0x2F},
};

// What the key gives at its first level in the state's layout.
xkb_keysym_t LayoutKeysym(xkb_state* state, xkb_keycode_t keycode) {
    xkb_keymap* keymap = xkb_state_get_keymap(state);
    const xkb_layout_index_t layout = xkb_state_key_get_layout(state, keycode);
    if (layout == XKB_LAYOUT_INVALID) return XKB_KEY_NoSymbol;
    const xkb_keysym_t* syms = nullptr;
    if (xkb_keymap_key_get_syms_by_level(keymap, keycode, layout, 0, &syms) < 1) return XKB_KEY_NoSymbol;
    return syms[0];
}

bool Active(xkb_state* state, const char* name) {
    return xkb_state_mod_name_is_active(state, name, XKB_STATE_MODS_EFFECTIVE) > 0;
}

}  // namespace

int VirtualKey(xkb_state* state, xkb_keycode_t keycode) {
    if (!state) return kUnknownVk;
    const xkb_keysym_t layout = LayoutKeysym(state, keycode);
    if (layout >= XKB_KEY_F1 && layout <= XKB_KEY_F24) return 0x70 + int(layout - XKB_KEY_F1);
    // A keymap of one level (a virtual keyboard's) has capitals and
    // digits there; an ordinary one has them where positions say the same.
    if (layout >= XKB_KEY_A && layout <= XKB_KEY_Z) return 'A' + int(layout - XKB_KEY_A);
    if (layout >= XKB_KEY_0 && layout <= XKB_KEY_9) return '0' + int(layout - XKB_KEY_0);
    for (const NamedKey& key : kNamedKeys)
        if (key.keysym == layout) return key.vk;
    return x11input::detail::VirtualKeyOf(keycode, layout, Active(state, XKB_MOD_NAME_NUM));
}

int TypedText(xkb_state* state, xkb_keycode_t keycode, char* out, int size) {
    if (!state || !out || size <= 0) return 0;
    x11input::detail::Modifiers modifiers;
    modifiers.ctrl = Active(state, XKB_MOD_NAME_CTRL);
    // AltGr is the third level's shift, Mod5 in every usual keymap; a
    // keymap that puts Alt there too has AltGr win.
    modifiers.altGr = Active(state, "Mod5");
    modifiers.alt = Active(state, XKB_MOD_NAME_ALT) && !modifiers.altGr;
    const xkb_keysym_t keysym = xkb_state_key_get_one_sym(state, keycode);
    char control = 0;
    switch (LayoutKeysym(state, keycode)) {
    case XKB_KEY_Return:
    case XKB_KEY_KP_Enter: control = '\r'; break;
    case XKB_KEY_Escape: control = 0x1B; break;
    case XKB_KEY_Tab:
    case XKB_KEY_ISO_Left_Tab: control = '\t'; break;
    case XKB_KEY_BackSpace: control = 0x08; break;
    default: break;
    }
    if (control) {
        if (modifiers.ctrl || modifiers.alt || modifiers.altGr) return 0;
        out[0] = control;
        return 1;
    }
    if (!modifiers.altGr && (modifiers.ctrl || modifiers.alt)) return 0;
    const int byte = x11input::detail::Windows1252OfKeysym(keysym);
    if (byte < 0) return 0;
    out[0] = char(byte);
    return 1;
}

}  // namespace waylandkeys
