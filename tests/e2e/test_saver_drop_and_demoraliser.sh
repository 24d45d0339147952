# Dropping balls and the Demoraliser for real under Xvfb: balls fall over the
# desktop picture and vanish when the last rests; then the rows, the draw row
# and the yellow total; SIGTERM ends it the normal way and the total is kept.
source "$(dirname "$0")/lib.sh" "$@"

e2e_start_x 640 480 24
e2e_set_desktop

# A line of six drops in: ball k of the line falls in the column at
# x = 170 + 50 k and rests with its top at y = 430.
e2e_write_ini ScreenSaver.QUIRN Dropper=1 DisplayRandom=0 Lines=1 Balls=6 Totaliser=0
e2e_start dropper "$KELVORA" /s
e2e_wait_pixel_not 195 434 "$(e2e_fixture_pixel 195 434)" 5   # ball 0 resting
sleep 1.2
e2e_shot "$E2E_SHOTS/drop-falling.png"
e2e_expect_pixel 172 432 "$(e2e_fixture_pixel 172 432)" "the corner of a resting sprite"
# All six rest, then vanish (the desktop comes back where they rested) and
# the repainting puts them in the grid.
e2e_wait_pixel 195 440 "$(e2e_fixture_pixel 195 440)" 15
sleep 1.5
e2e_shot "$E2E_SHOTS/drop-after.png"
for point in "195 440" "420 470" "445 432"; do
    e2e_expect_pixel $point "$(e2e_fixture_pixel $point)" "the desktop where a ball rested"
done
kill -TERM "$E2E_PID"
e2e_expect_exit "$E2E_PID" 0 5

# The Demoraliser: one line of six at 0.50 a draw.
e2e_write_ini ScreenSaver.QUIRN Dropper=0 Lines=1 Balls=6 Totaliser=1 TotaliserCost=0.50 \
    TotaliserCount=10 DisplayDraw=1 TotaliserPrefix=
e2e_start demoraliser "$KELVORA" /s
sleep 8.5
e2e_shot "$E2E_SHOTS/demoraliser.png"
e2e_expect_pixel 5 300 000000 "the cleared screen"
# The total's cell: yellow figures on black, 10 pixels above the bottom.
yellow=0
for x in $(seq 240 4 400); do
    [ "$(e2e_pixel "$x" 445)" = FFFF00 ] && yellow=1 && break
done
[ "$yellow" = 1 ] || e2e_fail "no yellow figures at the bottom"
kill -TERM "$E2E_PID"
e2e_expect_exit "$E2E_PID" 0 5
count=$(e2e_ini_get ScreenSaver.QUIRN TotaliserCount) || e2e_fail "no TotaliserCount"
awk -v c="$count" 'BEGIN { exit !(c > 12) }' || e2e_fail "TotaliserCount is only '$count'"
echo "PASS $E2E_NAME"
