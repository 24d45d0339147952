# The screen-saver password for real under Xvfb: set from the configuration
# with the keyboard (its own X11 windows), then a protected saver that asks
# for it over the balls, reports a wrong one and goes on, and ends with
# status 0 on the right one typed in another letter case.  Screenshots land
# in build/test-output/e2e/.
source "$(dirname "$0")/lib.sh" "$@"
CHANGE="Change Password"

e2e_start_x 800 600
e2e_set_desktop
e2e_write_ini ScreenSaver.QUIRN PWProtected=1 Dropper=0 DisplayRandom=0 Lines=1 Balls=6

# --- the password set with the keyboard ---------------------------------------
e2e_start config "$KELVORA"
config=$E2E_PID
main=$(e2e_wait_window "$E2E_CONFIGURE")
e2e_keys_to "$main" alt+e
change=$(e2e_wait_window "$CHANGE")
e2e_focus "$change"
e2e_shot "$E2E_SHOTS/change-password.png"
# No password yet: the focus is in "New Password".
e2e_type_to "$change" "Kelvora7"
e2e_keys_to "$change" Tab
e2e_type_to "$change" "kelvora7"
e2e_keys_to "$change" Return
e2e_wait_window_gone "$CHANGE"
stored=$(e2e_ini_get ScreenSaver Password) || e2e_fail "no password was stored"
[ -n "$stored" ] || e2e_fail "the stored password is empty"
case "$stored" in *elvora*|*ELVORA*) e2e_fail "the password is stored as typed: $stored" ;; esac
mode=$(stat -c %a "$E2E_INI")
[ "$mode" = 600 ] || e2e_fail "control.ini holding a password has mode $mode, not 600"
e2e_keys_to "$main" Escape  # Cancel keeps the new password
e2e_expect_exit "$config" 1 5
[ "$(e2e_ini_get ScreenSaver Password)" = "$stored" ] || e2e_fail "Cancel lost the password"

# --- the saver asks for it ------------------------------------------------------
# The dialog sits in the middle with its grey face, below the row of balls.
dialog_shown() { [ "$(e2e_read_pixel 400 368)" = C0C0C0 ]; }
# Movements along the row from X on, 10 pixels each, until the saver asks:
# the saver takes where the cursor is when it sees a movement, so that a
# first movement it sees late (the cursor already further) only records,
# and the next counts.
move_until_asked() {
    local x=$1
    for _ in $(seq 10); do
        x=$((x + 10))
        e2e_mouse "$x" 300
        e2e_wait_for 2 dialog_shown && return 0
    done
    e2e_fail "no password dialog after ten movements (400,368 is $(e2e_pixel 400 368))"
}
e2e_mouse 400 300
e2e_start saver "$KELVORA" /s
saver=$E2E_PID
# Six medium balls, one a second, in the middle row: the sixth shows when
# all do.
e2e_wait_pixel_not 150 254 "$(e2e_fixture_pixel 150 254)" 5
e2e_wait_pixel_not 650 254 "$(e2e_fixture_pixel 650 254)" 10
e2e_mouse 401 300  # the first movement only records where the cursor is
move_until_asked 401
e2e_running "$saver" || e2e_fail "the protected saver ended without the password"
e2e_shot "$E2E_SHOTS/password-dialog.png"

xdotool type --delay 30 "wrong"
e2e_key Return
# The message box over it, its title bar active.
e2e_wait_pixel 545 260 000080 5
e2e_shot "$E2E_SHOTS/password-wrong.png"
e2e_running "$saver" || e2e_fail "a wrong password ended the saver"
e2e_key Return  # acknowledged: both dialogs close
e2e_wait_pixel 400 368 "$(e2e_fixture_pixel 400 368)" 5
e2e_running "$saver" || e2e_fail "the saver did not go on after a wrong password"

# The next input asks again; the right password in another case ends it.
move_until_asked 430
xdotool type --delay 30 "KELVORA7"
e2e_key Return
e2e_expect_exit "$saver" 0 5
echo "PASS $E2E_NAME"
