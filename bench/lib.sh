# Sourced by the benchmark scripts: what they share.
#
# The X display they run on.  By default each start is a private Xvfb of
# the size asked for (-displayfd picks a free number).  With
# KELVORA_BENCH_DISPLAY set (":42") that display is used as it is, at its
# own size, and neither started nor ended here, so that a benchmark can run
# beside other work on a display kept for it; KELVORA_BENCH_SERVER may then
# give that server's process id, for the figures of the server (without it
# they are left out).
#
#   bench_display_start WIDTH HEIGHT DIR   sets DISPLAY and bench_server
#   bench_xvfb_start WIDTH HEIGHT DIR      a private Xvfb whatever the
#                                          environment says (for what must
#                                          own its server), likewise
#   bench_display_stop                     ends the private Xvfb, if any
#   bench_display_size                     WIDTHxHEIGHT of DISPLAY
#   bench_white_desktop KELVORA_X11        a white desktop picture of
#                                          DISPLAY's size (made once a size)
#
# The run's private directory and the program's settings in it:
#
#   bench_work                     makes $work, removed at exit with the
#                                  private Xvfb ended; a script with more to
#                                  end at exit names a function of its own
#                                  in bench_at_exit, run first
#   bench_private_dirs [home]      XDG_CONFIG_HOME (its kelvora folder
#                                  made) and XDG_RUNTIME_DIR under $work,
#                                  and with "home" HOME too, so that nothing
#                                  of the user's is read or written
#   bench_ini LINE...              writes those lines as the private
#                                  control.ini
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
  bench_xvfb_start "$width" "$height" "$dir"
}

bench_xvfb_start() {
  local width=$1 height=$2 dir=$3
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

bench_white_desktop() {
  local x11=$1 size
  size=$(bench_display_size)
  [ -f "$work/white-$size.png" ] ||
    "$x11" gen-fixture "$work/white-$size.png" "${size%x*}" "${size#*x}" white
  "$x11" set-root "$work/white-$size.png"
}

# ---- the private directory -------------------------------------------------
work=""
bench_at_exit=""

bench_cleanup() {
  [ -z "$bench_at_exit" ] || "$bench_at_exit"
  bench_display_stop
  [ -z "$work" ] || rm -rf "$work"
}

bench_work() {
  work=$(mktemp -d)
  trap bench_cleanup EXIT
}

bench_private_dirs() {
  if [ "${1:-}" = home ]; then
    export HOME="$work/home"
    mkdir -p "$HOME"
  fi
  export XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/run"
  mkdir -p "$XDG_CONFIG_HOME/kelvora" "$XDG_RUNTIME_DIR"
  chmod 700 "$XDG_RUNTIME_DIR"
}

bench_ini() {
  printf '%s\n' "$@" >"$XDG_CONFIG_HOME/kelvora/control.ini"
}
