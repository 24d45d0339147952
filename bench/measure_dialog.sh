#!/usr/bin/env bash
# The configuration dialog's start: exec until its window shows its face on
# the screen (a pixel inside it turns button-face grey over a white
# desktop), under a private Xvfb, run after run, with the median and the
# quartiles in milliseconds.  With a baseline build the two programs take
# turns, so that both see the same load.
#
#   bench/measure_dialog.sh BUILD_DIR [BASELINE_BUILD_DIR]
#
# Environment: RUNS (default 30), SIZE (default 1920x1080),
# KELVORA_BENCH_DISPLAY (a display to run on instead of a private Xvfb, at
# its own size: see bench/lib.sh).
set -euo pipefail
# shellcheck source=bench/lib.sh
. "$(dirname "$0")/lib.sh"
build=${1:?build directory}
baseline=${2:-}
runs=${RUNS:-30}
size=${SIZE:-1920x1080}
measure="$build/kelvora-measure"
x11="$build/kelvora-x11"
for tool in "$build/kelvora" "$measure" "$x11" ${baseline:+"$baseline/kelvora"}; do
  [ -x "$tool" ] || { echo "measure_dialog: $tool is not built" >&2; exit 2; }
done

bench_work
bench_display_start "${size%x*}" "${size#*x}" "$work"
bench_white_desktop "$x11"
bench_private_dirs home

# Without a window manager the dialog sits at its own place, its face
# grey from (60, 60) on.
one() {
  local program=$1 ms
  ms=$("$measure" --probe 60 60 --want C0C0C0 --seconds 0 -- "$program" |
    awk '$1 == "first_frame_ms" {print $2}')
  # The next run starts over the white desktop again.
  for _ in $(seq 100); do
    [ "$("$x11" pixel 60 60)" = FFFFFF ] && break
    sleep 0.02
  done
  echo "$ms"
}
: >"$work/after"; : >"$work/before"
for _ in $(seq "$runs"); do
  [ -n "$baseline" ] && one "$baseline/kelvora" >>"$work/before"
  one "$build/kelvora" >>"$work/after"
done
summary() {
  sort -n "$1" | awk -v name="$2" '{ v[NR] = $1 }
    END { printf "%-9s median %6.1f ms  quartiles %6.1f %6.1f  (%d runs)\n", name,
          v[int((NR + 1) / 2)], v[int((NR + 3) / 4)], v[int((3 * NR + 3) / 4)], NR }'
}
[ -n "$baseline" ] && summary "$work/before" baseline
summary "$work/after" build
