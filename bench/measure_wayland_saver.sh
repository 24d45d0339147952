#!/usr/bin/env bash
# Whole-process figures of a saver run on Wayland: Kelvora on a private
# headless sway (the pixman renderer, no XWayland), for each screen size:
# CPU of the saver and of the compositor, the saver's wake-ups, and its
# peak resident memory, over a window of seconds.
#
#   bench/measure_wayland_saver.sh BUILD_DIR [KEY=VALUE ...]
#
# The keys go into Kelvora's private control.ini (Clear=1 and Dropper=1 are
# there already: the window falls in the dropping state, whose timer ticks
# every 10 ms; Dropper=0 DisplayRandom=0 measures a saver at rest).
# Environment: SIZES (default "1920x1080 3840x2160"), WINDOW in seconds
# (default 10), SETTLE seconds after the saver shows (default 2).
set -euo pipefail
build=$(cd "${1:?usage: $0 BUILD_DIR [KEY=VALUE ...]}" && pwd)
shift
here=$(cd "$(dirname "$0")" && pwd)
SIZES=${SIZES:-"1920x1080 3840x2160"}
WINDOW=${WINDOW:-10}
SETTLE=${SETTLE:-2}
# The first of two equal keys wins: the ones given come first.
keys=("$@" Clear=1 Dropper=1)

ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }
wakeups() {
    awk '/^(voluntary|nonvoluntary)_ctxt_switches/ {n += $2} END {print n}' "/proc/$1/status"
}
export HZ WINDOW SETTLE
HZ=$(getconf CLK_TCK)
export -f ticks wakeups

printf '%-10s %12s %12s %14s %10s\n' size "saver CPU %" "sway CPU %" "wake-ups / s" "peak MB"
for size in $SIZES; do
    width=${size%x*}
    height=${size#*x}
    # One harness run per size: the e2e harness gives the private sway.
    bash -c '
        here=$0 build=$1 width=$2 height=$3
        shift 3
        keys=("$@")
        set --
        source "$here/../tests/e2e/lib.sh" "$build/kelvora" "$build/kelvora-headless"
        source "$here/../tests/e2e/wayland.sh"
        sway_start "$width" "$height"
        e2e_write_ini ScreenSaver.QUIRN "${keys[@]}"
        e2e_start saver "$KELVORA" /s
        saver=$E2E_PID
        sway_wait_pixel 5 5 000000 10
        sleep "$SETTLE"
        a=$(ticks "$saver"); s=$(ticks "$SWAY_PID"); w=$(wakeups "$saver")
        sleep "$WINDOW"
        a=$(( $(ticks "$saver") - a )); s=$(( $(ticks "$SWAY_PID") - s ))
        w=$(( $(wakeups "$saver") - w ))
        peak=$(awk "/^VmHWM/ {print \$2}" "/proc/$saver/status")
        awk -v size="${width}x$height" -v a="$a" -v s="$s" -v w="$w" -v p="$peak" -v hz="$HZ" -v t="$WINDOW" \
            "BEGIN { printf \"%-10s %12.2f %12.2f %14.1f %10.1f\\n\", size, 100 * a / hz / t, 100 * s / hz / t, w / t, p / 1024 }"
        kill -TERM "$saver"
        e2e_wait_exit "$saver" 5
    ' "$here" "$build" "$width" "$height" "${keys[@]}"
done
