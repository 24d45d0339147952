# The configuration's windows as window managers take them, with none,
# under openbox and under twm (whose focus follows the pointer): every
# window of the class "kelvora", "Kelvora", with nothing to minimise,
# maximise or resize it; the owned dialogs (the Demoraliser options, the
# information page) and a message box typed as dialogs, modal, transient
# for the configuration dialog.  A click on the
# disabled owner, or the owner raised by the manager, brings its dialog
# back over it with the keyboard, and the keys then reach the dialog.
source "$(dirname "$0")/lib.sh" "$@"
source "$(dirname "$0")/window_managers.sh"
BOX="ScreenSaver.QUIRN"

# A property's value as xprop prints it after "= ".
prop() {
    xprop -id "$1" "$2" 2>/dev/null | sed -n 's/^[^=]*= //p'
}
expect_prop() {
    local got
    got=$(prop "$1" "$2")
    [ "$got" = "$3" ] || e2e_fail "$manager: $4: $2 is '$got', not '$3'"
}
# Move and close, no resizing, minimising or maximising; border, title and
# menu.
MOTIF="0x3, 0x24, 0x1a, 0x0, 0x0"
expect_owned() {
    local id=$1 what=$2 owner=$3
    expect_prop "$id" WM_CLASS '"kelvora", "Kelvora"' "$what"
    expect_prop "$id" _NET_WM_WINDOW_TYPE _NET_WM_WINDOW_TYPE_DIALOG "$what"
    expect_prop "$id" _NET_WM_STATE _NET_WM_STATE_MODAL "$what"
    expect_prop "$id" _MOTIF_WM_HINTS "$MOTIF" "$what"
    local transient
    transient=$(xprop -id "$id" WM_TRANSIENT_FOR | sed -n 's/.*window id # //p')
    [ "$((transient))" = "$((owner))" ] || e2e_fail "$manager: $what is transient for '$transient'"
    xprop -id "$id" WM_NORMAL_HINTS | grep -q "program specified minimum size" ||
        e2e_fail "$manager: $what has no fixed size"
}

stacked_above() { "$KELVORA_X11" above "$1" "$2"; }
# Keys to a window that takes them.
keys_to() {
    e2e_wm_focus "$1"
    e2e_key "${@:2}"
}
# The owner raised: the dialog comes back over it.  The owner clicked
# beside its dialog (moved out of the way): the dialog has the focus and
# stays over it.
owner_brings_up() {
    local owner=$1 dialog=$2 what=$3 ox oy ow oh dx dy dw dh
    read -r ox oy ow oh < <(e2e_wm_geometry "$owner")
    read -r dx dy dw dh < <(e2e_wm_geometry "$dialog")
    [ "$dx" -lt $((ox + ow)) ] && [ "$ox" -lt $((dx + dw)) ] && [ "$dy" -lt $((oy + oh)) ] &&
        [ "$oy" -lt $((dy + dh)) ] || e2e_fail "$manager: $what does not lie over its owner"
    xdotool windowraise "$owner"
    e2e_wm_poll "$what does not come back over its owner raised" stacked_above "$dialog" "$owner"
    xdotool windowmove --sync "$dialog" 470 300 2>/dev/null || xdotool windowmove "$dialog" 470 300
    e2e_mouse $((ox + 20)) $((oy + oh / 2))
    xdotool click 1 || e2e_fail "cannot click"
    e2e_wm_poll "a click on the owner leaves $what without the focus" e2e_has_focus "$dialog"
    e2e_wm_poll "a click on the owner leaves it over $what" stacked_above "$dialog" "$owner"
}

scenario() {
    local manager=$1
    e2e_write_ini ScreenSaver.QUIRN Totaliser=1 Lines=9
    e2e_start "config-$manager" "$KELVORA"
    local pid=$E2E_PID main options info box
    main=$(e2e_wait_window "$E2E_CONFIGURE")
    expect_prop "$main" WM_CLASS '"kelvora", "Kelvora"' "the dialog"
    expect_prop "$main" _NET_WM_WINDOW_TYPE _NET_WM_WINDOW_TYPE_NORMAL "the dialog"
    expect_prop "$main" _MOTIF_WM_HINTS "$MOTIF" "the dialog"

    keys_to "$main" alt+o
    options=$(e2e_wait_window "$E2E_OPTIONS")
    expect_owned "$options" "the Demoraliser options" "$main"
    e2e_wm_poll "the Demoraliser options have no focus" e2e_has_focus "$options"
    owner_brings_up "$main" "$options" "the Demoraliser options"
    e2e_shot "$E2E_SHOTS/wm-$manager-options.png"
    e2e_key Escape
    e2e_wait_window_gone "$E2E_OPTIONS"

    # The information page: owned and modal too; Return closes it.
    keys_to "$main" alt+i
    info=$(e2e_wait_window "$E2E_INFORMATION")
    expect_owned "$info" "the information page" "$main"
    e2e_wm_poll "the information page has no focus" e2e_has_focus "$info"
    e2e_key Return
    e2e_wait_window_gone "$E2E_INFORMATION"

    # OK with the lines out of range: the message box, its owner clicked.
    keys_to "$main" Return
    box=$(e2e_wait_window "$BOX")
    expect_owned "$box" "the message box" "$main"
    e2e_wm_poll "the message box has no focus" e2e_has_focus "$box"
    owner_brings_up "$main" "$box" "the message box"
    e2e_key Return
    e2e_wait_window_gone "$BOX"
    keys_to "$main" Escape
    e2e_expect_exit "$pid" 1
}

e2e_wm_each scenario
echo "window managers: none, openbox and twm keep each dialog over its owner, with the keys"
