# The pointer over the saver: its cursor is hidden from the first frame,
# wherever the pointer stands, and the saver starts from the pointer's real
# place, so that losing the focus before any movement (another window
# taking it) does not make the next small movement end the saver.
source "$(dirname "$0")/lib.sh" "$@"

e2e_start_x 640 480 24
e2e_set_desktop
for at in "100 100" "320 240"; do
    e2e_write_ini ScreenSaver.QUIRN Dropper=0 DisplayRandom=0 Lines=1 Balls=6
    e2e_mouse $at
    [ "$("$KELVORA_X11" cursor)" = shown ] || e2e_fail "the cursor is hidden before the saver starts"
    e2e_start saver "$KELVORA" /s
    # Hidden without the pointer ever moving: the saver's window is told to
    # set its cursor as soon as it shows.
    for _ in $(seq 100); do
        [ "$("$KELVORA_X11" cursor)" = hidden ] && break
        sleep 0.05
    done
    [ "$("$KELVORA_X11" cursor)" = hidden ] || e2e_fail "pointer at $at: the cursor stays shown"

    # Another window takes the focus before the pointer has moved at all.
    window=$("$KELVORA_X11" make-window 0 0 8 8 FF0000) || e2e_fail "cannot make a window"
    xdotool windowfocus "$window" 2>/dev/null || e2e_fail "cannot focus the other window"
    sleep 0.5
    set -- $at
    e2e_mouse $(($1 + 1)) "$2"
    sleep 0.5
    e2e_running "$E2E_PID" || e2e_fail "pointer at $at: a 1-pixel movement ended the saver"
    "$KELVORA_X11" destroy-window "$window" || true
    e2e_mouse $(($1 + 11)) "$2"
    e2e_expect_exit "$E2E_PID" 0 5
done
echo "PASS $E2E_NAME"
