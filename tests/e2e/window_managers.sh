# The window managers the configuration's windows are tried under, on
# lib.sh's Xvfb with nothing else on it: none, openbox and twm (whose focus
# follows the pointer).  Sourced after lib.sh:
#   source "$(dirname "$0")/window_managers.sh"
#
#   e2e_wm_each SCENARIO           on an 800 x 600 screen with the fixture
#                                  desktop, runs SCENARIO MANAGER under each
#                                  manager in turn, started before and
#                                  ended after
#   e2e_wm_start MANAGER           none|openbox|twm: starts it and waits
#                                  until it manages the screen; sets
#                                  E2E_WM (the manager's name, for
#                                  messages)
#   e2e_wm_stop                    ends it and waits until the screen is
#                                  no longer managed
#   e2e_wm_poll WHAT COMMAND...    waits (10 s) until COMMAND succeeds, or
#                                  fails with "MANAGER: WHAT"
#   e2e_wm_geometry ID             prints the window's X Y W H
#   e2e_wm_viewable ID             true while the window is shown
#   e2e_wm_focus ID                the pointer over the window (the focus
#                                  follows it under twm) and the focus
#                                  given, once it is shown; waits until it
#                                  has it

for tool in openbox twm xprop xwininfo; do
    command -v "$tool" >/dev/null || e2e_fail "$tool is not installed (scripts/setup installs it)"
done

E2E_WM=""
E2E_WM_PID=""

e2e_wm_poll() {
    local what=$1
    shift
    e2e_wait_for 10 "$@" || e2e_fail "$E2E_WM: $what"
}

e2e_wm_managed() { "$KELVORA_X11" managed; }

e2e_wm_start() {
    E2E_WM=$1
    E2E_WM_PID=""
    [ "$E2E_WM" != none ] || return 0
    e2e_start "$E2E_WM" "$E2E_WM"
    E2E_WM_PID=$E2E_PID
    e2e_wm_poll "$E2E_WM does not start" e2e_wm_managed
}

e2e_wm_stop() {
    [ -n "$E2E_WM_PID" ] || return 0
    e2e_terminate "$E2E_WM_PID"
    E2E_WM_PID=""
    e2e_wm_poll "$E2E_WM does not end" e2e_not e2e_wm_managed
}

e2e_wm_each() {
    e2e_start_x 800 600
    e2e_set_desktop
    local manager
    for manager in none openbox twm; do
        e2e_wm_start "$manager"
        "$1" "$manager"
        e2e_wm_stop
    done
}

e2e_wm_geometry() {
    xdotool getwindowgeometry --shell "$1" |
        awk -F= '/^X=/{x=$2} /^Y=/{y=$2} /^WIDTH=/{w=$2} /^HEIGHT=/{h=$2} END{print x, y, w, h}'
}

e2e_wm_viewable() { xwininfo -id "$1" 2>/dev/null | grep -q IsViewable; }

e2e_wm_focus() {
    local id=$1 x y w h
    e2e_wm_poll "window $id is not shown" e2e_wm_viewable "$id"
    read -r x y w h < <(e2e_wm_geometry "$id")
    e2e_mouse $((x + w / 2)) $((y + h / 2))
    xdotool windowfocus --sync "$id" 2>/dev/null || xdotool windowfocus "$id"
    e2e_wm_poll "window $id does not take the focus" e2e_has_focus "$id"
}
