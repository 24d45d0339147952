# The saver under one desktop of desktops.sh, the same scenarios under
# each (tests/e2e/test_desktop_*.sh name the desktop):
#   - it covers the whole output, over the panel, its cursor hidden, and a
#     key ends it;
#   - a key still ends it after another client took the focus;
#   - a window out of the window manager's hands mapped over it is gone
#     from view within a second (where the stacking order is what shows);
#   - a screen locker holding the input over it stays on top, and the
#     saver does not spin; a key ends it once the locker has gone;
#   - protected, after a focus theft a key shows the password dialog over
#     it, and the right password ends it.
# Screenshots land in build/test-output/e2e/desktop-NAME-*.png.
# Sourced after lib.sh; e2e_desktop_scenarios NAME runs them (those named
# in E2E_DESKTOP_SCENARIOS when set: cover focus_theft override_redirect
# locker password).

source "$(dirname "${BASH_SOURCE[0]}")/desktops.sh"

# "Kelvora7", as the configuration stores it.
E2E_SCENARIO_PASSWORD_STORED=-7WzhV6w

scenario_ini() {
    e2e_write_ini ScreenSaver.QUIRN Clear=1 Dropper=0 DisplayRandom=0 Lines=1 Balls=6 "$@"
}

scenario_start_saver() {
    e2e_start saver "${E2E_AS_USER[@]}" "$KELVORA" /s
    SCENARIO_SAVER=$E2E_PID
}

# The saver's black (Clear) on every pixel of the output's four edges: it
# covers the output, the panel included, with no frame or title bar.
scenario_wait_covered() {
    local w=$E2E_WIDTH h=$E2E_HEIGHT
    e2e_desktop_wait_count 000000 0 0 "$w" 1 "$w" 10
    e2e_desktop_wait_count 000000 0 $((h - 1)) "$w" 1 "$w" 5
    e2e_desktop_wait_count 000000 0 0 1 "$h" "$h" 5
    e2e_desktop_wait_count 000000 $((w - 1)) 0 1 "$h" "$h" 5
    local panel
    panel=$(e2e_desktop_count "$E2E_PANEL_COLOUR" 0 0 "$w" "$h")
    [ "$panel" = 0 ] || e2e_fail "$panel pixels of the panel show over the saver"
}

scenario_expect_running() {
    e2e_running "$SCENARIO_SAVER" && return 0
    e2e_wait_exit "$SCENARIO_SAVER" 1
    e2e_fail "$1: the saver ended (status $E2E_STATUS)"
}

# Waits until the saver's window has the focus again (after a theft; a
# window manager may hand the new window the focus a moment later again).
scenario_wait_focus_back() {
    local saver focus end=$((SECONDS + 5))
    saver=$(xdotool search --classname '^kelvora$' 2>/dev/null | head -n1)
    [ -n "$saver" ] || e2e_fail "no saver window"
    while :; do
        focus=$(xdotool getwindowfocus 2>/dev/null || true)
        [ "$focus" = "$saver" ] && return 0
        [ "$SECONDS" -lt "$end" ] || e2e_fail "the saver did not take the focus back (it is on $focus)"
        sleep 0.05
    done
}

# Milliseconds since the epoch.
scenario_ms() { echo $(($(date +%s%N) / 1000000)); }

scenario_cover() {
    scenario_ini
    # (Sway's headless seat has no pointer to move.)
    [ "$E2E_DESKTOP" = sway ] || e2e_mouse $((E2E_WIDTH / 2)) $((E2E_HEIGHT / 2))
    [ "$(e2e_desktop_cursor)" = shown ] || e2e_fail "the cursor is hidden before the saver starts"
    scenario_start_saver
    scenario_wait_covered
    # The shot once the first ball shows in the middle band.
    local band=$((E2E_WIDTH * 160)) end=$((SECONDS + 5))
    until [ "$(e2e_desktop_count 000000 0 $((E2E_HEIGHT / 2 - 80)) "$E2E_WIDTH" 160)" -lt "$band" ]; do
        [ "$SECONDS" -lt "$end" ] || e2e_fail "no ball within 5 s"
        sleep 0.05
    done
    scenario_wait_covered
    e2e_desktop_shot "$E2E_SHOTS/desktop-$E2E_DESKTOP-cover.png"
    end=$((SECONDS + 5))
    until [ "$(e2e_desktop_cursor)" = hidden ]; do
        [ "$SECONDS" -lt "$end" ] || e2e_fail "the cursor stays shown over the saver"
        sleep 0.05
    done
    e2e_desktop_key a
    e2e_expect_exit "$SCENARIO_SAVER" 0 5
}

scenario_focus_theft() {
    scenario_ini
    scenario_start_saver
    scenario_wait_covered
    "$KELVORA_X11" take-focus 40 60 120 80 00A060 >/dev/null || e2e_fail "cannot take the focus"
    scenario_wait_focus_back
    scenario_expect_running "after the focus theft"
    e2e_desktop_key a
    e2e_expect_exit "$SCENARIO_SAVER" 0 5
}

scenario_override_redirect() {
    scenario_ini
    scenario_start_saver
    scenario_wait_covered
    local id start elapsed
    start=$(scenario_ms)
    id=$("$KELVORA_X11" make-window 100 100 200 150 FF00FF) || e2e_fail "cannot make the window"
    e2e_desktop_wait_count FF00FF 100 100 200 150 0 5
    elapsed=$(($(scenario_ms) - start))
    [ "$elapsed" -le 1000 ] || e2e_fail "the override-redirect window stayed in view for $elapsed ms"
    e2e_desktop_shot "$E2E_SHOTS/desktop-$E2E_DESKTOP-override-redirect.png"
    "$KELVORA_X11" destroy-window "$id" || true
    e2e_desktop_key a
    e2e_expect_exit "$SCENARIO_SAVER" 0 5
}

# CPU time of a process in clock ticks.
scenario_cpu_ticks() {
    awk '{ print $14 + $15 }' "/proc/$1/stat"
}

scenario_locker() {
    scenario_ini
    scenario_start_saver
    scenario_wait_covered
    e2e_start locker "$KELVORA_X11" hold-input 0 0 "$E2E_WIDTH" "$E2E_HEIGHT" 0000FF
    local locker=$E2E_PID end=$((SECONDS + 10))
    until grep -q held "$E2E_TMP/locker.out"; do
        e2e_running "$locker" || e2e_fail "the locker did not start: $(cat "$E2E_TMP/locker.err")"
        [ "$SECONDS" -lt "$end" ] || e2e_fail "the locker did not hold the input within 10 s"
        sleep 0.05
    done
    local centre="$((E2E_WIDTH / 2)) $((E2E_HEIGHT / 2))"
    e2e_wait_pixel $centre 0000FF 5
    # For a second and a half the locker stays on top (sampled), and the
    # saver yields without fighting: next to no processor time.
    local before i
    before=$(scenario_cpu_ticks "$SCENARIO_SAVER")
    for i in $(seq 15); do
        sleep 0.1
        [ "$(e2e_desktop_pixel $centre)" = 0000FF ] || e2e_fail "the saver rose over the locker"
    done
    local used=$(($(scenario_cpu_ticks "$SCENARIO_SAVER") - before))
    [ "$used" -le 30 ] || e2e_fail "the saver used $used clock ticks in 1.5 s under the locker"
    e2e_desktop_shot "$E2E_SHOTS/desktop-$E2E_DESKTOP-locker.png"
    kill -TERM "$locker"
    e2e_wait_exit "$locker" 5
    scenario_expect_running "under the locker"
    e2e_wait_pixel $centre 000000 5
    e2e_desktop_key a
    e2e_expect_exit "$SCENARIO_SAVER" 0 5
}

scenario_password() {
    scenario_ini PWProtected=1
    printf '[ScreenSaver]\nPassword=%s\n' "$E2E_SCENARIO_PASSWORD_STORED" >>"$E2E_INI"
    scenario_start_saver
    scenario_wait_covered
    "$KELVORA_X11" take-focus 40 60 120 80 00A060 >/dev/null || e2e_fail "cannot take the focus"
    # The window that took the focus goes below again.
    if e2e_desktop_has_raise; then e2e_desktop_wait_count 00A060 40 60 120 80 0 5; fi
    scenario_wait_focus_back
    # A key that types nothing: a letter would be typed into the dialog.
    e2e_desktop_key Shift_L
    # The dialog's grey face in the middle of the output.
    local end=$((SECONDS + 5)) x=$((E2E_WIDTH / 2)) y=$((E2E_HEIGHT / 2 + 68))
    until [ "$(e2e_desktop_pixel "$x" "$y")" = C0C0C0 ]; do
        scenario_expect_running "before the password"
        [ "$SECONDS" -lt "$end" ] || e2e_fail "no password dialog after a key (at $x,$y: $(e2e_desktop_pixel "$x" "$y"))"
        sleep 0.05
    done
    e2e_desktop_shot "$E2E_SHOTS/desktop-$E2E_DESKTOP-password.png"
    scenario_expect_running "with the password dialog"
    e2e_desktop_type KELVORA7
    e2e_desktop_key Return
    e2e_expect_exit "$SCENARIO_SAVER" 0 5
}

e2e_desktop_scenarios() {
    e2e_desktop_start "$1"
    e2e_desktop_shot "$E2E_SHOTS/desktop-$E2E_DESKTOP-desktop.png"
    local scenario
    for scenario in ${E2E_DESKTOP_SCENARIOS:-cover focus_theft override_redirect locker password}; do
        case $scenario in
        override_redirect | locker) e2e_desktop_has_raise || continue ;;
        esac
        echo "-- $E2E_DESKTOP: $scenario"
        "scenario_$scenario"
    done
    echo "PASS $E2E_NAME"
}
