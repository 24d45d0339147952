#!/usr/bin/env bash
# Runs every fuzz target at once for SECONDS, the cores shared among them,
# and prints per target the executions, the coverage reached (edges and
# features of the last report) and the crashes found; then the totals.
#
#   bench/fuzz.sh SECONDS [BUILD_DIR]
#
# BUILD_DIR (default build-fuzz) is configured with clang and KELVORA_FUZZ=ON
# when it is not yet, and every target of fuzz/ is built (brought up to
# date) before the run; only those run.  FUZZ_JOBS sets the number of
# processes (default: every core), FUZZ_MAX_LEN the largest input (default
# 1024 bytes: settings files are small, and short inputs run faster).  Each
# target keeps its corpus in BUILD_DIR/corpus-NAME (seeded from fuzz/seeds),
# merged down to the inputs that add coverage before the run, and its
# crashes, with the input that made them, in BUILD_DIR/crashes-NAME.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
seconds=${1:?usage: bench/fuzz.sh SECONDS [BUILD_DIR]}
build=${2:-"$root/build-fuzz"}
jobs=${FUZZ_JOBS:-$(nproc)}
max_len=${FUZZ_MAX_LEN:-1024}

if [ ! -f "$build/CMakeCache.txt" ]; then
  CC=clang CXX=clang++ cmake -S "$root" -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DKELVORA_FUZZ=ON -DKELVORA_BENCH=OFF >/dev/null
fi
targets=$(cd "$root/fuzz" && ls *.cpp | sed 's/\.cpp$//')
# shellcheck disable=SC2086
cmake --build "$build" -j"$jobs" --target $targets >/dev/null

fuzzers=()
for name in $targets; do [ -x "$build/$name" ] && fuzzers+=("$build/$name"); done
[ ${#fuzzers[@]} -gt 0 ] || { echo "no fuzz targets in $build" >&2; exit 1; }
per=$(( jobs / ${#fuzzers[@]} )); [ "$per" -ge 1 ] || per=1

logs=$(mktemp -d)
trap 'rm -rf "$logs"' EXIT
pids=()
for f in "${fuzzers[@]}"; do
  name=$(basename "$f")
  corpus="$build/corpus-$name"; crashes="$build/crashes-$name"
  mkdir -p "$corpus" "$crashes" "$logs/$name"
  seeds=(); [ -d "$root/fuzz/seeds" ] && seeds=("$root/fuzz/seeds")
  # Every worker reloads the shared corpus as it goes: a corpus grown over
  # many runs is merged down first.
  merged="$build/corpus-$name.merged"
  rm -rf "$merged"; mkdir -p "$merged"
  if "$f" -merge=1 -max_len="$max_len" "$merged" "$corpus" "${seeds[@]}" >/dev/null 2>&1; then
    rm -rf "$corpus"; mv "$merged" "$corpus"
  else
    rm -rf "$merged"
  fi
  # Independent workers on one shared corpus; each writes its own log.
  ( cd "$logs/$name" && "$f" -jobs="$per" -workers="$per" -max_total_time="$seconds" \
      -max_len="$max_len" -rss_limit_mb=2048 -artifact_prefix="$crashes/" "$corpus" \
      >/dev/null 2>&1 ) &
  pids+=($!)
done
for pid in "${pids[@]}"; do wait "$pid" || true; done

echo "$seconds s, $jobs processes, inputs up to $max_len bytes"
printf '%-22s %8s %14s %8s %8s %8s\n' target workers executions edges features crashes
total_runs=0; total_crashes=0
for f in "${fuzzers[@]}"; do
  name=$(basename "$f")
  runs=0
  for log in "$logs/$name"/fuzz-*.log; do
    [ -f "$log" ] || continue
    n=$(grep -oE '^Done [0-9]+ runs' "$log" | grep -oE '[0-9]+' | tail -1 || true)
    [ -n "$n" ] || n=$(grep -oE '^#[0-9]+' "$log" | tr -d '#' | tail -1 || true)
    runs=$(( runs + ${n:-0} ))
  done
  last=$(cat "$logs/$name"/fuzz-*.log 2>/dev/null | grep -E '^#[0-9]+.* cov: ' | \
         sed -E 's/.* cov: ([0-9]+) ft: ([0-9]+).*/\1 \2/' | sort -n | tail -1)
  crashes=$(find "$build/crashes-$name" -type f \( -name 'crash-*' -o -name 'leak-*' \
            -o -name 'timeout-*' -o -name 'oom-*' \) -newer "$logs" | wc -l)
  printf '%-22s %8d %14d %8s %8s %8d\n' "$name" "$per" "$runs" "${last% *}" "${last#* }" "$crashes"
  total_runs=$(( total_runs + runs )); total_crashes=$(( total_crashes + crashes ))
done
printf '%-22s %8d %14d %8s %8s %8d\n' total "$jobs" "$total_runs" - - "$total_crashes"
