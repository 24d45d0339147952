# The desktops the programs are tried under, behind one set of functions:
# a bare Xvfb, openbox (the desktop's rules, focus on click), twm (no such
# rules, focus follows the pointer), and sway headless with XWayland (a
# tiling compositor).  Sourced after lib.sh:
#   source "$(dirname "$0")/desktops.sh"
#
#   e2e_desktop_start NAME [W H]   bare|openbox|twm|sway, on a W x H screen
#                                  (default 800 600), with a panel along the
#                                  top: a dock window (kelvora-x11 make-dock,
#                                  kept from other windows by its strut) on
#                                  the X desktops, swaybar under sway.  Sets
#                                  E2E_DESKTOP, E2E_WIDTH, E2E_HEIGHT,
#                                  E2E_PANEL_HEIGHT and E2E_PANEL_COLOUR,
#                                  and exports DISPLAY
#   E2E_AS_USER                    the prefix that runs a client of the
#                                  desktop as its user (see sway.sh; empty
#                                  on the X desktops):
#                                  e2e_start saver "${E2E_AS_USER[@]}" "$KELVORA" /s
#   e2e_desktop_shot OUT.png       a screenshot of the whole output
#   e2e_desktop_pixel X Y          the output's pixel as RRGGBB
#   e2e_desktop_count RRGGBB X Y W H   how many pixels of the rectangle have
#                                  that colour
#   e2e_desktop_wait_count RRGGBB X Y W H N [SECONDS]
#                                  waits until exactly N have it (10 s)
#   e2e_desktop_key KEY...         presses and releases keys (keysym names:
#                                  a, Return, Escape) through the X server's
#                                  XTEST, under sway XWayland's, which gives
#                                  them to the window sway has focused.  (A
#                                  virtual keyboard through sway's seat, as
#                                  wtype makes one, is not used: XWayland
#                                  loses the first press after a new one
#                                  appears, and wtype makes one each time.)
#   e2e_desktop_type TEXT          types text the same way
#   e2e_desktop_cursor             "hidden" or "shown", as kelvora-x11 cursor
#   e2e_desktop_has_raise          true where the X stacking order is what
#                                  the screen shows (not under sway, which
#                                  draws windows out of the manager's hands
#                                  in its own order)

source "$(dirname "${BASH_SOURCE[0]}")/sway.sh"

E2E_DESKTOP=""
E2E_PANEL_HEIGHT=24
E2E_PANEL_COLOUR=C03020

# Waits until the window manager owns the screen; openbox says so on the
# root window, twm only by framing the windows it manages (the dock).
e2e_desktop_wait_manager() {
    local what=$1 dock=${2:-} end=$((SECONDS + 10))
    while :; do
        case $what in
        openbox) xprop -root _NET_WORKAREA 2>/dev/null | grep -q '=' && return 0 ;;
        twm)
            local parent
            parent=$(xwininfo -id "$dock" -tree 2>/dev/null | awk '/Parent window id:/ { print $4 }')
            local root
            root=$(xwininfo -root 2>/dev/null | awk '/Window id:/ { print $4; exit }')
            [ -n "$parent" ] && [ "$parent" != "$root" ] && return 0
            ;;
        esac
        e2e_running "$E2E_DESKTOP_WM_PID" || e2e_fail "$what did not start: $(tail -n 3 "$E2E_TMP/wm.err")"
        [ "$SECONDS" -lt "$end" ] || e2e_fail "$what did not take the screen within 10 s"
        sleep 0.05
    done
}

e2e_desktop_start() {
    E2E_DESKTOP=$1
    local width=${2:-800} height=${3:-600}
    case $E2E_DESKTOP in
    bare | openbox | twm)
        e2e_start_x "$width" "$height"
        e2e_set_desktop
        local dock
        case $E2E_DESKTOP in
        openbox)
            command -v openbox >/dev/null || e2e_fail "openbox is not installed (scripts/setup installs it)"
            e2e_start wm openbox --sm-disable
            E2E_DESKTOP_WM_PID=$E2E_PID
            e2e_desktop_wait_manager openbox
            ;;
        twm)
            command -v twm >/dev/null || e2e_fail "twm is not installed (scripts/setup installs it)"
            e2e_start wm twm
            E2E_DESKTOP_WM_PID=$E2E_PID
            ;;
        esac
        dock=$("$KELVORA_X11" make-dock 0 0 "$E2E_WIDTH" "$E2E_PANEL_HEIGHT" "$E2E_PANEL_COLOUR") ||
            e2e_fail "cannot make the dock"
        if [ "$E2E_DESKTOP" = twm ]; then e2e_desktop_wait_manager twm "$dock"; fi
        ;;
    sway)
        e2e_start_sway --xwayland --bar "$E2E_PANEL_COLOUR" "$width" "$height"
        # swaybar's height follows its font; what it covers of the top edge
        # is its colour.
        local end=$((SECONDS + 10))
        until [ "$(e2e_desktop_pixel $((E2E_WIDTH / 2)) 2)" = "$E2E_PANEL_COLOUR" ]; do
            [ "$SECONDS" -lt "$end" ] || e2e_fail "swaybar did not show within 10 s"
            sleep 0.05
        done
        E2E_PANEL_HEIGHT=16
        ;;
    *) e2e_fail "no desktop called '$E2E_DESKTOP' (bare, openbox, twm, sway)" ;;
    esac
}

e2e_desktop_shot() {
    if [ "$E2E_DESKTOP" = sway ]; then e2e_sway_shot "$1"; else e2e_shot "$1"; fi
}

e2e_desktop_pixel() {
    if [ "$E2E_DESKTOP" = sway ]; then
        e2e_sway_shot "$E2E_TMP/pixel.png" "$1" "$2" 1 1
        "$KELVORA_X11" png-pixel "$E2E_TMP/pixel.png" 0 0 || e2e_fail "cannot read the pixel at $1,$2"
    else
        e2e_pixel "$1" "$2"
    fi
}

e2e_desktop_count() {
    if [ "$E2E_DESKTOP" = sway ]; then
        e2e_sway_shot "$E2E_TMP/count.png" "$2" "$3" "$4" "$5"
        "$KELVORA_X11" png-count "$E2E_TMP/count.png" "$1" 0 0 "$4" "$5" ||
            e2e_fail "cannot count the pixels"
    else
        "$KELVORA_X11" count "$@" || e2e_fail "cannot count the pixels"
    fi
}

e2e_desktop_wait_count() {
    local colour=$1 x=$2 y=$3 w=$4 h=$5 want=$6 seconds=${7:-10}
    local end=$((SECONDS + seconds)) got
    while :; do
        got=$(e2e_desktop_count "$colour" "$x" "$y" "$w" "$h")
        [ "$got" = "$want" ] && return 0
        [ "$SECONDS" -lt "$end" ] ||
            e2e_fail "$got pixels of $x,$y ${w}x$h are $colour after $seconds s, not $want"
        sleep 0.05
    done
}

e2e_desktop_key() {
    e2e_key "$@"
}

e2e_desktop_type() {
    xdotool type --delay 30 "$1" || e2e_fail "cannot type"
}

e2e_desktop_cursor() {
    "$KELVORA_X11" cursor || e2e_fail "cannot read the cursor"
}

e2e_desktop_has_raise() {
    [ "$E2E_DESKTOP" != sway ]
}
