# A protected saver that starts while another program holds the keyboard
# asks for no password while that lasts: what the user types reaches the
# other program, and no dialog of the saver's takes it.  Once the other
# lets go the saver takes the keyboard and the pointer within moments, the
# next movement asks for the password, and the right one ends the saver.
source "$(dirname "$0")/lib.sh" "$@"


wait_for() {
    local what=$1 seconds=$2
    shift 2
    local end=$((SECONDS + seconds))
    until "$@"; do
        [ "$SECONDS" -lt "$end" ] || e2e_fail "$what not within ${seconds} s"
        sleep 0.05
    done
}
holder_has() { grep -qx held "$E2E_TMP/holder.out" 2>/dev/null; }
typed_is() { [ "$(cat "$E2E_TMP/typed.txt" 2>/dev/null)" = "$1" ]; }
saver_said() { grep -qxF "$1" "$E2E_TMP/saver.err"; }
keyboard_held() { "$KELVORA_X11" keyboard-held >/dev/null; }
dialog_shown() { [ "$(e2e_pixel 400 368)" = C0C0C0 ]; }

e2e_start_x 800 600
e2e_set_desktop
mkdir -p "$(dirname "$E2E_INI")"
# The password "kelvora", in its stored form.
cat >"$E2E_INI" <<'INI'
[ScreenSaver]
Password=dI&j<s!
[ScreenSaver.QUIRN]
PWProtected=1
Dropper=0
DisplayRandom=0
Clear=1
INI

e2e_start holder "$KELVORA_X11" hold-keyboard "$E2E_TMP/typed.txt"
holder=$E2E_PID
wait_for "the holder's grab" 10 holder_has

e2e_mouse 400 300
e2e_start saver "$KELVORA" /s
saver=$E2E_PID
e2e_wait_pixel 400 368 000000

# A movement far beyond the saver's threshold, then a password typed: it
# is the holder's to read, and the saver shows no dialog for it.
e2e_mouse 420 300
e2e_mouse 440 310
xdotool type --delay 30 "secret"
wait_for "the holder's reading of the keys" 10 typed_is secret
e2e_running "$saver" || e2e_fail "the saver ended while another program held the keyboard"
dialog_shown && e2e_fail "a password dialog opened while another program held the keyboard"
e2e_expect_pixel 400 368 000000 "the cleared screen where the dialog would be"
e2e_shot "$E2E_SHOTS/input-held-elsewhere.png"
# The saver tries for 3 s before it says why it cannot hold the input, and
# goes on trying.
wait_for "the saver's report" 10 saver_said \
    "kelvora: cannot hold the keyboard and the pointer: another program holds them"
dialog_shown && e2e_fail "a password dialog opened while another program held the keyboard"

# The holder lets go; the saver takes the keyboard (and the pointer) on
# its own, without any input, and the next movement asks.
kill -TERM "$holder"
e2e_expect_exit "$holder" 0
wait_for "the saver's grab" 5 keyboard_held
e2e_mouse 450 310
wait_for "the password dialog" 10 dialog_shown
e2e_shot "$E2E_SHOTS/input-held-again.png"
xdotool type --delay 30 "kelvora"
e2e_key Return
e2e_expect_exit "$saver" 0 5
typed_is secret || e2e_fail "the holder read '$(cat "$E2E_TMP/typed.txt")'"
[ "$(grep -c "cannot hold the keyboard" "$E2E_TMP/saver.err")" = 1 ] ||
    e2e_fail "the saver's report is not one line: $(cat "$E2E_TMP/saver.err")"
echo "PASS $E2E_NAME"
