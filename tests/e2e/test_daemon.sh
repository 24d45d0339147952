# The idle start: `kelvora --daemon` runs the saver each time the X server's
# own screen saver comes on, over the desktop and never over the server's
# blanking; the user's input ends the saver and not the daemon; a client
# that suspends the server's screen saver, or `xset s off`, keeps it off,
# and the daemon does not wake meanwhile; one daemon per display; SIGTERM
# ends the daemon and a running saver, whose total is written; the display
# going away ends it with status 3.
source "$(dirname "$0")/lib.sh" "$@"

KELVORA_XSS="$(dirname "$KELVORA")/kelvora-xss"
[ -x "$KELVORA_XSS" ] || e2e_fail "no kelvora-xss beside $KELVORA (build it)"
command -v xset >/dev/null || e2e_fail "xset is not installed (scripts/setup installs it)"

# Every wait has a generous limit: the server's delay is 2 s.
LIMIT=30

# The saver's window, mapped (its class is the program's name).
saver_window() {
    xdotool search --onlyvisible --classname '^kelvora$' 2>/dev/null | head -n1
}

saver_there() { [ -n "$(saver_window || true)" ]; }
saver_gone() { ! saver_there; }

# Waits until the saver's window is there, or (with "gone") is not.
wait_saver() {
    local want=${1:-there}
    e2e_wait_for "$LIMIT" "saver_$want" || e2e_fail "the saver's window is not $want after $LIMIT s"
}

# The saver processes the daemon runs.
savers_of() {
    pgrep -P "$1" -x kelvora 2>/dev/null | wc -l
}
no_savers() { [ "$(savers_of "$daemon")" = 0 ]; }

# Ends the running saver with a key, and waits until the daemon has
# collected its process.
end_saver() {
    e2e_key a
    wait_saver gone
    e2e_wait_for "$LIMIT" no_savers || e2e_fail "the saver's process did not end after the key"
    e2e_running "$daemon" || e2e_fail "the key ended the daemon"
}

# The settings of a run of the Demoraliser, on six balls, so that no
# jackpot, whose flash stores no total, comes.
DEMORALISER=(Dropper=0 Lines=1 Balls=6 Totaliser=1 DisplayDraw=0 TotaliserCount=100)
total_shown() { [ "$("$KELVORA_X11" count FFFF00 0 408 640 72 2>/dev/null || echo 0)" -gt 0 ]; }
# Waits for the daemon's next saver and for the Demoraliser's total on it;
# the saver's process in SAVER.
wait_total_shown() {
    wait_saver there
    e2e_wait_for "$LIMIT" total_shown || e2e_fail "the Demoraliser's total did not show"
    saver=$(pgrep -P "$daemon" -x kelvora)
}

# The test clients of the server's screen saver: coprocesses of
# kelvora-xss control, asked by the name of their array.  Sends a word and
# is true when the client echoes it.
ask_client() {
    local -n client=$1
    local answer=""
    echo "$2" >&"${client[1]}"
    read -r -t "$LIMIT" answer <&"${client[0]}" || true
    [ "$answer" = "$2" ]
}
# Closes the client's input and waits until it has ended.
end_client() {
    local -n client=$1 client_pid="${1}_PID"
    local pid=$client_pid
    eval "exec ${client[1]}>&-"
    e2e_wait_exit "$pid" "$LIMIT"
}

# Times the daemon's process has been scheduled: it rises at every wake-up.
wakeups_of() {
    awk '/^(non)?voluntary_ctxt_switches/ { n += $2 } END { print n }' "/proc/$1/status"
}

# Holds for SECONDS that the saver never shows, and that the daemon, which
# waits with no timeout, never wakes.
expect_off_for() {
    local seconds=$1 what=$2 before end
    before=$(wakeups_of "$daemon")
    end=$((SECONDS + seconds))
    while [ "$SECONDS" -lt "$end" ]; do
        [ -z "$(saver_window || true)" ] || e2e_fail "the saver came on although $what"
        sleep 0.1
    done
    [ "$(savers_of "$daemon")" = 0 ] || e2e_fail "a saver runs although $what"
    local after
    after=$(wakeups_of "$daemon")
    [ "$after" = "$before" ] || e2e_fail "the daemon woke $((after - before)) times while $what"
}

# The server's own state of its screen saver.
server_state() {
    "$KELVORA_XSS" state || e2e_fail "cannot read the server's screen saver"
}

# When the server's screen saver came on before it was suspended or turned
# off, the saver that the daemon starts for it is waited for and ended;
# otherwise the server has told the daemon nothing that could start one.
settle() {
    if [ "$(server_state)" = on ]; then
        wait_saver there
        end_saver
    fi
}

e2e_start_x 640 480 24
e2e_set_desktop
# One ball placed at the centre over the desktop: the corners stay the
# desktop's.
e2e_write_ini ScreenSaver.QUIRN Dropper=0 DisplayRandom=0 Clear=0 Lines=1 Balls=1 TotaliserCount=100
# Two seconds of idle; "noblank" makes the server draw its own saver window
# (black under Xvfb) rather than blank, so that it would show if the
# daemon's registration did not keep it off.
xset s 2 2
xset s noblank

e2e_start daemon "$KELVORA" --daemon
daemon=$E2E_PID

# ---- after the idle time, over the desktop --------------------------------
e2e_mouse 320 240
wait_saver there
[ "$(server_state)" = on ] || e2e_fail "the saver came on while the server's screen saver was off"
[ "$(savers_of "$daemon")" = 1 ] || e2e_fail "the daemon runs $(savers_of "$daemon") savers"
# The first ball, then the desktop around it: the picture the saver took
# was the desktop's, not the server's black.
e2e_wait_pixel_not 320 240 "$(e2e_fixture_pixel 320 240)" "$LIMIT"
for point in "3 3" "636 3" "3 476" "636 476"; do
    read -r x y <<<"$point"
    e2e_expect_pixel "$x" "$y" "$(e2e_fixture_pixel "$x" "$y")" "the desktop under the saver"
done
e2e_shot "$E2E_TMP/first-run.png"

# One daemon per display: a second ends at once with one line.
status=0
"$KELVORA" --daemon 2>"$E2E_TMP/second.err" || status=$?
[ "$status" = 0 ] || e2e_fail "the second daemon ended with $status"
[ "$(wc -l <"$E2E_TMP/second.err")" = 1 ] &&
    grep -qx "kelvora: a daemon watches the display \"$DISPLAY\" already" "$E2E_TMP/second.err" ||
    e2e_fail "the second daemon said: $(cat "$E2E_TMP/second.err")"
e2e_running "$daemon" || e2e_fail "the first daemon ended"
# While it runs, no second saver is started.
[ "$(savers_of "$daemon")" = 1 ] || e2e_fail "a second saver was started"

# ---- a key ends the saver, not the daemon; the next idle brings it back ----
end_saver
wait_saver there
end_saver

# ---- a client that suspends the server's screen saver keeps it off --------
coproc SUSPENDER { exec "$KELVORA_XSS" control; }
E2E_PIDS+=("$SUSPENDER_PID")
e2e_remember "$SUSPENDER_PID"
ask_client SUSPENDER suspend || e2e_fail "the test client did not suspend the screen saver"
settle
expect_off_for 6 "a client suspended the server's screen saver"
ask_client SUSPENDER resume || e2e_fail "the test client did not resume the screen saver"
wait_saver there
end_saver
end_client SUSPENDER

# ---- xset s off keeps it off ----------------------------------------------
xset s off
settle
expect_off_for 6 "the server's screen saver is off"
[ "$(server_state)" = disabled ] || e2e_fail "xset s off left the server's screen saver $(server_state)"

# ---- SIGTERM while the saver runs ends both, with the total written --------
# Each run reads the settings at its start: this one runs the Demoraliser.
e2e_write_ini ScreenSaver.QUIRN "${DEMORALISER[@]}"
xset s 2 2
wait_total_shown
kill -TERM "$daemon"
e2e_expect_exit "$daemon" 0 "$LIMIT"
! kill -0 "$saver" 2>/dev/null || e2e_fail "the saver outlived the daemon"
total=$(e2e_ini_get ScreenSaver.QUIRN TotaliserCount) || e2e_fail "no total written"
[[ "$total" =~ ^[0-9]+\.000000$ ]] && [ "${total%.*}" -gt 100 ] ||
    e2e_fail "the total written is '$total', not more than 100"
wait_saver gone

# ---- another screen-saver program holds the server's saver ----------------
coproc OTHER { exec "$KELVORA_XSS" control; }
E2E_PIDS+=("$OTHER_PID")
e2e_remember "$OTHER_PID"
ask_client OTHER register || e2e_fail "the test client could not register as the screen saver"
status=0
"$KELVORA" --daemon 2>"$E2E_TMP/other.err" || status=$?
[ "$status" = 2 ] || e2e_fail "a daemon beside another screen saver ended with $status"
grep -qx "kelvora: another program is the screen saver of the display \"$DISPLAY\"" \
    "$E2E_TMP/other.err" || e2e_fail "a daemon beside another screen saver said: $(cat "$E2E_TMP/other.err")"
end_client OTHER

# ---- the display going away -------------------------------------------------
e2e_write_ini ScreenSaver.QUIRN "${DEMORALISER[@]}"
e2e_start lost "$KELVORA" --daemon
daemon=$E2E_PID
wait_total_shown
kill -KILL "$E2E_XVFB_PID"
wait "$E2E_XVFB_PID" 2>/dev/null || true
E2E_XVFB_PID=""
e2e_expect_exit "$daemon" 3 "$LIMIT"
! kill -0 "$saver" 2>/dev/null || e2e_fail "the saver outlived the daemon"
total=$(e2e_ini_get ScreenSaver.QUIRN TotaliserCount) || e2e_fail "no total written"
[ "${total%.*}" -gt 100 ] 2>/dev/null ||
    e2e_fail "the total written after the display went is '$total', not more than 100: $(tr '\n' ' ' <"$E2E_INI")"

echo "PASS $E2E_NAME"
