# The saver on a Wayland compositor of its own (sway, headless, no
# XWayland): one line in the grid over the compositor's screen copy of the
# desktop, a key ends it with status 0 and the total written back; with
# Clear set the output is black.  Neither SDL nor GL is in the process.
# Screenshots land in build/test-output/e2e/.
source "$(dirname "$0")/lib.sh" "$@"
source "$(dirname "$0")/wayland.sh"

sway_start 640 480

# No compositor to connect to: one line and status 2.
status=0
env -u DISPLAY WAYLAND_DISPLAY="$E2E_TMP/none" "$KELVORA" /s 2>"$E2E_TMP/nocompositor.err" ||
    status=$?
[ "$status" = 2 ] || e2e_fail "without a compositor the status is $status, expected 2"
[ "$(wc -l <"$E2E_TMP/nocompositor.err")" = 1 ] ||
    e2e_fail "without a compositor: $(cat "$E2E_TMP/nocompositor.err")"
grep -q "^kelvora: cannot open the display: cannot connect to the Wayland display" "$E2E_TMP/nocompositor.err" ||
    e2e_fail "without a compositor: $(cat "$E2E_TMP/nocompositor.err")"

# --- over the screen copy -------------------------------------------------------
e2e_write_ini ScreenSaver.QUIRN Dropper=0 DisplayRandom=0 Lines=1 Balls=6 TotaliserCount=2.5
e2e_start saver "$KELVORA" /s
saver=$E2E_PID
# Six balls, one a second, in squares 20..620 by 190..290: the last one
# shows when all do.
sway_wait_pixel_not 570 194 "$(e2e_fixture_pixel 570 194)" 12
sway_shot "$E2E_SHOTS/wayland-saver-grid.png"
for x in 70 170 270 370 470 570; do sway_expect_band "$x" 194; done
# Outside the grid the compositor's picture of the desktop is shown.
for point in "5 5" "630 470" "320 100" "10 240"; do
    sway_expect_pixel $point "$(e2e_fixture_pixel $point)" "desktop outside the grid"
done
sway_maps_clean "$saver" "the saver"
grep -q . "$E2E_TMP/saver.err" && e2e_fail "the saver wrote: $(head -n 3 "$E2E_TMP/saver.err")"
sway_key a
e2e_expect_exit "$saver" 0 5
count=$(e2e_ini_get ScreenSaver.QUIRN TotaliserCount) || e2e_fail "no TotaliserCount"
[ "$count" = "2.500000" ] || e2e_fail "TotaliserCount is '$count', expected 2.500000"
# The desktop is back.
sway_wait_pixel 570 194 "$(e2e_fixture_pixel 570 194)" 5

# --- Clear: black, above a window that opens meanwhile ------------------------------
e2e_write_ini ScreenSaver.QUIRN Clear=1 Dropper=0 DisplayRandom=0 Lines=1 Balls=6
e2e_start saver "$KELVORA" /s
saver=$E2E_PID
sway_wait_pixel 5 5 000000 10
sway_wait_pixel_not 70 194 000000 5
sway_shot "$E2E_SHOTS/wayland-saver-clear.png"
for point in "630 470" "320 100" "10 240" "639 0"; do
    sway_expect_pixel $point 000000 "the cleared screen"
done
# A window that opens meanwhile stays under it, and the keyboard stays
# with the saver: a key ends the saver, and only then is the window seen.
e2e_start config "$KELVORA"
config=$E2E_PID
sway_wait_window "$E2E_CONFIGURE"
sway_expect_pixel 320 240 000000 "the saver over a new window"
sway_key a
e2e_expect_exit "$saver" 0 5
e2e_running "$config" || e2e_fail "the key meant for the saver reached the new window"
sway_wait_pixel 320 240 C0C0C0 5
[ -s "$E2E_TMP/saver.err" ] && e2e_fail "the saver wrote: $(head -n 3 "$E2E_TMP/saver.err")"
sway_key Escape
e2e_expect_exit "$config" 1 5

# --- another output: black, or with AllMonitors=1 a copy over its own picture ---
swaymsg create_output >/dev/null || e2e_fail "sway made no second output"
swaymsg output HEADLESS-2 resolution 320x240 position 640 0 bg "#336699" solid_color >/dev/null ||
    e2e_fail "cannot place the second output"
sway_wait_pixel 700 100 336699 10
e2e_write_ini ScreenSaver.QUIRN Dropper=0 DisplayRandom=0 Lines=1 Balls=6
e2e_start saver "$KELVORA" /s
saver=$E2E_PID
sway_wait_pixel_not 70 194 "$(e2e_fixture_pixel 70 194)" 10
sway_wait_pixel 700 100 000000 5
sway_expect_pixel 950 230 000000 "the second output"
sway_shot "$E2E_SHOTS/wayland-saver-two-outputs.png"
sway_key a
e2e_expect_exit "$saver" 0 5
sway_wait_pixel 700 100 336699 5
e2e_write_ini ScreenSaver.QUIRN Dropper=0 DisplayRandom=0 Lines=1 Balls=6 AllMonitors=1
e2e_start saver "$KELVORA" /s
saver=$E2E_PID
sway_wait_pixel_not 70 194 "$(e2e_fixture_pixel 70 194)" 10
sway_wait_pixel_not 710 194 336699 5
sway_expect_band 710 194 "the copy's first ball"
sway_expect_pixel 900 20 336699 "the second output's own picture"
sway_shot "$E2E_SHOTS/wayland-saver-copies.png"
# SIGTERM ends it the normal way.
kill -TERM "$saver"
e2e_expect_exit "$saver" 0 5
# Dropping balls change the copy in small parts, each in another buffer,
# which must hold the whole copy and not only the part: where the balls
# fell through (a row above where they rest), the output's own picture is
# back once they have.
swaymsg output HEADLESS-2 resolution 640x480 >/dev/null || e2e_fail "cannot make the output larger"
sway_wait_pixel 1270 470 336699 10
e2e_write_ini ScreenSaver.QUIRN Dropper=1 Lines=1 Balls=3 AllMonitors=1
e2e_start saver "$KELVORA" /s
saver=$E2E_PID
row_clean() {
    local got
    got=$(grim -g "640,150 640x1" -t ppm - 2>/dev/null | tail -c 1920 | od -An -tx1 -v | tr -d ' \n')
    [ "$got" = "$(printf '336699%.0s' $(seq 640))" ]
}
# The balls fall through the row, then it is clean again.
end=$((SECONDS + 10))
while row_clean; do
    [ "$SECONDS" -lt "$end" ] || e2e_fail "no ball fell through the copy's row"
    sleep 0.02
done
end=$((SECONDS + 15))
until row_clean; do
    [ "$SECONDS" -lt "$end" ] || { sway_shot "$E2E_SHOTS/wayland-saver-copies-dropped.png"
        e2e_fail "the copy's row stays marked where the balls fell"; }
    sleep 0.1
done
sway_shot "$E2E_SHOTS/wayland-saver-copies-dropped.png"
kill -TERM "$saver"
e2e_expect_exit "$saver" 0 5

# --- the compositor goes away: the total is written, status 3 ------------------
e2e_write_ini ScreenSaver.QUIRN Clear=1 Dropper=0 DisplayRandom=0 Lines=1 Balls=1 TotaliserCount=7
e2e_start saver "$KELVORA" /s
saver=$E2E_PID
sway_wait_pixel 5 5 000000 10
sway_stop
e2e_expect_exit "$saver" 3 5
[ "$(wc -l <"$E2E_TMP/saver.err")" = 1 ] || e2e_fail "after the compositor went: $(cat "$E2E_TMP/saver.err")"
count=$(e2e_ini_get ScreenSaver.QUIRN TotaliserCount) || e2e_fail "no TotaliserCount after the loss"
[ "$count" = "7.000000" ] || e2e_fail "TotaliserCount is '$count' after the loss, expected 7.000000"
echo "PASS $E2E_NAME"
