#!/usr/bin/env bash
# The system calls of one second of dropping (a tick every 10 ms), counted
# by strace -c -f on a running kelvora, saver or hack mode, under a private
# Xvfb (or KELVORA_BENCH_DISPLAY: see bench/lib.sh).
#
#   bench/strace_tick.sh BUILD_DIR [saver|hack] [WIDTHxHEIGHT]
set -euo pipefail
build=${1:?build directory}
mode=${2:-saver}
size=${3:-1920x1080}
command -v strace >/dev/null || { echo "strace_tick: strace is not installed" >&2; exit 2; }
# shellcheck source=bench/lib.sh
. "$(dirname "$0")/lib.sh"
pid=""
end_kelvora() {
  if [ -n "$pid" ]; then kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; fi
}
bench_at_exit=end_kelvora
bench_work
bench_display_start "${size%x*}" "${size#*x}" "$work"
size=$(bench_display_size)
bench_white_desktop "$build/kelvora-x11"
bench_private_dirs
bench_ini "[ScreenSaver.QUIRN]" Clear=1 Dropper=1
case $mode in
  saver) "$build/kelvora" /s & ;;
  hack) "$build/kelvora" --root & ;;
  *) echo "strace_tick: the mode is saver or hack" >&2; exit 2 ;;
esac
pid=$!
# Past the start, into the dropping.
sleep 1.5
echo "kelvora $mode at $size, one second of dropping:"
timeout -s INT 1 strace -c -f -p "$pid" 2>&1 | grep -v "^strace: Process"
