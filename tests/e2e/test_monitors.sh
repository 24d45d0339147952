# The saver on a screen of two monitors side by side (laid out by RandR on
# one 1280 x 480 Xvfb screen): it runs on the primary, the other is black;
# with AllMonitors=1 the other shows its own copy of the balls over its own
# part of the desktop picture.  A mouse movement over either monitor ends it;
# the cursor is hidden over both.
source "$(dirname "$0")/lib.sh" "$@"

e2e_start_x 1280 480 24
"$KELVORA_X11" set-monitors 640x480+0+0 640x480+640+0 || e2e_fail "cannot lay out two monitors"
e2e_set_desktop

# ---- the other monitor black ------------------------------------------------
e2e_write_ini ScreenSaver.QUIRN Dropper=0 DisplayRandom=0 Balls=6
e2e_mouse 320 240
e2e_start saver "$KELVORA" /s
# Six balls in squares 20..620 by 190..290 of the primary monitor.
e2e_wait_band 70 194
e2e_wait_pixel 960 240 000000 5
e2e_shot "$E2E_SHOTS/monitors-black.png"
for point in "645 5" "1275 475" "960 194"; do
    e2e_expect_pixel $point 000000 "the second monitor"
done
e2e_expect_pixel 5 5 "$(e2e_fixture_pixel 5 5)" "the desktop beside the balls"
e2e_mouse 900 240
e2e_expect_exit "$E2E_PID" 0 5

# ---- the pointer over the other monitor -----------------------------------
# Its cursor is hidden there as over the saver, and a movement along the
# monitor ends the saver (the saver's screen ends at the primary's right
# edge: a point further right must not be lost there).
e2e_write_ini ScreenSaver.QUIRN Dropper=0 DisplayRandom=0 Balls=6
e2e_mouse 960 240
[ "$("$KELVORA_X11" cursor)" = shown ] || e2e_fail "the cursor is hidden before the saver starts"
e2e_start pointer "$KELVORA" /s
e2e_wait_band 70 194
[ "$("$KELVORA_X11" cursor)" = hidden ] || e2e_fail "the cursor over the second monitor is shown"
e2e_mouse 1000 240
e2e_expect_exit "$E2E_PID" 0 5

# The SDL backend (KELVORA_BACKEND=sdl), when this build has it
# (KELVORA_TEST_SDL=1, or the module beside the program), by the same rules,
# its first report of the pointer included: a 2-pixel movement there does
# not end the saver.  A build without it says so in one line, status 2.
sdl_built=${KELVORA_TEST_SDL:-$([ -e "$(dirname "$KELVORA")/kelvora-sdl.so" ] && echo 1 || echo 0)}
if [ "$sdl_built" = 0 ]; then
    status=0
    KELVORA_BACKEND=sdl "$KELVORA" /s 2>"$E2E_TMP/nosdl.err" || status=$?
    [ "$status" = 2 ] || e2e_fail "KELVORA_BACKEND=sdl without the module ended with $status"
    [ "$(cat "$E2E_TMP/nosdl.err")" = "kelvora: cannot load the display module: this build has no SDL module" ] ||
        e2e_fail "KELVORA_BACKEND=sdl without the module says: $(cat "$E2E_TMP/nosdl.err")"
else
    e2e_mouse 960 240
    e2e_start sdl env KELVORA_BACKEND=sdl "$KELVORA" /s
    e2e_wait_band 70 194
    e2e_expect_pixel 960 240 000000 "the second monitor under SDL"
    e2e_mouse 962 240
    sleep 0.5
    e2e_running "$E2E_PID" || e2e_fail "under SDL a 2-pixel movement over the second monitor ended the saver"
    e2e_mouse 1000 240
    e2e_expect_exit "$E2E_PID" 0 5
fi

# ---- a copy on each monitor -------------------------------------------------
e2e_write_ini ScreenSaver.QUIRN Dropper=0 DisplayRandom=0 Balls=6 AllMonitors=1
e2e_mouse 320 240
e2e_start copies "$KELVORA" /s
e2e_wait_band 70 194
e2e_wait_band 710 194
sleep 1.2
e2e_shot "$E2E_SHOTS/monitors-copies.png"
[ "$(e2e_pixel 70 194)" = "$(e2e_pixel 710 194)" ] ||
    e2e_fail "the copy's first ball is $(e2e_pixel 710 194), the saver's $(e2e_pixel 70 194)"
# Beside the balls each monitor shows its own part of the desktop picture.
for point in "5 5" "635 470" "645 5" "1275 470"; do
    e2e_expect_pixel $point "$(e2e_fixture_pixel $point)" "the desktop beside the balls"
done
e2e_mouse 330 240
e2e_mouse 900 240
e2e_expect_exit "$E2E_PID" 0 5
echo "PASS $E2E_NAME"
