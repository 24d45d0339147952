# The saver brought to each lasting state and then ended in one way, with
# what it left in control.ini checked.  Sourced by test_saver_endings.sh and
# test_saver_display_lost.sh after lib.sh.
#
#   endings_run STATE ENDING   STATE: repainting, scattering, totalising,
#                              jackpot; ENDING: TERM, HUP, QUIT (a signal)
#                              or xkill (the X server killed)
# Prints one line of the table: state, ending, exit status, stored total.

# Yellow pixels of the total's band at the bottom of a 640 x 480 screen,
# below the row of drawn balls (whose band may be yellow too).
endings_yellow() {
    "$KELVORA_X11" count FFFF00 0 408 640 72 2>/dev/null || echo 0
}

endings_run() {
    local state=$1 ending=$2
    e2e_start_x 640 480 24
    local keys=(Dropper=0 Lines=1 Balls=1 TotaliserCount=100)
    case "$state" in
    repainting) keys+=(DisplayRandom=0) ;;
    scattering) keys+=(DisplayRandom=1) ;;
    # Six balls: a draw wins one time in 14 million, so that no jackpot (whose
    # flash stores an empty total) comes before the ending; with three, one
    # time in 18,424, runs started in the same second shared their draws and
    # now and then a jackpot.
    totalising) keys=(Dropper=0 Lines=1 Balls=6 Totaliser=1 TotaliserCount=100) ;;
    # Three lines of one ball: a draw wins one time in sixteen.
    jackpot) keys=(Dropper=0 Lines=3 Balls=1 Totaliser=1 TotaliserCount=100) ;;
    esac
    e2e_write_ini ScreenSaver.QUIRN "${keys[@]}"
    e2e_mouse 100 100
    e2e_start "saver-$state-$ending" "$KELVORA" /s
    local pid=$E2E_PID

    case "$state" in
    repainting | scattering)
        sleep 2.5 ;;
    totalising)
        local i
        for i in $(seq 300); do [ "$(endings_yellow)" -gt 0 ] && break; sleep 0.1; done
        [ "$(endings_yellow)" -gt 0 ] || e2e_fail "$state: no total on the screen"
        sleep 0.5 ;;
    jackpot)
        # The flash hides the total every other half second; while the
        # draws go on it is always there.
        local seen=0 i
        for i in $(seq 400); do
            local n
            n=$(endings_yellow)
            if [ "$n" -gt 0 ]; then seen=1; elif [ "$seen" = 1 ]; then break; fi
            sleep 0.1
        done
        if [ "$seen" != 1 ] || [ "$n" != 0 ]; then
            e2e_shot "$E2E_TMP/no-jackpot.png"
            cp "$E2E_TMP/no-jackpot.png" "${TMPDIR:-/tmp}/kelvora-no-jackpot.png" 2>/dev/null || true
            e2e_fail "$state: no jackpot within 40 s (total seen: $seen, yellow now: $n)"
        fi ;;
    esac
    e2e_running "$pid" || e2e_fail "$state: the saver ended by itself"

    local expected_status=0
    case "$ending" in
    xkill)
        expected_status=3
        kill -KILL "$E2E_XVFB_PID"
        ;;
    *) kill -"$ending" "$pid" ;;
    esac
    e2e_wait_exit "$pid" 10
    local status=$E2E_STATUS
    e2e_stop_x
    local total
    total=$(e2e_ini_get ScreenSaver.QUIRN TotaliserCount) || total="<missing>"
    printf '%-11s %-6s status %-3s total %s\n' "$state" "$ending" "$status" "'$total'"

    [ "$status" = "$expected_status" ] ||
        e2e_fail "$state, $ending: status $status, expected $expected_status"
    case "$state" in
    repainting | scattering)
        [ "$total" = "100.000000" ] || e2e_fail "$state, $ending: total '$total', expected 100.000000" ;;
    totalising)
        [[ "$total" =~ ^[0-9]+\.000000$ ]] && [ "${total%.*}" -gt 100 ] ||
            e2e_fail "$state, $ending: total '$total', expected more than 100" ;;
    jackpot)
        [ -z "$total" ] || e2e_fail "$state, $ending: total '$total', expected empty after a jackpot" ;;
    esac
}
