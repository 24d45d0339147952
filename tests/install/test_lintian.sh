# The Debian package as `cpack -G DEB` builds it passes lintian with every
# tag shown, pedantic ones included: no error, no warning.  The tags it
# reports are printed either way.
#   bash tests/install/test_lintian.sh BUILD_DIR
source "$(dirname "$0")/lib.sh" "$@"

command -v lintian >/dev/null || { echo "lintian: not installed (scripts/setup installs it)"; exit 77; }
build_package

status=0
report=$(lintian --pedantic -I --no-cfg "$deb" 2>&1) || status=$?
echo "lintian --pedantic -I $(basename "$deb"):"
[ -z "$report" ] || printf '%s\n' "$report"
if grep -q '^[EW]: ' <<<"$report"; then fail "errors or warnings above"; fi
# Any other failure of lintian itself (it ends with 1 only for the tags
# it was told to fail on, errors by default).
[ "$status" = 0 ] || fail "ended with $status"
echo "lintian: no error, no warning"
