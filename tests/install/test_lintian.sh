# The Debian package as `cpack -G DEB` builds it passes lintian with every
# tag shown, pedantic ones included: no error, no warning.  The tags it
# reports are printed either way.
#   bash tests/install/test_lintian.sh BUILD_DIR
set -euo pipefail
build=${1:?usage: $0 BUILD_DIR}

command -v lintian >/dev/null || { echo "lintian: not installed (scripts/setup installs it)"; exit 77; }
out=$(mktemp -d "${TMPDIR:-/tmp}/kelvora-lintian.XXXXXX")
trap 'rm -rf "$out"' EXIT

cpack -G DEB --config "$build/CPackConfig.cmake" -B "$out" >"$out/cpack.log" 2>&1 ||
    { cat "$out/cpack.log" >&2; echo "FAIL lintian: cpack failed" >&2; exit 1; }
deb=$(ls "$out"/*.deb 2>/dev/null | head -n 1)
[ -n "$deb" ] || { echo "FAIL lintian: cpack made no .deb" >&2; exit 1; }

status=0
report=$(lintian --pedantic -I --no-cfg "$deb" 2>&1) || status=$?
echo "lintian --pedantic -I $(basename "$deb"):"
[ -z "$report" ] || printf '%s\n' "$report"
if grep -q '^[EW]: ' <<<"$report"; then
    echo "FAIL lintian: errors or warnings above" >&2
    exit 1
fi
# Any other failure of lintian itself (it ends with 1 only for the tags
# it was told to fail on, errors by default).
[ "$status" = 0 ] || { echo "FAIL lintian: ended with $status" >&2; exit 1; }
echo "lintian: no error, no warning"
