# The configuration dialog of the built program under Xvfb: its own X11
# window titled with its caption, options changed from the keyboard, OK
# writing control.ini, the Demoraliser options as a second window that
# opens and closes, a message box, and exit code 1 after OK and after
# Cancel.  Screenshots of every window land in build/test-output/e2e/.
source "$(dirname "$0")/lib.sh" "$@"

# The window's title as X11 holds it.
title_of() {
    xprop -id "$1" WM_NAME | sed -n 's/^WM_NAME([^)]*) = "\(.*\)"$/\1/p'
}
# A screenshot of the screen while a window shows (under Xvfb without a
# window manager the windows sit at their own positions).
shot_window() {
    e2e_shot "$2"
}
# Keys go to the focused window.  Without a window manager nobody gives the
# focus back to a dialog when a window it opened closes: e2e_keys_to gives
# it.

e2e_start_x 800 600
e2e_set_desktop

# --- OK writes what the keyboard chose ------------------------------------
e2e_write_ini ScreenSaver.QUIRN Totaliser=1 Lines=9
e2e_start config "$KELVORA"
pid=$E2E_PID
main=$(e2e_wait_window "$E2E_CONFIGURE")
[ "$(title_of "$main")" = "$E2E_CONFIGURE" ] || e2e_fail "title is '$(title_of "$main")'"
# With no window manager to give it, the dialog takes the keyboard's focus
# itself as it appears, wherever the pointer is.
e2e_mouse 790 590
e2e_wait_for 10 e2e_has_focus "$main" ||
    e2e_fail "the dialog did not take the focus (it is $(xdotool getwindowfocus 2>&1))"
sleep 0.3
shot_window "$main" "$E2E_SHOTS/configure.png"

# Alt+D: daily numbers; Alt+B: clear the background.
e2e_keys_to "$main" alt+d alt+b

# The Demoraliser options: a second window; a cost typed over the selected
# one, then OK.
e2e_keys_to "$main" alt+o
options=$(e2e_wait_window "$E2E_OPTIONS")
[ "$options" != "$main" ] || e2e_fail "the Demoraliser options share the dialog's window"
# Transient for the configuration dialog, so that a window manager keeps it
# above its owner.
transient=$(xprop -id "$options" WM_TRANSIENT_FOR | sed -n 's/.*window id # //p')
[ "$((transient))" = "$((main))" ] ||
    e2e_fail "the Demoraliser options are transient for '$transient', not the dialog $main"
sleep 0.3
shot_window "$options" "$E2E_SHOTS/demoraliser.png"
e2e_keys_to "$options" 2 period 5 Return
e2e_wait_window_gone "$E2E_OPTIONS"

# The information page: Escape leaves it open, Return closes it.
e2e_keys_to "$main" alt+i
info=$(e2e_wait_window "$E2E_INFORMATION")
sleep 0.3
shot_window "$info" "$E2E_SHOTS/information.png"
e2e_keys_to "$info" Escape
sleep 0.3
xdotool search --name "^$E2E_INFORMATION\$" >/dev/null || e2e_fail "Escape closed the information page"
e2e_keys_to "$info" Return
e2e_wait_window_gone "$E2E_INFORMATION"

# OK with the lines out of range: the message box, then a choice and OK.
e2e_keys_to "$main" Return
box=$(e2e_wait_window "ScreenSaver.QUIRN")
sleep 0.3
shot_window "$box" "$E2E_SHOTS/invalid_lines.png"
[ "$(e2e_ini_get ScreenSaver.QUIRN Generation)" = 1 ] || e2e_fail "Generation not written before the box"
e2e_ini_get ScreenSaver.QUIRN BallSize >/dev/null && e2e_fail "BallSize written before a valid number of lines"
e2e_keys_to "$box" Return
e2e_wait_window_gone "ScreenSaver.QUIRN"
# From "&Daily" (on already) Tab goes to Small, Balls and Lines; 3 picks
# three lines.
e2e_keys_to "$main" alt+d Tab Tab Tab 3 Return
e2e_expect_exit "$pid" 1

while IFS='=' read -r key want; do
    got=$(e2e_ini_get ScreenSaver.QUIRN "$key") || got="<missing>"
    [ "$got" = "$want" ] || e2e_fail "$key is '$got', not '$want'"
done <<EOF2
Generation=1
Clear=1
Totaliser=1
Lines=3
Balls=6
TotaliserCost=2.50
DisplayDraw=1
EOF2

# --- Cancel writes nothing and still exits 1 ---------------------------------
cp "$E2E_INI" "$E2E_TMP/before.ini"
e2e_start cancel "$KELVORA" /c
pid=$E2E_PID
main=$(e2e_wait_window "$E2E_CONFIGURE")
e2e_keys_to "$main" alt+w Escape
e2e_expect_exit "$pid" 1
cmp -s "$E2E_INI" "$E2E_TMP/before.ini" || e2e_fail "Cancel changed control.ini"
