# The harness itself and kelvora-x11 under Xvfb, without the application: a
# desktop picture set with set-root reads back pixel for pixel through
# pixel and shot, stays after the tool exits, and bad requests fail with a
# message instead of a crash.
source "$(dirname "$0")/lib.sh" "$@"

# A colour as a channel of so many bits keeps it, read back in 8 bits.
quantise() {
    local rgb=$((16#$1)) bits=(${2//-/ }) out=0 i offset channel max value
    for i in 0 1 2; do
        offset=$((16 - 8 * i))
        channel=$(((rgb >> offset) & 255))
        max=$(((1 << bits[i]) - 1))
        value=$(((channel * max + 127) / 255))
        out=$((out | ((value * 255 + max / 2) / max) << offset))
    done
    printf '%06X' "$out"
}

# The same picture on a 24-bit screen, kept exactly, and on a 16-bit (5-6-5)
# one, where each channel is rounded: the visual's masks are read, not
# assumed.  The screen is small and not square, so a transposed or mirrored
# read shows.
for depth in 24 16; do
    e2e_start_x 64 48 "$depth"
    e2e_set_desktop
    for point in "0 0" "63 0" "0 47" "63 47" "17 5" "5 30" "40 20"; do
        want=$(e2e_fixture_pixel $point)
        [ "$depth" = 16 ] && want=$(quantise "$want" 5-6-5)
        e2e_expect_pixel $point "$want" "depth $depth: desktop pixel"
    done
    e2e_stop_x
done

e2e_start_x 64 48 24
e2e_set_desktop
e2e_shot "$E2E_TMP/shot.png"
"$KELVORA_X11" compare "$E2E_TMP/desktop.png" "$E2E_TMP/shot.png" ||
    e2e_fail "the screenshot differs from the desktop picture"

# A second picture replaces the first; one smaller than the screen tiles it.
"$KELVORA_X11" gen-fixture "$E2E_TMP/white.png" 64 48 white
e2e_set_desktop "$E2E_TMP/white.png"
e2e_expect_pixel 40 20 FFFFFF "after a second picture"
"$KELVORA_X11" gen-fixture "$E2E_TMP/tile.png" 10 8
e2e_set_desktop "$E2E_TMP/tile.png"
e2e_expect_pixel 13 9 "$("$KELVORA_X11" fixture-pixel 10 8 3 1)" "tiled picture"

# Bad requests: status 2 and a one-line message, never a crash.
echo "not a picture" >"$E2E_TMP/text.png"
while IFS='|' read -r what args; do
    status=0
    env $args >"$E2E_TMP/bad.out" 2>"$E2E_TMP/bad.err" || status=$?
    [ "$status" = 2 ] || e2e_fail "$what: status $status, not 2"
    grep -q "^kelvora-x11: \|^usage:" "$E2E_TMP/bad.err" || e2e_fail "$what: no message"
done <<EOF
off the screen|$KELVORA_X11 pixel 64 0
negative position|$KELVORA_X11 pixel -1 0
not a number|$KELVORA_X11 pixel 1x 0
missing picture|$KELVORA_X11 set-root $E2E_TMP/none.png
not a PNG|$KELVORA_X11 set-root $E2E_TMP/text.png
unwritable shot|$KELVORA_X11 shot $E2E_TMP/no/such/dir/shot.png
empty fixture|$KELVORA_X11 gen-fixture $E2E_TMP/f.png 0 10
unknown pattern|$KELVORA_X11 gen-fixture $E2E_TMP/f.png 4 4 mauve
unknown command|$KELVORA_X11 paint
no display|-u DISPLAY $KELVORA_X11 shot $E2E_TMP/shot.png
EOF

# The bad requests left the desktop as it was.
e2e_expect_pixel 13 9 "$("$KELVORA_X11" fixture-pixel 10 8 3 1)" "desktop after bad requests"
echo "PASS $E2E_NAME"
