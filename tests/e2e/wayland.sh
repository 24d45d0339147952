# A private sway for the end-to-end tests of the Wayland backend (sway.sh is
# the window-manager tests' own, with XWayland): headless (no screen, no
# input devices, the pixman renderer) and without XWayland, so that what
# runs on it is a Wayland client or nothing.  Sourced after lib.sh:
#   source "$(dirname "$0")/lib.sh" "$@"
#   source "$(dirname "$0")/wayland.sh"
#
# sway refuses to run as root; run as root, the test runs sway as the
# unprivileged user kelvora-e2e (made when missing), and the programs under
# test as itself, on the compositor's socket by its full path.
#
#   sway_start [W H [DESKTOP.png]]   starts sway with one output of W x H
#                                  (default 640 480) showing DESKTOP.png
#                                  (default: lib.sh's gradient fixture, kept
#                                  as $E2E_TMP/desktop.png), exports
#                                  WAYLAND_DISPLAY and unsets DISPLAY, sets
#                                  E2E_WIDTH, E2E_HEIGHT and SWAYSOCK, and
#                                  returns once the picture is shown and a
#                                  keyboard is on the seat
#   sway_extra_config LINE...      lines for sway's configuration (before
#                                  sway_start)
#   sway_shot OUT.png              a screenshot of the output (grim)
#   sway_pixel X Y                 prints the output's pixel as RRGGBB
#   sway_expect_pixel X Y RRGGBB [WHAT]        fails unless it is that
#   sway_expect_band X Y [WHAT]    fails unless it shows a ball's colour
#   sway_wait_pixel X Y RRGGBB [SECONDS]       waits until it is (10 s)
#   sway_wait_pixel_not X Y RRGGBB [SECONDS]   waits until it is not
#   sway_key KEY...                presses and releases keys (xkb names:
#                                  Return, Escape, Tab, space, Down)
#   sway_alt LETTER                the letter with Alt held
#   sway_type TEXT                 types text
#   sway_window TITLE              true when a window of that title is there
#   sway_wait_window TITLE [SECONDS]            waits until one is (10 s)
#   sway_wait_window_gone TITLE [SECONDS]       waits until none is
#   sway_maps_clean PID WHAT       fails when the process has SDL or GL mapped
#   sway_pointer                   puts a pointer on the seat (kelvora-wl-pointer,
#                                  looked for beside kelvora), at 0, 0
#   sway_mouse X Y                 moves it to (X, Y) of the layout, which is
#                                  SWAY_LAYOUT_WIDTH x SWAY_LAYOUT_HEIGHT (set
#                                  them when outputs are added; default the
#                                  first output's size)
#   sway_click [BUTTON]            presses and releases left (right, middle)

for tool in sway grim wtype swaymsg; do
    command -v "$tool" >/dev/null || e2e_fail "$tool is not installed (scripts/setup installs it)"
done

SWAY_PID=""
SWAY_KEYBOARD_PID=""
SWAY_DIR="$E2E_TMP/sway"
SWAY_CONFIG_EXTRA=()
SWAY_USER=kelvora-e2e
SWAY_POINTER_PID=""
SWAY_POINTER_DONE=0

sway_extra_config() {
    SWAY_CONFIG_EXTRA+=("$@")
}

sway_stop() {
    local pid
    for pid in "$SWAY_POINTER_PID" "$SWAY_KEYBOARD_PID" "$SWAY_PID"; do e2e_terminate "$pid"; done
    SWAY_PID=""
    SWAY_KEYBOARD_PID=""
    SWAY_POINTER_PID=""
}
# lib.sh's exit trap, with sway stopped first.
trap 'sway_stop; e2e_cleanup' EXIT

sway_start() {
    E2E_WIDTH=${1:-640}
    E2E_HEIGHT=${2:-480}
    local desktop=${3:-}
    [ -z "$SWAY_PID" ] || e2e_fail "sway is already running"
    mkdir -p "$SWAY_DIR/run"
    chmod 700 "$SWAY_DIR/run"
    if [ -z "$desktop" ]; then
        desktop="$E2E_TMP/desktop.png"
        "$KELVORA_X11" gen-fixture "$desktop" "$E2E_WIDTH" "$E2E_HEIGHT" ||
            e2e_fail "cannot make the desktop fixture"
    fi
    cp "$desktop" "$SWAY_DIR/desktop.png"
    {
        echo "output HEADLESS-1 resolution ${E2E_WIDTH}x${E2E_HEIGHT} position 0 0"
        echo "output * bg $SWAY_DIR/desktop.png fill"
        echo "xwayland disable"
        echo "default_border normal"
        local line
        for line in "${SWAY_CONFIG_EXTRA[@]}"; do echo "$line"; done
    } >"$SWAY_DIR/config"
    local run=(env)
    if [ "$(id -u)" = 0 ]; then
        e2e_make_user "$SWAY_USER"
        # The user reaches its own directory, and nothing else of the test's.
        chmod 711 "$E2E_TMP"
        chown -R "$SWAY_USER:" "$SWAY_DIR"
        run=(setpriv --reuid="$SWAY_USER" --regid="$SWAY_USER" --clear-groups env)
    fi
    "${run[@]}" -i PATH=/usr/bin:/bin HOME="$SWAY_DIR" XDG_RUNTIME_DIR="$SWAY_DIR/run" \
        WLR_BACKENDS=headless WLR_RENDERER=pixman WLR_LIBINPUT_NO_DEVICES=1 \
        sway -c "$SWAY_DIR/config" >"$E2E_TMP/sway.log" 2>&1 &
    SWAY_PID=$!
    e2e_remember "$SWAY_PID"
    local socket="" end=$((SECONDS + 10)) candidate
    while [ -z "$socket" ]; do
        for candidate in "$SWAY_DIR"/run/wayland-[0-9]*; do
            [ -S "$candidate" ] && socket=$candidate
        done
        [ -n "$socket" ] && break
        kill -0 "$SWAY_PID" 2>/dev/null || e2e_fail "sway did not start: $(tail -n 5 "$E2E_TMP/sway.log")"
        [ "$SECONDS" -lt "$end" ] || e2e_fail "sway made no socket within 10 s"
        sleep 0.05
    done
    unset DISPLAY
    export WAYLAND_DISPLAY="$socket"
    until SWAYSOCK=$(ls "$SWAY_DIR"/run/sway-ipc.*.sock 2>/dev/null | head -n1) && [ -n "$SWAYSOCK" ]; do
        [ "$SECONDS" -lt "$end" ] || e2e_fail "sway made no IPC socket within 10 s"
        sleep 0.05
    done
    export SWAYSOCK
    # A virtual keyboard held for the whole test: without it the seat has no
    # keyboard between the key presses of wtype, and a program that starts
    # meanwhile finds none.  Its text is never typed (it is stopped first).
    wtype -s 3600000 x >/dev/null 2>&1 &
    SWAY_KEYBOARD_PID=$!
    e2e_remember "$SWAY_KEYBOARD_PID"
    # The desktop picture is shown.
    local x=$((E2E_WIDTH / 2)) y=$((E2E_HEIGHT / 2))
    sway_wait_pixel "$x" "$y" "$(e2e_fixture_pixel "$x" "$y")" 10
    until swaymsg -t get_seats 2>/dev/null | grep -q '"keyboard"'; do
        [ "$SECONDS" -lt "$end" ] || e2e_fail "the seat has no keyboard after 10 s"
        sleep 0.05
    done
}

sway_shot() {
    grim "$1" || e2e_fail "cannot take a screenshot"
}

# The output's pixel at X Y as RRGGBB, or nothing: lib.sh's pixel helpers'
# reader for the compositor.
sway_read_pixel() {
    local bytes
    bytes=$(grim -g "$1,$2 1x1" -t ppm - 2>/dev/null | tail -c 3 | od -An -tx1 | tr -d ' \n') ||
        true
    if [ ${#bytes} = 6 ]; then echo "${bytes^^}"; fi
}

sway_pixel() { e2e_pixel_by sway_read_pixel "$@"; }
sway_expect_pixel() { e2e_expect_pixel_by sway_read_pixel "$@"; }
sway_expect_band() { e2e_expect_band_by sway_read_pixel "$@"; }
sway_wait_pixel() { e2e_poll_pixel_by sway_read_pixel is "$@"; }
sway_wait_pixel_not() { e2e_poll_pixel_by sway_read_pixel not "$@"; }

sway_key() {
    local key
    for key in "$@"; do wtype -k "$key" || e2e_fail "cannot press $key"; done
}

sway_alt() {
    wtype -P Alt_L "$1" -p Alt_L || e2e_fail "cannot press Alt+$1"
}

sway_type() {
    wtype "$1" || e2e_fail "cannot type $1"
}

sway_window() {
    swaymsg -t get_tree 2>/dev/null | grep -qF "\"name\": \"$1\""
}

sway_wait_window() {
    e2e_wait_for "${2:-10}" sway_window "$1" || e2e_fail "no window titled '$1' after ${2:-10} s"
}

sway_wait_window_gone() {
    e2e_wait_for "${2:-10}" e2e_not sway_window "$1" ||
        e2e_fail "window '$1' still there after ${2:-10} s"
}

sway_maps_clean() {
    local pid=$1 what=$2 found
    [ -r "/proc/$pid/maps" ] || e2e_fail "$what: no /proc/$pid/maps"
    found=$(grep -oE '/[^ ]*(SDL|libGL|libEGL|libgbm|libvulkan|kelvora-sdl)[^ ]*' "/proc/$pid/maps" |
        sort -u || true)
    [ -z "$found" ] || e2e_fail "$what has mapped: $found"
    grep -q libwayland-client "/proc/$pid/maps" || e2e_fail "$what has no libwayland-client mapped"
}

sway_pointer() {
    local tool
    tool="$(dirname "$KELVORA")/kelvora-wl-pointer"
    [ -x "$tool" ] || e2e_fail "no kelvora-wl-pointer beside $KELVORA (build it)"
    mkfifo "$E2E_TMP/pointer.fifo"
    "$tool" "$E2E_TMP/pointer.fifo" "$E2E_WIDTH" "$E2E_HEIGHT" >"$E2E_TMP/pointer.out" \
        2>"$E2E_TMP/pointer.err" &
    SWAY_POINTER_PID=$!
    e2e_remember "$SWAY_POINTER_PID"
    local end=$((SECONDS + 10))
    until swaymsg -t get_seats 2>/dev/null | grep -q '"pointer"'; do
        kill -0 "$SWAY_POINTER_PID" 2>/dev/null || e2e_fail "kelvora-wl-pointer ended"
        [ "$SECONDS" -lt "$end" ] || e2e_fail "the seat has no pointer after 10 s"
        sleep 0.05
    done
    sway_mouse 0 0
}

# Sends one line to the pointer and waits until the compositor has it.
sway_pointer_do() {
    [ -n "$SWAY_POINTER_PID" ] || e2e_fail "no pointer (sway_pointer)"
    echo "$*" >"$E2E_TMP/pointer.fifo"
    SWAY_POINTER_DONE=$((SWAY_POINTER_DONE + 1))
    local end=$((SECONDS + 10))
    until grep -qx "done $SWAY_POINTER_DONE" "$E2E_TMP/pointer.out"; do
        kill -0 "$SWAY_POINTER_PID" 2>/dev/null || e2e_fail "kelvora-wl-pointer ended"
        [ "$SECONDS" -lt "$end" ] || e2e_fail "the pointer did not take '$*' within 10 s"
        sleep 0.02
    done
}

sway_mouse() {
    sway_pointer_do move "$1" "$2" "${SWAY_LAYOUT_WIDTH:-$E2E_WIDTH}" "${SWAY_LAYOUT_HEIGHT:-$E2E_HEIGHT}"
}

sway_click() {
    sway_pointer_do press "${1:-left}"
    sway_pointer_do release "${1:-left}"
}
