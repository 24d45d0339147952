#!/usr/bin/env bash
# Figures of the idle start (kelvora --daemon) under a private Xvfb: how
# often the daemon wakes while the desktop sits idle, and its resident
# memory right after its start and after three runs of the saver.
#
#   bench/measure_daemon.sh BUILD_DIR
#
# Environment:
#   IDLE   seconds the idle desktop is watched (default 20)
#   RUNS   saver runs before the second memory figure (default 3)
#
# The idle stretch is taken twice: with the server's screen saver off
# (xset s off) and with it on a delay longer than the stretch (xset s 600),
# where the server's timer runs but has nothing to tell.  Wake-ups are the
# daemon's context switches, voluntary and not, as /proc counts them.
set -euo pipefail
# shellcheck source=bench/lib.sh
. "$(dirname "$0")/lib.sh"
build=${1:?build directory}
kelvora="$build/kelvora"
idle=${IDLE:-20}
runs=${RUNS:-3}
for tool in Xvfb xset xdotool; do
    command -v "$tool" >/dev/null || { echo "measure_daemon: $tool is missing (scripts/setup)" >&2; exit 2; }
done

daemon=""
end_daemon() {
    [ -z "$daemon" ] || kill -TERM "$daemon" 2>/dev/null || true
    [ -z "$daemon" ] || wait "$daemon" 2>/dev/null || true
}
bench_at_exit=end_daemon
bench_work
bench_private_dirs home
bench_ini "[ScreenSaver.QUIRN]" Dropper=0 Lines=1 Balls=6

# A server of its own: the test turns its screen saver on and off.
bench_xvfb_start 1920 1080 "$work"

fail() { echo "measure_daemon: $*" >&2; exit 1; }
wait_until() {
    local end=$((SECONDS + 30))
    until eval "$1"; do
        [ "$SECONDS" -lt "$end" ] || fail "waited 30 s for: $1"
        sleep 0.05
    done
}
saver_shown() { [ -n "$(xdotool search --onlyvisible --classname '^kelvora$' 2>/dev/null | head -n1)" ]; }
savers() { pgrep -P "$daemon" -x kelvora 2>/dev/null | wc -l; }
rss_kb() { awk '/^VmRSS/ { print $2 }' "/proc/$daemon/status"; }
wakeups() { awk '/^(non)?voluntary_ctxt_switches/ { n += $2 } END { print n }' "/proc/$daemon/status"; }
# The server refuses a second screen saver once the daemon is one.
registered() { ! echo register | "$build/kelvora-xss" control >/dev/null 2>&1; }

xset s off
"$kelvora" --daemon 2>"$work/daemon.err" &
daemon=$!
wait_until registered
start_rss=$(rss_kb)

idle_stretch() {
    local before after
    before=$(wakeups)
    sleep "$idle"
    after=$(wakeups)
    echo $((after - before))
}
off_wakeups=$(idle_stretch)
xset s 600 600
timer_wakeups=$(idle_stretch)

xset s 2 2
for run in $(seq "$runs"); do
    xdotool mousemove $((100 + run)) 100
    wait_until saver_shown
    sleep 2
    xdotool key a
    wait_until '! saver_shown'
    wait_until '[ "$(savers)" = 0 ]'
done
xset s off
end_rss=$(rss_kb)

printf 'idle, xset s off:     %s wake-ups in %s s\n' "$off_wakeups" "$idle"
printf 'idle, xset s 600:     %s wake-ups in %s s\n' "$timer_wakeups" "$idle"
printf 'resident at start:    %s kB\n' "$start_rss"
printf 'after %s saver runs:   %s kB (%+d kB)\n' "$runs" "$end_rss" $((end_rss - start_rss))
[ $((end_rss - start_rss)) -le 2048 ] || fail "the daemon grew by more than 2 MB"
