#!/usr/bin/env bash
# Whole-process figures of a real saver run under Xvfb: CPU share of one core
# over a window of seconds, peak resident memory, and the time from exec to
# the saver's first frame on the screen.
#
#   bench/measure_saver.sh BUILD_DIR [WIDTH HEIGHT SECONDS] [KEY=VALUE ...]
#
# The keys go into a private control.ini.  MEASURE_AFTER=S waits S seconds
# after the first frame before the CPU window opens (to skip a state).  The first frame is seen as the
# screen turning black (Clear=1 is added) over a white root window.
set -euo pipefail
build=${1:?build directory}
shift
width=${1:-1920}; height=${2:-1080}; seconds=${3:-30}
shift $(( $# >= 3 ? 3 : $# )) || true
kelvora="$build/kelvora"
x11="$build/kelvora-x11"

work=$(mktemp -d)
display=":$(( 70 + RANDOM % 20 ))"
Xvfb "$display" -screen 0 "${width}x${height}x24" -nolisten tcp -noreset >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null || true; kill $pid 2>/dev/null || true; rm -rf "$work"' EXIT
export DISPLAY=$display
for _ in $(seq 100); do "$x11" pixel 0 0 >/dev/null 2>&1 && break || sleep 0.05; done
"$x11" gen-fixture "$work/white.png" "$width" "$height" white >/dev/null 2>&1 || true
[ -f "$work/white.png" ] && "$x11" set-root "$work/white.png"

export XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/run"
mkdir -p "$XDG_CONFIG_HOME/kelvora" "$XDG_RUNTIME_DIR"
{ echo "[ScreenSaver.QUIRN]"; echo "Clear=1"; for kv in "$@"; do echo "$kv"; done; } \
  > "$XDG_CONFIG_HOME/kelvora/control.ini"

start=$(date +%s%N)
"$kelvora" /s &
pid=$!
first=""
for _ in $(seq 2000); do
  if [ "$("$x11" pixel $((width / 2)) 3 2>/dev/null)" = "000000" ]; then
    first=$(( ($(date +%s%N) - start) / 1000000 ))
    break
  fi
done
sleep "${MEASURE_AFTER:-0}"
ticks=$(getconf CLK_TCK)
cpu() { awk '{print $14 + $15}' "/proc/$pid/stat"; }
c0=$(cpu); t0=$(date +%s%N)
sleep "$seconds"
c1=$(cpu); t1=$(date +%s%N)
hwm=$(awk '/VmHWM/ {print $2}' "/proc/$pid/status")
kill -TERM "$pid"
wait "$pid" || true
awk -v c=$((c1 - c0)) -v t=$((t1 - t0)) -v hz="$ticks" -v hwm="$hwm" -v first="$first" 'BEGIN {
  printf "cpu %.2f%% of one core over %.1f s\n", 100 * (c / hz) / (t / 1e9), t / 1e9
  printf "peak resident %.1f MB\n", hwm / 1024
  printf "first frame %s ms after exec\n", first == "" ? "not seen" : first
}'
