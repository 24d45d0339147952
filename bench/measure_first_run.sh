#!/usr/bin/env bash
# A newcomer's first run: a fresh clone of COMMIT (default: this checkout's
# HEAD), then its scripts/run, timed from the start of the clone until the
# configuration dialog's window is on a private Xvfb screen.  Prints the
# clone, the whole first run, and the build directory's size.  The Debian
# packages are taken as installed already (scripts/setup then does nothing).
#
#   bench/measure_first_run.sh [COMMIT]
set -euo pipefail
# shellcheck source=bench/lib.sh
. "$(dirname "$0")/lib.sh"
root=$(cd "$(dirname "$0")/.." && pwd)
commit=$(git -C "$root" rev-parse "${1:-HEAD}")
command -v xdotool >/dev/null || { echo "measure_first_run: needs xdotool" >&2; exit 2; }

run=""
end_run() {
  if [ -n "$run" ]; then kill -- "-$run" 2>/dev/null || true; wait "$run" 2>/dev/null || true; fi
}
bench_at_exit=end_run
bench_work
bench_xvfb_start 1024 768 "$work"
bench_private_dirs home

now() { date +%s.%N; }
start=$(now)
git clone --quiet --no-checkout "$root" "$work/kelvora"
git -C "$work/kelvora" checkout --quiet "$commit"
cloned=$(now)
# Its own process group, so that the build and the dialog end with it.
set -m
"$work/kelvora/scripts/run" >"$work/run.log" 2>&1 &
run=$!
set +m
while ! xdotool search --name '^Kelvora - Screen Saver V1\.4$' >/dev/null 2>&1; do
  if ! kill -0 "$run" 2>/dev/null; then
    tail -20 "$work/run.log" >&2
    echo "measure_first_run: scripts/run ended before its dialog showed" >&2
    exit 1
  fi
  sleep 0.1
done
shown=$(now)
size=$(du -sm "$work/kelvora/build" | cut -f1)
printf 'commit %s\nclone %.1f s\nfirst run (clone to dialog) %.1f s\nbuild directory %s MB\n' \
  "${commit:0:12}" "$(awk "BEGIN { print $cloned - $start }")" "$(awk "BEGIN { print $shown - $start }")" "$size"
