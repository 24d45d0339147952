# The configuration's windows as window managers take them, with none,
# under openbox and under twm (whose focus follows the pointer): every
# window of the class "kelvora", "Kelvora", with nothing to minimise,
# maximise or resize it; the owned dialogs (the Demoraliser options, the
# information page) and a message box typed as dialogs, modal, transient
# for the configuration dialog.  A click on the
# disabled owner, or the owner raised by the manager, brings its dialog
# back over it with the keyboard, and the keys then reach the dialog.
source "$(dirname "$0")/lib.sh" "$@"

CONFIGURE="Kelvora - Screen Saver V1.4"
OPTIONS="Kelvora - The Demoraliser"
INFORMATION="Kelvora - Information"
BOX="ScreenSaver.QUIRN"
for tool in openbox twm xprop; do
    command -v "$tool" >/dev/null || e2e_fail "$tool is not installed (scripts/setup installs it)"
done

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

poll() {
    local what=$1
    shift
    local end=$((SECONDS + 10))
    until "$@"; do
        [ "$SECONDS" -lt "$end" ] || e2e_fail "$manager: $what"
        sleep 0.05
    done
}
viewable() { xwininfo -id "$1" 2>/dev/null | grep -q IsViewable; }
has_focus() { [ "$(xdotool getwindowfocus 2>/dev/null)" = "$(($1))" ]; }
stacked_above() { "$KELVORA_X11" above "$1" "$2"; }
geometry() {
    xdotool getwindowgeometry --shell "$1" |
        awk -F= '/^X=/{x=$2} /^Y=/{y=$2} /^WIDTH=/{w=$2} /^HEIGHT=/{h=$2} END{print x, y, w, h}'
}
# Keys to a window that takes them: the pointer over it (focus follows it
# under twm) and the focus set.
keys_to() {
    local id=$1 x y w h
    shift
    poll "window $id is not shown" viewable "$id"
    read -r x y w h < <(geometry "$id")
    e2e_mouse $((x + w / 2)) $((y + h / 2))
    xdotool windowfocus --sync "$id" 2>/dev/null || xdotool windowfocus "$id"
    poll "window $id does not take the focus" has_focus "$id"
    e2e_key "$@"
}
# The owner raised: the dialog comes back over it.  The owner clicked
# beside its dialog (moved out of the way): the dialog has the focus and
# stays over it.
owner_brings_up() {
    local owner=$1 dialog=$2 what=$3 ox oy ow oh dx dy dw dh
    read -r ox oy ow oh < <(geometry "$owner")
    read -r dx dy dw dh < <(geometry "$dialog")
    [ "$dx" -lt $((ox + ow)) ] && [ "$ox" -lt $((dx + dw)) ] && [ "$dy" -lt $((oy + oh)) ] &&
        [ "$oy" -lt $((dy + dh)) ] || e2e_fail "$manager: $what does not lie over its owner"
    xdotool windowraise "$owner"
    poll "$what does not come back over its owner raised" stacked_above "$dialog" "$owner"
    xdotool windowmove --sync "$dialog" 470 300 2>/dev/null || xdotool windowmove "$dialog" 470 300
    e2e_mouse $((ox + 20)) $((oy + oh / 2))
    xdotool click 1 || e2e_fail "cannot click"
    poll "a click on the owner leaves $what without the focus" has_focus "$dialog"
    poll "a click on the owner leaves it over $what" stacked_above "$dialog" "$owner"
}

scenario() {
    manager=$1
    local wm=""
    if [ "$manager" != none ]; then
        e2e_start "$manager" "$manager"
        wm=$E2E_PID
        poll "$manager does not start" "$KELVORA_X11" managed
    fi
    e2e_write_ini ScreenSaver.QUIRN Totaliser=1 Lines=9
    e2e_start "config-$manager" "$KELVORA"
    local pid=$E2E_PID main options info box
    main=$(e2e_wait_window "$CONFIGURE")
    expect_prop "$main" WM_CLASS '"kelvora", "Kelvora"' "the dialog"
    expect_prop "$main" _NET_WM_WINDOW_TYPE _NET_WM_WINDOW_TYPE_NORMAL "the dialog"
    expect_prop "$main" _MOTIF_WM_HINTS "$MOTIF" "the dialog"

    keys_to "$main" alt+o
    options=$(e2e_wait_window "$OPTIONS")
    expect_owned "$options" "the Demoraliser options" "$main"
    poll "the Demoraliser options have no focus" has_focus "$options"
    owner_brings_up "$main" "$options" "the Demoraliser options"
    e2e_shot "$shots/wm-$manager-options.png"
    e2e_key Escape
    e2e_wait_window_gone "$OPTIONS"

    # The information page: owned and modal too; Return closes it.
    keys_to "$main" alt+i
    info=$(e2e_wait_window "$INFORMATION")
    expect_owned "$info" "the information page" "$main"
    poll "the information page has no focus" has_focus "$info"
    e2e_key Return
    e2e_wait_window_gone "$INFORMATION"

    # OK with the lines out of range: the message box, its owner clicked.
    keys_to "$main" Return
    box=$(e2e_wait_window "$BOX")
    expect_owned "$box" "the message box" "$main"
    poll "the message box has no focus" has_focus "$box"
    owner_brings_up "$main" "$box" "the message box"
    e2e_key Return
    e2e_wait_window_gone "$BOX"
    keys_to "$main" Escape
    e2e_expect_exit "$pid" 1
    if [ -n "$wm" ]; then
        kill -TERM "$wm"
        wait "$wm" 2>/dev/null || true
        poll "$manager does not end" bash -c '! "$0" managed' "$KELVORA_X11"
    fi
}

shots="$(dirname "$KELVORA")/test-output/e2e"
mkdir -p "$shots"
e2e_start_x 800 600
e2e_set_desktop
for manager in none openbox twm; do scenario "$manager"; done
echo "window managers: none, openbox and twm keep each dialog over its owner, with the keys"
