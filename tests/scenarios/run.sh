#!/usr/bin/env bash
# Runs one headless scenario: run.sh KELVORA_HEADLESS SCRIPT.kvs
#
# Besides the driver's own commands, a scenario may hold these comment
# lines, which this runner acts on:
#   #ini KEY=VALUE         written to the saver's section before the run
#   #expect-ini KEY=VALUE  checked in "control.ini" after the run
#   #expect-status N       the driver's exit status (default 0)
#   #expect-error LINE: MESSAGE   a line the driver writes to stderr, as
#                          "SCRIPT:LINE: MESSAGE" (a script error's report)
# The run happens in a fresh directory with private settings; snapshots land
# in build/test-output/scenarios/<name>/.
set -euo pipefail
driver=$1
script=$(cd "$(dirname "$2")" && pwd)/$(basename "$2")
name=$(basename "$script" .kvs)
here=$(cd "$(dirname "$0")" && pwd)
out="$(dirname "$driver")/test-output/scenarios/$name"
rm -rf "$out"
mkdir -p "$out"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/run" TZ=UTC
mkdir -p "$XDG_CONFIG_HOME/kelvora" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
ini="$XDG_CONFIG_HOME/kelvora/control.ini"

if grep -q '^#ini ' "$script"; then
  { echo "[ScreenSaver.QUIRN]"; sed -n 's/^#ini //p' "$script"; } > "$ini"
fi
cp "$here"/../fixtures/*.png "$out"/ 2>/dev/null || true

expected_status=$(sed -n '/^#expect-status /{s///p;q}' "$script")
expected_status=${expected_status:-0}
status=0
(cd "$out" && "$driver" "$script") 2> "$work/stderr" || status=$?
cat "$work/stderr" >&2
if [ "$status" != "$expected_status" ]; then
  echo "$name: driver exited with $status, expected $expected_status" >&2
  exit 1
fi

fail=0
while IFS= read -r want; do
  if ! grep -qxF -- "$script:$want" "$work/stderr"; then
    echo "$name: the driver did not report '$script:$want'" >&2
    fail=1
  fi
done < <(sed -n 's/^#expect-error //p' "$script")
while IFS= read -r line; do
  key=${line%%=*}
  want=${line#*=}
  got=$(sed -n "/^$key=/{s///p;q}" "$ini" 2>/dev/null | tr -d '\r')
  if [ "$got" != "$want" ]; then
    echo "$name: $key is '$got', expected '$want'" >&2
    fail=1
  fi
done < <(sed -n 's/^#expect-ini //p' "$script")
exit $fail
