# Sourced by the install tests, which CMake runs as
#   bash tests/install/test_NAME.sh BUILD_DIR
# as `source "$(dirname "$0")/lib.sh" "$@"`.  After sourcing:
#   build                          the build directory
#   work                           the test's private directory, removed
#                                  at exit
#   fail MESSAGE...                ends the test with a "FAIL NAME:" line
#   INSTALLED_FILES                the files every install lays out, under
#                                  its prefix (the package's is /usr)
#   build_package                  `cpack -G DEB` into $work; the package's
#                                  path in deb
set -euo pipefail

install_name=$(basename "$0" .sh)
install_name=${install_name#test_}
build=${1:?usage: $0 BUILD_DIR}
work=$(mktemp -d "${TMPDIR:-/tmp}/kelvora-$install_name.XXXXXX")
trap 'rm -rf "$work"' EXIT

fail() {
    echo "FAIL $install_name: $*" >&2
    exit 1
}

INSTALLED_FILES=(
    bin/kelvora
    libexec/xscreensaver/kelvora
    share/xscreensaver/config/kelvora.xml
    share/applications/kelvora.desktop
    share/applications/screensavers/kelvora.desktop
    share/kelvora/kelvora-daemon.desktop
    lib/systemd/user/kelvora.service
    share/icons/hicolor/32x32/apps/kelvora.png
    share/icons/hicolor/48x48/apps/kelvora.png
    share/icons/hicolor/256x256/apps/kelvora.png
    share/man/man6/kelvora.6.gz
    share/doc/kelvora/copyright
)

build_package() {
    cpack -G DEB --config "$build/CPackConfig.cmake" -B "$work" >"$work/cpack.log" 2>&1 ||
        { cat "$work/cpack.log" >&2; fail "cpack failed"; }
    deb=$(ls "$work"/*.deb 2>/dev/null | head -n 1)
    [ -n "$deb" ] || fail "cpack made no .deb"
}
