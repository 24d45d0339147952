# Configuration mode on a desktop under Xvfb: the configuration dialog is a
# window of its own, titled with its caption, at its place, over a desktop
# that nothing covers (no full-screen window, no grab); Alt+Space opens its
# system menu as a pop-up window of its own and Escape closes it; Escape in
# the dialog cancels it and the program ends with status 1.
source "$(dirname "$0")/lib.sh" "$@"

e2e_start_x 800 600 24
e2e_set_desktop
e2e_start config "$KELVORA"
pid=$E2E_PID

# The windows the program has shown, by the process id set on them.
shown() { xdotool search --onlyvisible --pid "$pid" 2>/dev/null | sort || true; }
shown_is() { [ "$(shown | wc -l)" -eq "$1" ]; }
wait_shown() { e2e_wait_for 10 shown_is "$1" || e2e_fail "$1 windows expected, $(shown | wc -l) shown"; }

wait_shown 1
dialog=$(shown)
title=$(xdotool getwindowname "$dialog")
[ "$title" = "$E2E_CONFIGURE" ] || e2e_fail "the dialog's window is titled '$title', not '$E2E_CONFIGURE'"
read -r x y w h < <(xdotool getwindowgeometry --shell "$dialog" |
    awk -F= '/^X=/{x=$2} /^Y=/{y=$2} /^WIDTH=/{w=$2} /^HEIGHT=/{h=$2} END{print x, y, w, h}')
[ "$w" -lt 800 ] && [ "$h" -lt 600 ] || e2e_fail "the dialog covers the screen (${w}x${h})"
[ "$x" -gt 0 ] && [ "$y" -gt 0 ] || e2e_fail "the dialog is not at its place ($x, $y)"
e2e_wait_pixel $((x + 3)) $((y + 3)) C0C0C0 5
# Beside it, the desktop as it was.
for point in "5 5" "795 595" "$((x + w + 5)) $y"; do
    e2e_expect_pixel $point "$(e2e_fixture_pixel $point)" "the desktop beside the dialog"
done
e2e_shot "$E2E_SHOTS/native-dialog.png"

# Without a window manager the keyboard follows the pointer.
e2e_mouse $((x + w / 2)) $((y + 10))
e2e_key alt+space
wait_shown 2
menu=$(shown | grep -vx "$dialog")
read -r mx my < <(xdotool getwindowgeometry --shell "$menu" |
    awk -F= '/^X=/{x=$2} /^Y=/{y=$2} END{print x, y}')
[ "$mx" = "$x" ] && [ "$my" = "$y" ] || e2e_fail "the menu opened at $mx,$my, not $x,$y"
e2e_shot "$E2E_SHOTS/native-system-menu.png"
e2e_key Escape
wait_shown 1
e2e_running "$pid" || e2e_fail "Escape in the menu ended the program"

e2e_key Escape
e2e_expect_exit "$pid" 1 10
