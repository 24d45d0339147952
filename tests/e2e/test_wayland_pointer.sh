# The mouse on a Wayland compositor of its own (sway, headless, with a
# virtual pointer): the saver hides the cursor, takes the first movement
# for where the pointer is and ends on a movement of more than 3 pixels;
# the configuration dialog and its drop-down list (an xdg pop-up) answer
# clicks where they are shown.  Screenshots land in build/test-output/e2e/.
source "$(dirname "$0")/lib.sh" "$@"
source "$(dirname "$0")/wayland.sh"

# The pixel at (X, Y) with the cursor drawn in, as the screen shows it.
cursor_pixel() {
    grim -c -g "$1,$2 1x1" -t ppm - 2>/dev/null | tail -c 3 | od -An -tx1 | tr -d ' \\n' |
        tr a-f A-F
}

sway_start 640 480
sway_pointer
sway_mouse 320 240
# The compositor's cursor shows over the desktop.
[ "$(cursor_pixel 322 246)" != "$(e2e_fixture_pixel 322 246)" ] ||
    e2e_fail "no cursor over the desktop at 320, 240"

# --- the saver ----------------------------------------------------------------------
e2e_write_ini ScreenSaver.QUIRN Clear=1 Dropper=0 DisplayRandom=0 Lines=1 Balls=6 TotaliserCount=4
e2e_start saver "$KELVORA" /s
saver=$E2E_PID
sway_wait_pixel 5 5 000000 10
sway_wait_pixel_not 70 194 000000 5
# The cursor is hidden over it.
[ "$(cursor_pixel 322 246)" = 000000 ] || e2e_fail "the cursor shows over the saver: $(cursor_pixel 322 246)"
grim -c "$E2E_SHOTS/wayland-saver-cursor.png"
# A movement of 1 pixel is within the 3 the saver allows; then 10 end it.
sway_mouse 321 240
sway_mouse 320 241
e2e_running "$saver" || e2e_fail "a movement of 1 pixel ended the saver"
sway_mouse 330 241
e2e_expect_exit "$saver" 0 5
[ "$(e2e_ini_get ScreenSaver.QUIRN TotaliserCount)" = 4.000000 ] || e2e_fail "the total was not written"
# A button ends it too.
e2e_start saver "$KELVORA" /s
saver=$E2E_PID
sway_wait_pixel 5 5 000000 10
sway_click right
e2e_expect_exit "$saver" 0 5

# --- the configuration by mouse -------------------------------------------------
e2e_write_ini ScreenSaver.QUIRN Clear=0 Balls=6
e2e_start config "$KELVORA"
config=$E2E_PID
sway_wait_window "$E2E_CONFIGURE"
sway_wait_pixel 320 240 C0C0C0 5
# "Clear Background"'s box, where the compositor shows the dialog.
sway_expect_pixel 186 234 FFFFFF "the empty box"
sway_mouse 189 237
sway_click
sway_wait_pixel 186 234 000000 5
# The list of balls opens under its field and takes a click on "5".
sway_mouse 437 157
sway_click
sway_wait_pixel 420 186 000080 5
grim -c "$E2E_SHOTS/wayland-list-mouse.png"
sway_mouse 415 175
sway_click
sway_wait_pixel_not 420 186 000080 5
# OK.
sway_mouse 228 398
sway_click
e2e_expect_exit "$config" 1 5
[ "$(e2e_ini_get ScreenSaver.QUIRN Clear)" = 1 ] || e2e_fail "the click did not set Clear"
[ "$(e2e_ini_get ScreenSaver.QUIRN Balls)" = 5 ] || e2e_fail "the list's click did not give Balls=5"
# --- the pointer over another output -------------------------------------------
# It stands at the same place of the saver's output there: a movement of
# 1 pixel over it is within the 3, one of 10 ends the saver.
swaymsg create_output >/dev/null || e2e_fail "sway made no second output"
swaymsg output HEADLESS-2 resolution 320x240 position 640 0 bg "#336699" solid_color >/dev/null ||
    e2e_fail "cannot place the second output"
sway_wait_pixel 700 100 336699 10
SWAY_LAYOUT_WIDTH=960
e2e_write_ini ScreenSaver.QUIRN Clear=1 Dropper=0 DisplayRandom=0 Lines=1 Balls=1
sway_mouse 700 100
e2e_start saver "$KELVORA" /s
saver=$E2E_PID
sway_wait_pixel 5 5 000000 10
sway_wait_pixel 700 100 000000 5
[ "$(cursor_pixel 702 106)" = 000000 ] || e2e_fail "the cursor shows over the other output"
sway_mouse 701 100
sway_mouse 700 101
e2e_running "$saver" || e2e_fail "a movement of 1 pixel over the other output ended the saver"
sway_mouse 710 101
e2e_expect_exit "$saver" 0 5
echo "PASS $E2E_NAME"
