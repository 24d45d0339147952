#!/usr/bin/env bash
# Hack mode measured under Xvfb as the XScreenSaver daemon would run it:
# the time from exec to the first frame (the goal is under 100 ms), and the
# CPU of a --root run beside one XScreenSaver hack (fluidballs) run the same
# way on the same screen, as a ratio.  The X server's own CPU is given too:
# what a hack sends is drawn there.
#
#   bench/measure_hack.sh BUILD_DIR [WIDTH HEIGHT SECONDS STARTS] [KEY=VALUE ...]
#
# The keys go into a private control.ini (the default settings otherwise).
# fluidballs comes from Debian's xscreensaver-data-extra, fetched once with
# apt-get download and unpacked into ~/.cache/kelvora-bench (nothing is
# installed); without it the comparison is left out.
set -euo pipefail
# shellcheck source=bench/lib.sh
. "$(dirname "$0")/lib.sh"
build=${1:?build directory}
shift
width=${1:-1920}; height=${2:-1080}; seconds=${3:-20}; starts=${4:-20}
shift $(( $# >= 4 ? 4 : $# )) || true
kelvora="$build/kelvora"
x11="$build/kelvora-x11"

pid=""
end_hack() {
    [ -z "$pid" ] || kill "$pid" 2>/dev/null || true
}
bench_at_exit=end_hack
bench_work
# A server of its own, whose CPU is measured.
bench_xvfb_start "$width" "$height" "$work"
xvfb=$bench_server
"$x11" gen-fixture "$work/desktop.png" "$width" "$height" >/dev/null
"$x11" set-screenshot root "$work/desktop.png"

bench_private_dirs
bench_ini "[ScreenSaver.QUIRN]" "$@"

# ---- exec to first frame ----------------------------------------------------
# The program notes the wall clock of its first frame when asked; the
# difference from the moment before exec is the start-up a daemon sees.
times=()
for _ in $(seq "$starts"); do
    before=$(date +%s.%N)
    KELVORA_REPORT_FIRST_FRAME=1 "$kelvora" --root 2>"$work/first.err" &
    pid=$!
    for _ in $(seq 400); do grep -q "first frame at" "$work/first.err" && break; sleep 0.005; done
    kill -TERM "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    pid=""
    at=$(sed -n 's/^kelvora: first frame at //p' "$work/first.err")
    [ -n "$at" ] || { echo "no first frame:"; cat "$work/first.err"; } >&2
    [ -n "$at" ] && times+=("$(awk -v a="$at" -v b="$before" 'BEGIN { printf "%.1f", (a - b) * 1000 }')")
done
printf '%s\n' "${times[@]}" | sort -n | awk -v n="$starts" '
    { v[NR] = $1 }
    END { if (!NR) { print "first frame: never seen"; exit }
          printf "exec to first frame over %d starts: min %.1f ms, median %.1f ms, max %.1f ms\n",
                 NR, v[1], v[int((NR + 1) / 2)], v[NR] }'

# ---- CPU beside fluidballs --------------------------------------------------
ticks=$(getconf CLK_TCK)
cpu() { awk '{print $14 + $15}' "/proc/$1/stat"; }
# Runs COMMAND for the window of seconds and prints its CPU and the X
# server's, in seconds.
measure() {
    "$@" >/dev/null 2>&1 &
    pid=$!
    sleep 1  # past the start
    local p0 x0 p1 x1
    p0=$(cpu "$pid"); x0=$(cpu "$xvfb")
    sleep "$seconds"
    p1=$(cpu "$pid"); x1=$(cpu "$xvfb")
    kill -TERM "$pid"; wait "$pid" || true; pid=""
    awk -v p=$((p1 - p0)) -v x=$((x1 - x0)) -v hz="$ticks" 'BEGIN { printf "%.3f %.3f\n", p / hz, x / hz }'
}

fluid="$HOME/.cache/kelvora-bench/usr/libexec/xscreensaver/fluidballs"
if [ ! -x "$fluid" ]; then
    (cd "$work" && apt-get download xscreensaver-data-extra >/dev/null 2>&1 &&
        mkdir -p "$HOME/.cache/kelvora-bench" &&
        dpkg-deb -x xscreensaver-data-extra_*.deb "$HOME/.cache/kelvora-bench") || true
fi

read -r ours oursX < <(measure "$kelvora" --root)
awk -v c="$ours" -v x="$oursX" -v s="$seconds" 'BEGIN {
    printf "kelvora --root:    %5.2f%% of a core, X server %5.2f%%\n", 100 * c / s, 100 * x / s }'
if [ -x "$fluid" ]; then
    read -r theirs theirsX < <(measure "$fluid" --root)
    awk -v c="$theirs" -v x="$theirsX" -v s="$seconds" 'BEGIN {
        printf "fluidballs --root: %5.2f%% of a core, X server %5.2f%%\n", 100 * c / s, 100 * x / s }'
    awk -v a="$ours" -v b="$theirs" -v ax="$oursX" -v bx="$theirsX" 'BEGIN {
        r = (b > 0) ? a / b : 0
        rx = ((b + bx) > 0) ? (a + ax) / (b + bx) : 0
        printf "ratio kelvora / fluidballs: %.3f (with the X server: %.3f)\n", r, rx }'
else
    echo "fluidballs: not available (apt-get download xscreensaver-data-extra failed)"
fi
