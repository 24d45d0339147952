# The configuration dialog and a protected saver's password dialog on an X
# display that says 192 dpi (Xft.dpi): the dialog's window is about twice
# its 96-dpi size, and over the saver the frame and caption that the
# platform draws are twice theirs.  Screenshots land in
# build/test-output/e2e/.
source "$(dirname "$0")/lib.sh" "$@"

e2e_start_x 1600 1200
e2e_set_desktop
e2e_write_ini ScreenSaver.QUIRN PWProtected=1 Clear=1 Dropper=0 DisplayRandom=0 Lines=1 Balls=6

# The configuration dialog's size at a resolution ("" for none set), in
# SIZE as "width height".
dialog_size() {
    if [ -n "$1" ]; then
        echo "Xft.dpi: $1" | xrdb -load - || e2e_fail "cannot set Xft.dpi"
    else
        xrdb -load /dev/null || e2e_fail "cannot clear the resources"
    fi
    e2e_start config "$KELVORA"
    local pid=$E2E_PID id x y
    id=$(e2e_wait_window "$E2E_CONFIGURE")
    read -r x y SIZE < <(xdotool getwindowgeometry --shell "$id" |
        awk -F= '/^X=/{x=$2} /^Y=/{y=$2} /^WIDTH=/{w=$2} /^HEIGHT=/{h=$2} END{print x, y, w, h}')
    e2e_wait_pixel $((x + 3)) $((y + 3)) C0C0C0 10
    e2e_shot "$E2E_SHOTS/hidpi-configure-${1:-96}.png"
    xdotool windowfocus --sync "$id" 2>/dev/null || xdotool windowfocus "$id"
    e2e_key Escape
    e2e_expect_exit "$pid" 1 10
}

dialog_size ""
read -r w96 h96 <<<"$SIZE"
dialog_size 192
read -r w192 h192 <<<"$SIZE"
# The dialog's font decides its size: twice the points, nearly twice the
# base units.
for pair in "$w96 $w192" "$h96 $h192"; do
    read -r small big <<<"$pair"
    [ $((big * 10)) -ge $((small * 19)) ] && [ $((big * 10)) -le $((small * 21)) ] ||
        e2e_fail "at 192 dpi the dialog is ${w192}x${h192}, at 96 ${w96}x${h96}"
done

# --- the password dialog over the saver, composed by the platform ------------
e2e_mouse 800 600
e2e_start saver "$KELVORA" /s
saver=$E2E_PID
e2e_wait_pixel 5 5 000000 10  # the saver clears the screen
# The pointer moves until the dialog shows, centred: its face at the
# screen's middle (the first movement only records where the cursor is).
for i in $(seq 100); do
    [ "$(e2e_pixel 800 600)" = C0C0C0 ] && break
    [ "$i" -lt 100 ] || e2e_fail "no password dialog after 20 s of moving the pointer"
    e2e_mouse $((801 + i % 2 * 10)) 600
    sleep 0.2
done
e2e_running "$saver" || e2e_fail "the protected saver ended without the password"
e2e_shot "$E2E_SHOTS/hidpi-password.png"
# A column through the caption bar, left of its text: the caption is 40
# pixels high at 192 dpi (20 at 96), 38 of the caption colour above its
# bottom line of 2.
blue=0
for y in $(seq 380 540); do
    [ "$(e2e_pixel 650 "$y")" = 000080 ] && blue=$((blue + 1))
done
[ "$blue" = 38 ] || e2e_fail "the caption bar has $blue pixels of its colour at 192 dpi, not 38"
kill -TERM "$saver"
e2e_wait_exit "$saver" 10
echo "ok: ${w96}x${h96} at 96 dpi, ${w192}x${h192} at 192; a caption of $blue pixels"
