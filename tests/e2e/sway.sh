# Sway for the end-to-end tests: headless (its one output drawn in memory,
# WLR_BACKENDS=headless, WLR_RENDERER=pixman), with or without XWayland.
# Sourced after lib.sh:
#   source "$(dirname "$0")/sway.sh"
#
#   e2e_start_sway [--xwayland] [--bar COLOUR] [--background COLOUR] [W H]
#       starts it with one output of W x H (default 1280 800), sets
#       E2E_WIDTH and E2E_HEIGHT, exports WAYLAND_DISPLAY (the socket's
#       whole path) and SWAYSOCK, and with --xwayland DISPLAY (XWayland,
#       started at once and ready when this returns).  --bar adds
#       swaybar at the top in that colour (RRGGBB), a panel that keeps its
#       edge; --background paints the output (default 204080).  Extra
#       lines for sway's configuration can be set in E2E_SWAY_CONFIG first.
#   E2E_AS_USER                    the command prefix (an array) that runs a
#                                  client as the session's user:
#       sway refuses to run as root, so a test run as root runs it as the
#       unprivileged user kelvora-e2e (made when missing), and the clients
#       that belong to the session (the saver) should run as that user too:
#       "${E2E_AS_USER[@]}" "$KELVORA" /s.  HOME, XDG_CONFIG_HOME and
#       XDG_RUNTIME_DIR then belong to that user, and e2e_write_ini gives it
#       the file it writes.  Not run as root, E2E_AS_USER is empty.  The
#       test's own tools (grim, swaymsg, wtype, xdotool) stay root's; they
#       may use the session (XWayland lets root in by its user name).
#   e2e_sway_msg ARGS...           swaymsg, failing the test when it fails
#   e2e_sway_shot OUT.png [X Y W H]   a screenshot of the output (grim)
#   e2e_stop_sway                  stops it (also done on exit)

E2E_SWAY_USER=kelvora-e2e
E2E_SWAY_PID=""
E2E_AS_USER=()

for tool in sway swaymsg grim; do
    command -v "$tool" >/dev/null || e2e_fail "$tool is not installed (scripts/setup installs it)"
done

# Makes the session's user when run as root, and hands it the test's
# directories.
e2e_sway_user() {
    [ "$(id -u)" -eq 0 ] || return 0
    e2e_make_user "$E2E_SWAY_USER"
    E2E_AS_USER=(setpriv "--reuid=$E2E_SWAY_USER" "--regid=$E2E_SWAY_USER" --clear-groups --)
    # The user goes through the test's directory to its own parts.
    chmod 711 "$E2E_TMP"
    chown -R "$E2E_SWAY_USER:$E2E_SWAY_USER" "$HOME" "$XDG_CONFIG_HOME" "$XDG_RUNTIME_DIR"
}

# The control.ini the test writes belongs to the saver's user.
eval "$(declare -f e2e_write_ini | sed '1s/e2e_write_ini/e2e_write_ini_as_root/')"
e2e_write_ini() {
    e2e_write_ini_as_root "$@"
    if [ ${#E2E_AS_USER[@]} -gt 0 ]; then chown "$E2E_SWAY_USER:$E2E_SWAY_USER" "$E2E_INI"; fi
}

e2e_start_sway() {
    local xwayland=0 bar="" background=204080
    while [ $# -gt 0 ]; do
        case $1 in
        --xwayland) xwayland=1; shift ;;
        --bar) bar=$2; shift 2 ;;
        --background) background=$2; shift 2 ;;
        *) break ;;
        esac
    done
    E2E_WIDTH=${1:-1280}
    E2E_HEIGHT=${2:-800}
    [ -z "$E2E_SWAY_PID" ] || e2e_fail "sway is already running"
    e2e_sway_user
    local dir="$E2E_TMP/sway" ready="$XDG_RUNTIME_DIR/kelvora-x-ready"
    mkdir -p "$dir"
    rm -f "$ready"
    {
        echo "output * bg #$background solid_color"
        echo "output HEADLESS-1 resolution ${E2E_WIDTH}x${E2E_HEIGHT}"
        if [ "$xwayland" = 1 ]; then
            echo "xwayland force"
            # XWayland takes connections once xhost gets through; root (the
            # test's tools) is let in by name.
            local grant=""
            if [ ${#E2E_AS_USER[@]} -gt 0 ]; then grant="+si:localuser:root"; fi
            echo "exec sh -c 'until xhost $grant >/dev/null 2>&1; do sleep 0.05; done; echo \"\$DISPLAY\" >$ready'"
        else
            echo "xwayland disable"
        fi
        if [ -n "$bar" ]; then
            echo "bar {"
            echo "  position top"
            echo "  colors {"
            echo "    background #$bar"
            echo "    statusline #$bar"
            echo "  }"
            echo "}"
        fi
        echo "${E2E_SWAY_CONFIG:-}"
    } >"$dir/config"
    chmod 755 "$dir"
    chmod 644 "$dir/config"
    e2e_start sway "${E2E_AS_USER[@]}" env WLR_BACKENDS=headless WLR_RENDERER=pixman \
        WLR_HEADLESS_OUTPUTS=1 sway -c "$dir/config"
    E2E_SWAY_PID=$E2E_PID
    local end=$((SECONDS + 20)) socket="" ipc=""
    while :; do
        e2e_running "$E2E_SWAY_PID" || e2e_fail "sway did not start: $(tail -n 5 "$E2E_TMP/sway.err")"
        socket=$(find "$XDG_RUNTIME_DIR" -maxdepth 1 -type s -name 'wayland-*' | head -n1)
        ipc=$(find "$XDG_RUNTIME_DIR" -maxdepth 1 -type s -name 'sway-ipc.*.sock' | head -n1)
        if [ -n "$socket" ] && [ -n "$ipc" ] && { [ "$xwayland" = 0 ] || [ -s "$ready" ]; }; then
            break
        fi
        [ "$SECONDS" -lt "$end" ] || e2e_fail "sway was not ready within 20 s"
        sleep 0.05
    done
    export WAYLAND_DISPLAY="$socket" SWAYSOCK="$ipc"
    if [ "$xwayland" = 1 ]; then
        DISPLAY=$(cat "$ready")
        export DISPLAY
    fi
    # The output has its size once sway has set its mode.
    end=$((SECONDS + 10))
    until swaymsg -t get_outputs 2>/dev/null | grep -q "\"width\": $E2E_WIDTH,"; do
        [ "$SECONDS" -lt "$end" ] || e2e_fail "sway's output is not ${E2E_WIDTH}x${E2E_HEIGHT}"
        sleep 0.05
    done
}

e2e_stop_sway() {
    e2e_terminate "$E2E_SWAY_PID"
    E2E_SWAY_PID=""
}

e2e_sway_msg() {
    swaymsg "$@" >/dev/null || e2e_fail "swaymsg $* failed"
}

e2e_sway_shot() {
    if [ $# -ge 5 ]; then
        grim -g "$2,$3 ${4}x$5" "$1" 2>/dev/null || e2e_fail "cannot take a screenshot of sway's output"
    else
        grim "$1" 2>/dev/null || e2e_fail "cannot take a screenshot of sway's output"
    fi
}
