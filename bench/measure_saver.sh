#!/usr/bin/env bash
# Whole-process figures of real saver runs under Xvfb, Kelvora beside a peer
# XScreenSaver hack, in one run: the time from exec to the first frame on
# the screen, CPU of the program and of the X server, wake-ups, and peak
# resident memory, at each screen size, with Kelvora's figures as ratios of
# the peer's.
#
#   bench/measure_saver.sh BUILD_DIR [KEY=VALUE ...]
#
# The keys go into Kelvora's private control.ini (Clear=1 and Dropper=1 are
# there already: the first frame is seen as the screen turning black over a
# white desktop, and the window falls in the dropping state, whose timer
# ticks every 10 ms).  Environment:
#   SIZES     screen sizes (default "1920x1080 3840x2160")
#   WINDOW    the measuring window in seconds (default 10)
#   SETTLE    seconds after the first frame before the window opens (1)
#   PEER      the peer hack (default attraction, from xscreensaver-data-extra;
#             deco, from xscreensaver-data, also serves)
#   RUNS      runs of each program at each size, taken in turn (one of
#             each program, then the next round); the first frame and
#             memory are the median of them (default 3)
#   MODES     Kelvora's modes measured: saver (kelvora /s) and hack
#             (kelvora --root, Xlib on the root window) (default "saver hack")
#   BASELINE  another build directory whose kelvora is measured in the same
#             run, in the same modes, as "base-saver" and "base-hack": the
#             figures before and after a change side by side
#   KELVORA_BENCH_DISPLAY  a display to run on instead of a private Xvfb a
#             run (bench/lib.sh): SIZES is then its own size, and
#             KELVORA_BENCH_SERVER its server's pid for the X figures
#   MONITORS  monitors laid out by RandR on each screen, the first the
#             primary (as kelvora-x11 set-monitors takes them, e.g.
#             "1920x1080+0+0 1920x1080+1920+0" on SIZES=3840x1080); AllMonitors=1
#             among the keys gives the others copies (default: one monitor)
#
# Kelvora's rows also give "c0 ms": with Clear=0 the first picture is the
# desktop itself, so the first visible change is the first thing drawn on
# it (every 16th row of the screen watched; median of RUNS starts).
#
# A last row, "floor", is a process that only wakes a hundred times a
# second (tools/kelvora_tick_floor.cpp): what a bare wake-up costs on this
# machine, taken off Kelvora's tick at the end.
#
# Each run has an X server of its own, so that one program's drawing and the
# server's memory of it do not reach the next.  The peers come from Debian's
# xscreensaver-data packages, installed here on first use (not by the
# project's own setup: nothing else needs them).
set -euo pipefail
build=${1:?build directory}
shift
sizes=${SIZES:-"1920x1080 3840x2160"}
seconds=${WINDOW:-10}
settle=${SETTLE:-1}
peer=${PEER:-attraction}
runs=${RUNS:-3}
modes=${MODES:-"saver hack"}
here=$(dirname "$0")
# shellcheck source=bench/lib.sh
. "$here/lib.sh"
kelvora="$build/kelvora"
x11="$build/kelvora-x11"
measure="$build/kelvora-measure"
hacks=/usr/libexec/xscreensaver

# ---- setup: the peer hack --------------------------------------------------
if [ ! -x "$hacks/$peer" ]; then
  case $peer in
    deco|popsquares|abstractile|swirl|galaxy) package=xscreensaver-data ;;
    *) package=xscreensaver-data-extra ;;
  esac
  echo "installing $package for the peer hack $peer" >&2
  if [ "$(id -u)" = 0 ]; then
    DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "$package" >/dev/null
  else
    sudo DEBIAN_FRONTEND=noninteractive apt-get install -y --no-install-recommends "$package" >/dev/null
  fi
fi
[ -x "$hacks/$peer" ] || { echo "measure_saver: no peer hack $hacks/$peer" >&2; exit 2; }
for tool in "$kelvora" "$x11" "$measure"; do
  [ -x "$tool" ] || { echo "measure_saver: $tool is not built" >&2; exit 2; }
done

bench_work
bench_private_dirs

# One measured run: a fresh X server of the given size (or the display
# given) with a white desktop, the command under kelvora-measure; its
# figures go to the file named first.  CLEAR=0 measures the first change
# instead, and only that.
run_one() {
  local out=$1 width=$2 height=$3
  shift 3
  bench_display_start "$width" "$height" "$work"
  bench_white_desktop "$x11"
  # shellcheck disable=SC2086 # one argument a monitor
  [ -z "${MONITORS:-}" ] || "$x11" set-monitors $MONITORS
  bench_ini "[ScreenSaver.QUIRN]" "Clear=${CLEAR:-1}" Dropper=1 "${keys[@]}"
  local window=(--settle "$settle" --seconds "$seconds")
  [ "${CLEAR:-1}" = 1 ] || window=(--changed 16 --seconds 0)
  "$measure" ${NO_FRAME:+--no-frame} ${bench_server:+--server "$bench_server"} "${window[@]}" -- "$@" \
    >"$out" 2>"$out.err" \
    || { echo "measure_saver: $* at ${width}x${height}: $(tail -1 "$out.err")" >&2; : >"$out"; }
  bench_display_stop
}

keys=("$@")
declare -A figure
programs=()
for mode in $modes; do programs+=("kelvora-$mode"); done
if [ -n "${BASELINE:-}" ]; then
  [ -x "$BASELINE/kelvora" ] || { echo "measure_saver: $BASELINE/kelvora is not built" >&2; exit 2; }
  for mode in $modes; do programs+=("base-$mode"); done
fi
programs+=("$peer" floor)
if [ -n "${KELVORA_BENCH_DISPLAY:-}" ]; then
  DISPLAY=$KELVORA_BENCH_DISPLAY
  export DISPLAY
  sizes=$(bench_display_size) || { echo "measure_saver: cannot open $DISPLAY" >&2; exit 2; }
fi
for size in $sizes; do
  width=${size%x*}; height=${size#*x}
  # The runs go round the programs, one run of each in turn, so that a
  # change in the machine's load falls on all of them alike.
  for run in $(seq "$runs"); do
    for program in "${programs[@]}"; do
      case $program in
        kelvora-saver) command=("$kelvora" /s) ;;
        kelvora-hack) command=("$kelvora" --root) ;;
        base-saver) command=("$BASELINE/kelvora" /s) ;;
        base-hack) command=("$BASELINE/kelvora" --root) ;;
        floor) command=("$build/kelvora-tick-floor") ;;
        *) command=("$hacks/$peer" -root) ;;
      esac
      if [ "$program" = floor ]; then
        NO_FRAME=1 run_one "$work/$program-$size-$run" "$width" "$height" "${command[@]}"
      else
        run_one "$work/$program-$size-$run" "$width" "$height" "${command[@]}"
      fi
      case $program in
        kelvora-*|base-*)
          CLEAR=0 run_one "$work/$program-$size-c0-$run" "$width" "$height" "${command[@]}"
          awk '$1 == "first_frame_ms" {print "first_change_ms", $2}' "$work/$program-$size-c0-$run" \
            >>"$work/$program-$size-$run" ;;
      esac
    done
  done
  for program in "${programs[@]}"; do
    # The median run by first frame gives the start-up and memory figures;
    # CPU and wake-ups are averaged over all runs.
    for key in first_frame_ms first_change_ms client_peak_kb client_cpu_pct client_wakeups server_cpu_pct server_wakeups; do
      values=$(cat "$work/$program-$size-"[0-9]* | awk -v k=$key '$1 == k {print $2}' | sort -g)
      n=$(echo "$values" | grep -c . || true)
      if [ "$n" = 0 ]; then figure[$program,$size,$key]=""; continue; fi
      case $key in
        first_frame_ms|first_change_ms|client_peak_kb) figure[$program,$size,$key]=$(echo "$values" | awk -v n="$n" 'NR == int((n + 1) / 2)') ;;
        *) figure[$program,$size,$key]=$(echo "$values" | awk '{s += $1} END {printf "%.3f", s / NR}') ;;
      esac
    done
  done
done

# ---- the table ---------------------------------------------------------------
fmt() { [ -n "$1" ] && printf "%.${2:-1}f" "$1" || printf "-"; }
ratio() { [ -n "$1" ] && [ -n "$2" ] && awk -v a="$1" -v b="$2" 'BEGIN { if (b > 0) printf "%.1f x", a / b; else printf "-" }' || printf "-"; }
printf "Kelvora (Dropper=1 Clear=1 %s) against %s -root; %s s windows after %s s, %s runs each\n" \
  "${keys[*]:-}" "$peer" "$seconds" "$settle" "$runs"
[ -z "${MONITORS:-}" ] || echo "monitors: $MONITORS"
for size in $sizes; do
  echo
  echo "== $size"
  printf "%-15s %10s %10s %10s %10s %10s %10s %10s %12s %12s\n" program "first ms" "c0 ms" "peak MB" "cpu %" "X cpu %" \
    "wakeups/s" "X wake/s" "us/tick" "wake/tick"
  for program in "${programs[@]}"; do
    f() { echo "${figure[$program,$size,$1]:-}"; }
    cpu=$(f client_cpu_pct); wake=$(f client_wakeups)
    # The dropping timer ticks a hundred times a second; the peer's frames
    # have another rate, so its per-tick figures are left out.
    per_tick="-"; wake_tick="-"
    if [[ $program != "$peer" ]] && [ -n "$cpu" ]; then
      per_tick=$(awk -v c="$cpu" 'BEGIN {printf "%.1f", c / 100 * 1e6 / 100}')
      wake_tick=$(awk -v w="$wake" 'BEGIN {printf "%.2f", w / 100}')
    fi
    peak=$(f client_peak_kb)
    printf "%-15s %10s %10s %10s %10s %10s %10s %10s %12s %12s\n" "$program" "$(fmt "$(f first_frame_ms)")" \
      "$(fmt "$(f first_change_ms)")" \
      "$( [ -n "$peak" ] && awk -v k="$peak" 'BEGIN {printf "%.1f", k / 1024}' || echo -)" \
      "$(fmt "$cpu" 2)" "$(fmt "$(f server_cpu_pct)" 2)" "$(fmt "$wake")" "$(fmt "$(f server_wakeups)")" \
      "$per_tick" "$wake_tick"
  done
  for program in "${programs[@]}"; do
    [ "$program" = "$peer" ] || [ "$program" = floor ] && continue
    g() { echo "${figure[$1,$size,$2]:-}"; }
    printf "%-15s first frame %s, peak memory %s, cpu %s, X cpu %s of %s's\n" "$program" \
      "$(ratio "$(g "$program" first_frame_ms)" "$(g "$peer" first_frame_ms)")" \
      "$(ratio "$(g "$program" client_peak_kb)" "$(g "$peer" client_peak_kb)")" \
      "$(ratio "$(g "$program" client_cpu_pct)" "$(g "$peer" client_cpu_pct)")" \
      "$(ratio "$(g "$program" server_cpu_pct)" "$(g "$peer" server_cpu_pct)")" "$peer"
  done
  # What is left of a tick once a bare wake-up is taken off.
  floor_tick=$(awk -v c="${figure[floor,$size,client_cpu_pct]:-}" 'BEGIN {if (c != "") printf "%.1f", c / 100 * 1e6 / 100}')
  if [ -n "$floor_tick" ]; then
    for program in "${programs[@]}"; do
      case $program in kelvora-*|base-*) ;; *) continue ;; esac
      awk -v c="${figure[$program,$size,client_cpu_pct]:-}" -v f="$floor_tick" -v p="$program" \
        'BEGIN {if (c != "") printf "%-15s a dropping tick %.1f us, of which a bare wake-up %.1f us: %.1f us of its own\n", p, c / 100 * 1e6 / 100, f, c / 100 * 1e6 / 100 - f}'
    done
  fi
done
