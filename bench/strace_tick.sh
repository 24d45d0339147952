#!/usr/bin/env bash
# The system calls of one second of dropping (a tick every 10 ms), counted
# by strace -c -f on a running kelvora, saver or hack mode, under a private
# Xvfb (or KELVORA_BENCH_DISPLAY: see bench/bench_display.sh).
#
#   bench/strace_tick.sh BUILD_DIR [saver|hack] [WIDTHxHEIGHT]
set -euo pipefail
build=${1:?build directory}
mode=${2:-saver}
size=${3:-1920x1080}
command -v strace >/dev/null || { echo "strace_tick: strace is not installed" >&2; exit 2; }
# shellcheck source=bench/bench_display.sh
. "$(dirname "$0")/bench_display.sh"
work=$(mktemp -d)
pid=""
cleanup() {
  if [ -n "$pid" ]; then kill "$pid" 2>/dev/null || true; wait "$pid" 2>/dev/null || true; fi
  bench_display_stop
  rm -rf "$work"
}
trap cleanup EXIT
bench_display_start "${size%x*}" "${size#*x}" "$work"
size=$(bench_display_size)
"$build/kelvora-x11" gen-fixture "$work/white.png" "${size%x*}" "${size#*x}" white
"$build/kelvora-x11" set-root "$work/white.png"
export XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/run"
mkdir -p "$XDG_CONFIG_HOME/kelvora" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
printf '[ScreenSaver.QUIRN]\nClear=1\nDropper=1\n' >"$XDG_CONFIG_HOME/kelvora/control.ini"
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
