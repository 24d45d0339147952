# The saver for real under Xvfb: one line placed in the grid over the
# desktop picture, a mouse movement of 10 pixels ends it with status 0, and
# control.ini then holds the total.
source "$(dirname "$0")/lib.sh" "$@"

# No display at all: one clear line and a non-zero status, never a crash.
status=0
env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER "$KELVORA" /s 2>"$E2E_TMP/nodisplay.err" || status=$?
[ "$status" = 2 ] || e2e_fail "without a display the status is $status, expected 2"
grep -q "^kelvora: cannot open the display" "$E2E_TMP/nodisplay.err" ||
    e2e_fail "without a display: $(cat "$E2E_TMP/nodisplay.err")"

e2e_start_x 640 480 24
e2e_set_desktop
e2e_write_ini ScreenSaver.QUIRN Dropper=0 DisplayRandom=0 Lines=1 Balls=6 TotaliserCount=2.5
e2e_mouse 320 240

e2e_start saver "$KELVORA" /s
# Six balls, one a second, in squares 20..620 by 190..290.
e2e_wait_pixel_not 70 194 "$(e2e_fixture_pixel 70 194)" 5
e2e_wait_band 570 194 10
e2e_shot "$E2E_SHOTS/saver-grid.png"
for x in 70 170 270 370 470 570; do e2e_expect_band "$x" 194; done
# Outside the grid the desktop picture is still there.
for point in "5 5" "630 470" "320 100" "10 240"; do
    e2e_expect_pixel $point "$(e2e_fixture_pixel $point)" "desktop outside the grid"
done
e2e_running "$E2E_PID" || e2e_fail "the saver ended by itself"

e2e_mouse 321 240  # the first movement only records where the cursor is
sleep 0.3
e2e_running "$E2E_PID" || e2e_fail "the first movement ended the saver"
e2e_mouse 331 240
e2e_expect_exit "$E2E_PID" 0 5
count=$(e2e_ini_get ScreenSaver.QUIRN TotaliserCount) || e2e_fail "no TotaliserCount"
[ "$count" = "2.500000" ] || e2e_fail "TotaliserCount is '$count', expected 2.500000"
echo "PASS $E2E_NAME"
