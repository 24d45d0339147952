#!/usr/bin/env bash
# The configuration dialog beside other dialog programs: exec until the
# window is drawn, and peak resident memory (VmHWM) a second later, for
# kelvora, xmessage, and yad and zenity where they are installed (Debian's
# x11-utils, yad, zenity), taking turns run after run so that all see the
# same load; medians over the runs, and each program's figures over
# xmessage's.
#
#   bench/compare_dialogs.sh BUILD_DIR [BASELINE_BUILD_DIR]
#
# Environment: RUNS (default 7, at least 5), XVFB_DISPLAY (a display number
# for the private Xvfb; by default Xvfb picks a free one), SIZE (default
# 1920x1080).
#
# "Drawn" is the moment a pixel that only the program's own drawing gives
# reaches its colour: the dialog's black text over a white desktop; the
# text of the others, made blue (xmessage -fg, Pango markup for yad and
# zenity).  A first run of each program finds where that pixel is (no
# window manager runs, so every window opens at the same place each time);
# the timed runs then watch that one pixel.  GTK's programs run with
# NO_AT_BRIDGE=1: without a session bus they would otherwise wait for the
# accessibility bus.
set -euo pipefail
# shellcheck source=bench/lib.sh
. "$(dirname "$0")/lib.sh"
build=${1:?build directory}
baseline=${2:-}
runs=${RUNS:-7}
size=${SIZE:-1920x1080}
[ "$runs" -ge 5 ] || { echo "compare_dialogs: RUNS must be at least 5" >&2; exit 2; }
measure="$build/kelvora-measure"
x11="$build/kelvora-x11"
for tool in "$build/kelvora" "$measure" "$x11" ${baseline:+"$baseline/kelvora"} Xvfb xmessage; do
  command -v "$tool" >/dev/null || { echo "compare_dialogs: $tool is missing" >&2; exit 2; }
done

bench_work
if [ -n "${XVFB_DISPLAY:-}" ]; then
  Xvfb ":$XVFB_DISPLAY" -screen 0 "${size}x24" -nolisten tcp -noreset >"$work/xvfb.log" 2>&1 &
  bench_own=$!
  export DISPLAY=":$XVFB_DISPLAY"
  for _ in $(seq 200); do "$x11" pixel 0 0 >/dev/null 2>&1 && break; sleep 0.05; done
else
  bench_xvfb_start "${size%x*}" "${size#*x}" "$work"
fi
"$x11" pixel 0 0 >/dev/null 2>&1 || { echo "compare_dialogs: Xvfb did not start" >&2; exit 2; }
bench_white_desktop "$x11"
bench_private_dirs home

text="Kelvora - Screen Saver V1.4"
blue="<span foreground='#0000FF'>&#x2588;&#x2588; $text</span>"
names=() colours=() commands=()
add() { names+=("$1"); colours+=("$2"); commands+=("$3"); }
[ -n "$baseline" ] && add "kelvora (baseline)" 000000 "$(printf %q "$baseline/kelvora")"
add kelvora 000000 "$(printf %q "$build/kelvora")"
add xmessage 0000FF "xmessage -geometry +60+60 -fg '#0000FF' '$text'"
command -v yad >/dev/null &&
  add yad 0000FF "env NO_AT_BRIDGE=1 yad --title='$text' --text=\"$blue\""
command -v zenity >/dev/null &&
  add zenity 0000FF "env NO_AT_BRIDGE=1 zenity --info --title='$text' --text=\"$blue\""

# Waits until nothing of the last window is left on the white desktop.
clear_screen() {
  for _ in $(seq 200); do
    [ "$("$x11" count FFFFFF 0 0 "${size%x*}" "${size#*x}")" = $((${size%x*} * ${size#*x})) ] &&
      return 0
    sleep 0.02
  done
  echo "compare_dialogs: the screen did not clear" >&2
  exit 2
}

# Where each program's marking pixel shows.
probes=()
for i in "${!names[@]}"; do
  clear_screen
  bash -c "exec ${commands[$i]}" >/dev/null 2>&1 &
  pid=$!
  probe=""
  for _ in $(seq 200); do
    probe=$("$x11" find "${colours[$i]}" || true)
    [ -n "$probe" ] && break
    sleep 0.05
  done
  kill "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  [ -n "$probe" ] || { echo "compare_dialogs: ${names[$i]} showed nothing" >&2; exit 2; }
  probes+=("$probe")
done

for run in $(seq "$runs"); do
  for i in "${!names[@]}"; do
    clear_screen
    # shellcheck disable=SC2086
    "$measure" --probe ${probes[$i]} --want "${colours[$i]}" --seconds 1 -- \
      bash -c "exec ${commands[$i]}" >"$work/one" 2>"$work/err" ||
      { echo "compare_dialogs: ${names[$i]}: $(cat "$work/err")" >&2; exit 2; }
    awk '$1 == "first_frame_ms" {ms = $2} $1 == "client_peak_kb" {kb = $2}
         END {print ms, kb}' "$work/one" >>"$work/figures.$i"
  done
done

median() { sort -n | awk '{v[NR] = $1} END {print v[int((NR + 1) / 2)]}'; }
ms=() kb=()
for i in "${!names[@]}"; do
  ms+=("$(cut -d' ' -f1 "$work/figures.$i" | median)")
  kb+=("$(cut -d' ' -f2 "$work/figures.$i" | median)")
done
reference=0
for i in "${!names[@]}"; do [ "${names[$i]}" = xmessage ] && reference=$i; done
printf "%-19s %9s %9s %12s %11s   (medians of %d runs, %s)\n" program "drawn ms" "VmHWM MB" \
  "x xmessage" "x xmessage" "$runs" "$size"
for i in "${!names[@]}"; do
  awk -v n="${names[$i]}" -v ms="${ms[$i]}" -v kb="${kb[$i]}" -v rms="${ms[$reference]}" \
    -v rkb="${kb[$reference]}" \
    'BEGIN {printf "%-19s %9.1f %9.1f %11.2fx %10.2fx\n", n, ms, kb / 1024, ms / rms, kb / rkb}'
done
