# The configuration and the password on a Wayland compositor of their own
# (sway, headless, no XWayland): the configuration dialog and the dialog it
# owns are windows of the compositor's, driven from the keyboard; the
# password set there is asked for over the balls of a protected saver,
# which a wrong one leaves running and the right one ends with status 0.
# Neither SDL nor GL is in the dialogs' process.  Screenshots land in
# build/test-output/e2e/.
source "$(dirname "$0")/lib.sh" "$@"
source "$(dirname "$0")/wayland.sh"
CHANGE="Change Password"

sway_start 640 480
e2e_write_ini ScreenSaver.QUIRN PWProtected=1 Dropper=0 DisplayRandom=0 Lines=1 Balls=6

# --- the configuration ------------------------------------------------------------
e2e_start config "$KELVORA"
config=$E2E_PID
sway_wait_window "$E2E_CONFIGURE"
# Its face is drawn (the compositor's decorations are around it).
sway_wait_pixel 320 240 C0C0C0 5
sway_shot "$E2E_SHOTS/wayland-configure.png"
sway_maps_clean "$config" "the configuration"

# The password, in the dialog it owns.
sway_alt e
sway_wait_window "$CHANGE"
sway_shot "$E2E_SHOTS/wayland-change-password.png"
# Its help, a window of its own over it; Enter closes it and the keyboard
# is back in the password dialog.
sway_key F1
sway_wait_window "Screen-Saver Password"
sway_shot "$E2E_SHOTS/wayland-help.png"
sway_key Return
sway_wait_window_gone "Screen-Saver Password"
sway_type "Kelvora7"
sway_key Tab
sway_type "kelvora7"
sway_key Return
sway_wait_window_gone "$CHANGE"
stored=$(e2e_ini_get ScreenSaver Password) || e2e_fail "no password was stored"
case "$stored" in "" | *elvora*) e2e_fail "the password is stored as '$stored'" ;; esac

# An option from the keyboard, and OK (the default button) writes it.
[ "$(e2e_ini_get ScreenSaver.QUIRN Clear || echo 0)" = 0 ] || e2e_fail "Clear was set already"
sway_alt b  # "Clear &Background"
sway_key Return
e2e_expect_exit "$config" 1 5
[ "$(e2e_ini_get ScreenSaver.QUIRN Clear)" = 1 ] || e2e_fail "OK did not write Clear=1"
sway_wait_window_gone "$E2E_CONFIGURE"

# --- a drop-down list: a pop-up of the dialog's --------------------------------------
e2e_start config "$KELVORA"
config=$E2E_PID
sway_wait_window "$E2E_CONFIGURE"
sway_wait_pixel 320 240 C0C0C0 5
# Tab reaches the number of balls, Alt+Down opens its list, the current
# entry highlighted right under the field.
sway_key Tab Tab
wtype -P Alt_L -k Down -p Alt_L || e2e_fail "cannot press Alt+Down"
sway_wait_pixel 420 186 000080 5
sway_shot "$E2E_SHOTS/wayland-list.png"
sway_key Down Down Return
sway_wait_pixel 420 186 C0C0C0 5
sway_key Return
e2e_expect_exit "$config" 1 5
[ "$(e2e_ini_get ScreenSaver.QUIRN Balls)" = 8 ] || e2e_fail "the list did not give Balls=8"
sway_wait_window_gone "$E2E_CONFIGURE"
e2e_write_ini ScreenSaver.QUIRN PWProtected=1 Clear=1 Dropper=0 DisplayRandom=0 Lines=1 Balls=6
printf '[ScreenSaver]\nPassword=%s\n' "$stored" >>"$E2E_INI"

# --- the protected saver ----------------------------------------------------------
e2e_start saver "$KELVORA" /s
saver=$E2E_PID
sway_wait_pixel 5 5 000000 10
sway_wait_pixel_not 570 194 000000 12
sway_key a
sway_wait_pixel 320 310 C0C0C0 5
sway_shot "$E2E_SHOTS/wayland-password-dialog.png"
e2e_running "$saver" || e2e_fail "the protected saver ended without the password"
# The balls stay around the dialog.
sway_wait_pixel_not 70 194 000000 1

sway_type "wrong"
sway_key Return
# The message box over it, its caption active.
sway_wait_pixel 250 190 000080 5
sway_shot "$E2E_SHOTS/wayland-password-wrong.png"
e2e_running "$saver" || e2e_fail "a wrong password ended the saver"
sway_key Return  # acknowledged: both dialogs close
sway_wait_pixel 320 310 000000 5
e2e_running "$saver" || e2e_fail "the saver did not go on after a wrong password"

# The next key asks again; the right password in another case ends it.
sway_key a
sway_wait_pixel 320 310 C0C0C0 5
sway_type "KELVORA7"
sway_key Return
e2e_expect_exit "$saver" 0 5
echo "PASS $E2E_NAME"
