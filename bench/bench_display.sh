# Sourced by the benchmark scripts: the X display they run on.  By default
# each start is a private Xvfb of the size asked for (-displayfd picks a
# free number).  With KELVORA_BENCH_DISPLAY set (":42") that display is
# used as it is, at its own size, and neither started nor ended here, so
# that a benchmark can run beside other work on a display kept for it;
# KELVORA_BENCH_SERVER may then give that server's process id, for the
# figures of the server (without it they are left out).
#
#   bench_display_start WIDTH HEIGHT DIR   sets DISPLAY and bench_server
#   bench_display_stop                     ends the private Xvfb, if any
#   bench_display_size                     WIDTHxHEIGHT of DISPLAY
bench_own=""
bench_server=""

bench_display_start() {
  local width=$1 height=$2 dir=$3
  if [ -n "${KELVORA_BENCH_DISPLAY:-}" ]; then
    export DISPLAY=$KELVORA_BENCH_DISPLAY
    bench_server=${KELVORA_BENCH_SERVER:-}
    xdpyinfo >/dev/null 2>&1 || { echo "$0: cannot open the display $DISPLAY" >&2; exit 2; }
    return 0
  fi
  : >"$dir/display"
  Xvfb -displayfd 3 -screen 0 "${width}x${height}x24" -nolisten tcp -noreset \
    3>"$dir/display" >/dev/null 2>&1 &
  bench_own=$!
  bench_server=$bench_own
  for _ in $(seq 200); do [ -s "$dir/display" ] && break; sleep 0.05; done
  [ -s "$dir/display" ] || { echo "$0: Xvfb did not start" >&2; exit 2; }
  export DISPLAY=":$(tr -dc 0-9 <"$dir/display")"
}

bench_display_stop() {
  [ -n "$bench_own" ] || return 0
  kill "$bench_own" 2>/dev/null || true
  wait "$bench_own" 2>/dev/null || true
  bench_own=""
  bench_server=""
}

bench_display_size() {
  xdpyinfo | awk '/dimensions:/ && !found++ {print $2}'
}
