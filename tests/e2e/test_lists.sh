# The configuration dialog's drop-down lists under Xvfb, with no window
# manager, under openbox and under twm (whose focus follows the pointer):
# twenty openings of the Balls list, the pointer moved between the dialog
# and the desktop before each, every one showing its pop-up with the
# highlighted entry drawn; a press on the desktop outside an open list
# closes it and changes nothing.
source "$(dirname "$0")/lib.sh" "$@"
source "$(dirname "$0")/window_managers.sh"
HIGHLIGHT=000080

# The program's windows on the screen other than the dialog: the list's
# pop-up while it is open.
popups() { xdotool search --onlyvisible --pid "$pid" 2>/dev/null | grep -vx "$main" || true; }
list_open() { [ "$(popups | wc -l)" = 1 ]; }
list_closed() { [ -z "$(popups)" ]; }
# The highlighted entry drawn on the pop-up.
highlight_drawn() {
    local x y w h
    read -r x y w h < <(e2e_wm_geometry "$(popups)")
    [ "$("$KELVORA_X11" count "$HIGHLIGHT" "$x" "$y" "$w" "$h")" -gt 20 ]
}
has_focus() { e2e_has_focus "$main"; }

scenario() {
    local manager=$1
    e2e_write_ini ScreenSaver.QUIRN Balls=6
    e2e_start "config-$manager" "$KELVORA"
    pid=$E2E_PID
    main=$(e2e_wait_window "$E2E_CONFIGURE")
    e2e_wm_focus "$main"
    local x y w h
    read -r x y w h < <(e2e_wm_geometry "$main")
    # From Daily, Tab reaches Small and then the Balls list.
    e2e_key alt+d Tab Tab

    local i
    for i in $(seq 20); do
        # Over the dialog, over the desktop beside it, and back.
        e2e_mouse $((x + w / 2 + i)) $((y + 10 + i))
        if [ $((i % 2)) = 0 ]; then
            e2e_mouse $((x + w + 40)) $((y + h / 2))
            e2e_mouse $((x + w / 2)) $((y + h / 2 + i))
        fi
        e2e_wm_poll "the dialog lost the focus before opening $i" has_focus
        e2e_key alt+Down
        e2e_wm_poll "opening $i shows no list" list_open
        e2e_wm_poll "opening $i shows its list without the highlight" highlight_drawn
        [ "$i" = 7 ] && e2e_shot "$E2E_SHOTS/list-$manager.png"
        e2e_key Escape
        e2e_wm_poll "the list of opening $i does not close" list_closed
    done

    # A press on the desktop, outside every window of ours, closes the list.
    e2e_key alt+Down
    e2e_wm_poll "the list does not open" list_open
    e2e_mouse $((x + w + 60)) $((y + h - 5))
    xdotool click 1 || e2e_fail "cannot click"
    e2e_wm_poll "a press outside the list leaves it open" list_closed
    e2e_running "$pid" || e2e_fail "$manager: the dialog ended"
    e2e_wm_focus "$main"
    e2e_key Return
    e2e_expect_exit "$pid" 1
    [ "$(e2e_ini_get ScreenSaver.QUIRN Balls)" = 6 ] ||
        e2e_fail "$manager: Balls is $(e2e_ini_get ScreenSaver.QUIRN Balls), not 6"
}

e2e_wm_each scenario
echo "lists: twenty openings drawn under each manager, closed by a press outside"
