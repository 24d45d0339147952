# Another process holding the settings' lock for good never freezes the
# saver: with daily renewal due at the start, the first frame still comes
# (the renewal gives up after its bounded wait, with one line on stderr),
# the saver answers the mouse, and it ends at once; the file is left whole.
source "$(dirname "$0")/lib.sh" "$@"

e2e_start_x 640 480 24
e2e_set_desktop
e2e_write_ini ScreenSaver.QUIRN Dropper=0 DisplayRandom=0 Lines=1 Balls=6 Generation=1 \
    DrawDate=010100 TotaliserCount=2.5
before=$(cat "$E2E_INI")
e2e_start holder flock "$E2E_INI.lock" sleep 300
sleep 0.3

e2e_mouse 100 100
e2e_start saver "$KELVORA" /s
# The first ball a second after the first frame, which the renewal's
# bounded wait (2 s) delays; a wait without end never shows it.
e2e_wait_pixel_not 70 194 "$(e2e_fixture_pixel 70 194)" 8
e2e_mouse 101 100
sleep 0.3
e2e_mouse 120 100
e2e_expect_exit "$E2E_PID" 0 5
grep -q "is locked by another process; not written" "$E2E_TMP/saver.err" ||
    e2e_fail "no word of the held lock on stderr"
[ "$(grep -c "locked" "$E2E_TMP/saver.err")" = 1 ] || e2e_fail "more than one line about the lock"
[ "$(cat "$E2E_INI")" = "$before" ] || e2e_fail "the file changed under another process's lock"
echo "PASS $E2E_NAME"
