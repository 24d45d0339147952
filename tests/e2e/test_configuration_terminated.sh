# The configuration asked to end by a signal while it shows the information
# page (which only its OK closes), and while the Demoraliser options' system
# menu is open: it is gone within 5 s, with status 1, every window closed
# and control.ini as it was.
source "$(dirname "$0")/lib.sh" "$@"

# How many windows the program shows: the screen's shown top-level windows
# (menus and lists among them, with or without a title), less those of the
# empty screen.  Whichever backend draws them, only the program has any.
visible() { xdotool search --onlyvisible --maxdepth 1 --name '' 2>/dev/null | wc -l; }
shown() { echo $(($(visible) - EMPTY_SCREEN)); }
shown_is() { [ "$(shown)" -eq "$1" ]; }
wait_shown() { e2e_wait_for 10 shown_is "$1" || e2e_fail "$1 windows expected, $(shown) shown"; }
# Ends the run with the signal and checks what is left.
expect_ended_by() {
    local pid=$1 signal=$2 what=$3
    kill -"$signal" "$pid"
    e2e_wait_exit "$pid" 5
    [ "$E2E_STATUS" = 1 ] || e2e_fail "$what: SIG$signal ended it with status $E2E_STATUS, not 1"
    cmp -s "$E2E_INI" "$E2E_TMP/before.ini" || e2e_fail "$what: SIG$signal changed control.ini"
    [ "$(shown)" -eq 0 ] || e2e_fail "$what: $(shown) windows still shown after SIG$signal"
}

e2e_start_x 800 600
e2e_set_desktop
EMPTY_SCREEN=$(visible)
e2e_write_ini ScreenSaver.QUIRN Totaliser=1 Balls=12 TotaliserCost=2.00
cp "$E2E_INI" "$E2E_TMP/before.ini"

# --- the information page ----------------------------------------------------
for signal in TERM HUP INT QUIT; do
    e2e_start "info-$signal" "$KELVORA"
    pid=$E2E_PID
    main=$(e2e_wait_window "$E2E_CONFIGURE")
    e2e_keys_to "$main" alt+d alt+i
    e2e_wait_window "$E2E_INFORMATION" >/dev/null
    wait_shown 2
    if [ "$signal" = TERM ]; then e2e_shot "$E2E_SHOTS/terminated-information.png"; fi
    expect_ended_by "$pid" "$signal" "the information page"
done

# --- a system menu open ------------------------------------------------------
e2e_start menu "$KELVORA"
pid=$E2E_PID
main=$(e2e_wait_window "$E2E_CONFIGURE")
e2e_keys_to "$main" alt+o
options=$(e2e_wait_window "$E2E_OPTIONS")
wait_shown 2
e2e_keys_to "$options" 9 alt+space
wait_shown 3
e2e_shot "$E2E_SHOTS/terminated-system-menu.png"
expect_ended_by "$pid" TERM "the system menu"
