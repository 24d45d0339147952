# Hack mode for real under Xvfb, with the test standing in for the
# XScreenSaver daemon: the saver drawn into a window the test made (its
# pixels show balls over the daemon's screenshot, nothing outside it
# changes, a resize lays it out again), on the root window over a screenshot
# of the root (a stale virtual root passed over), into the window named by
# XSCREENSAVER_WINDOW; SIGTERM (also at once after a resize), and the
# daemon taking its window away, end it with status 0 and the total in
# control.ini; the display going away ends it with status 3, the total
# written all the same.
source "$(dirname "$0")/lib.sh" "$@"

x11() { "$KELVORA_X11" "$@" || e2e_fail "kelvora-x11 $* failed"; }
expect_total() {
    local count
    count=$(e2e_ini_get ScreenSaver.QUIRN TotaliserCount) || e2e_fail "$1: no TotaliserCount"
    [ "$count" = "$2" ] || e2e_fail "$1: TotaliserCount is '$count', expected $2"
}

e2e_start_x 640 480 24
e2e_set_desktop
settings=(--no-dropper --no-random --balls 2)

# A window that does not exist: one line, status 2, nothing drawn.
status=0
"$KELVORA" --window-id 0x7fff0001 2>"$E2E_TMP/nowindow.err" || status=$?
[ "$status" = 2 ] || e2e_fail "into no window the status is $status, expected 2"
grep -q "^kelvora: no window 0x7fff0001$" "$E2E_TMP/nowindow.err" ||
    e2e_fail "into no window: $(cat "$E2E_TMP/nowindow.err")"

# ---- a preview pane of 200 x 150 at (100, 80) ------------------------------
window=$(x11 make-window 100 80 200 150 203040)
x11 gen-fixture "$E2E_TMP/shot-small.png" 200 150
x11 set-screenshot "$window" "$E2E_TMP/shot-small.png"
e2e_write_ini ScreenSaver.QUIRN TotaliserCount=1.5
e2e_start window "$KELVORA" "${settings[@]}" --window-id "$window"
# Two balls of 100 pixels in squares 0..200 by 25..125 of the window, one a
# second; the first paints at once.  Until the hack draws, the window shows
# its own background, and then the screenshot: wait for the balls themselves.
e2e_wait_band 150 109
e2e_wait_band 250 109
e2e_shot "$E2E_SHOTS/hack-window.png"
for x in 150 250; do e2e_expect_band "$x" 109 "the ball in the window"; done
# Beside the balls, the daemon's screenshot; outside the window, the
# desktop untouched.
e2e_expect_pixel 105 85 "$("$KELVORA_X11" fixture-pixel 200 150 5 5)" "the screenshot in the window"
e2e_expect_pixel 290 220 "$("$KELVORA_X11" fixture-pixel 200 150 190 140)" "the screenshot in the window"
for point in "99 109" "300 109" "150 79" "150 230" "5 5" "630 470"; do
    e2e_expect_pixel $point "$(e2e_fixture_pixel $point)" "the desktop outside the window"
done
# The pane grows to 400 x 300: the saver starts again laid out for it (two
# balls in squares 100..300 by 100..200 of the window), the total kept.
e2e_write_ini ScreenSaver.QUIRN TotaliserCount=1.5
x11 resize-window "$window" 400 300
e2e_wait_band 250 184
e2e_wait_band 350 184
e2e_shot "$E2E_SHOTS/hack-window-resized.png"
e2e_running "$E2E_PID" || e2e_fail "the hack ended when its window was resized"
# The window's pixels live in the shared frame; the old size's frame was
# given back, not kept beside the new one.
frames=$(grep -c SYSV "/proc/$E2E_PID/maps" || true)
[ "$frames" = 1 ] || e2e_fail "after the resize the hack maps $frames shared frames"
kill -TERM "$E2E_PID"
e2e_expect_exit "$E2E_PID" 0 5
expect_total "SIGTERM" 1.500000
x11 resize-window "$window" 200 150

# SIGTERM sent at once after a resize, as a daemon may: whether it comes
# while the run closes for the new size or while the program starts again,
# the hack ends with status 0 and the total kept, never going on nor killed
# by the signal.  Each round its own moment.
for round in 1 2 3 4; do
    e2e_write_ini ScreenSaver.QUIRN TotaliserCount=1.5
    e2e_start resize-term "$KELVORA" "${settings[@]}" --window-id "$window"
    e2e_wait_band 150 109
    x11 resize-window "$window" 400 300
    kill -TERM "$E2E_PID"
    e2e_expect_exit "$E2E_PID" 0 5
    expect_total "SIGTERM after a resize (round $round)" 1.500000
    x11 resize-window "$window" 200 150
done

# ---- the daemon's window named in the environment, then taken away ----------
e2e_write_ini ScreenSaver.QUIRN TotaliserCount=2
XSCREENSAVER_WINDOW=$window e2e_start env "$KELVORA" "${settings[@]}" --root
e2e_wait_band 150 109
for point in "5 5" "630 470"; do
    e2e_expect_pixel $point "$(e2e_fixture_pixel $point)" "the root with the window named"
done
x11 destroy-window "$window"
e2e_expect_exit "$E2E_PID" 0 5
expect_total "the window destroyed" 2.000000

# ---- the root window, over the daemon's screenshot of it --------------------
# A virtual root left behind by a window manager that has gone (a window
# that no longer exists, with the top bit of its id set) is passed over.
x11 gen-fixture "$E2E_TMP/shot-root.png" 640 480 336699
x11 set-screenshot root "$E2E_TMP/shot-root.png"
stale=$(x11 make-window 600 0 4 4 336699)
x11 set-vroot "$stale" 0xdeadbeef
e2e_write_ini ScreenSaver.QUIRN TotaliserCount=3 Balls=6
e2e_start root "$KELVORA" --no-dropper --no-random --root
e2e_wait_pixel 5 5 336699 5
e2e_wait_pixel_not 70 194 336699 5
sleep 1.2
e2e_shot "$E2E_SHOTS/hack-root.png"
e2e_expect_band 70 194 "the first ball on the root"
e2e_expect_pixel 630 470 336699 "the screenshot on the root"
kill -TERM "$E2E_PID"
e2e_expect_exit "$E2E_PID" 0 5
expect_total "SIGTERM on the root" 3.000000

# ---- the display going away: the total written all the same, status 3 -------
e2e_write_ini ScreenSaver.QUIRN TotaliserCount=4
x11 gen-fixture "$E2E_TMP/shot-root2.png" 640 480 446688
x11 set-screenshot root "$E2E_TMP/shot-root2.png"
e2e_start lost "$KELVORA" --no-dropper --no-random --root
e2e_wait_pixel 5 5 446688 5
e2e_stop_x
e2e_expect_exit "$E2E_PID" 3 5
expect_total "the display gone" 4.000000
echo "PASS $E2E_NAME"
