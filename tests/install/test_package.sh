# `cpack -G DEB` builds a Debian package that holds every installed file
# under /usr and depends on the libraries the program and its SDL module
# link.
#   bash tests/install/test_package.sh BUILD_DIR
set -euo pipefail
build=${1:?usage: $0 BUILD_DIR}
out=$(mktemp -d "${TMPDIR:-/tmp}/kelvora-package.XXXXXX")
trap 'rm -rf "$out"' EXIT

fail() {
    echo "FAIL package: $*" >&2
    exit 1
}

command -v dpkg-deb >/dev/null || { echo "package: no dpkg-deb here; skipped"; exit 0; }
cpack -G DEB --config "$build/CPackConfig.cmake" -B "$out" >"$out/cpack.log" 2>&1 ||
    { cat "$out/cpack.log" >&2; fail "cpack failed"; }
deb=$(ls "$out"/*.deb 2>/dev/null | head -n 1)
[ -n "$deb" ] || fail "cpack made no .deb"

contents=$(dpkg-deb -c "$deb")
for file in \
    ./usr/bin/kelvora \
    ./usr/libexec/xscreensaver/kelvora \
    ./usr/share/xscreensaver/config/kelvora.xml \
    ./usr/share/applications/kelvora.desktop \
    ./usr/share/applications/screensavers/kelvora.desktop \
    ./usr/share/kelvora/kelvora-daemon.desktop \
    ./usr/lib/systemd/user/kelvora.service \
    ./usr/share/icons/hicolor/32x32/apps/kelvora.png \
    ./usr/share/icons/hicolor/48x48/apps/kelvora.png \
    ./usr/share/icons/hicolor/256x256/apps/kelvora.png \
    ./usr/share/man/man6/kelvora.6.gz; do
    grep -q " $file\( \|$\)" <<<"$contents" || fail "the package lacks $file"
done
grep -q " ./usr/lib/\([^ ]*/\)\?kelvora/kelvora-sdl.so$" <<<"$contents" ||
    fail "the package lacks the SDL module"
grep -q " ./usr/libexec/xscreensaver/kelvora -> ../../bin/kelvora" <<<"$contents" ||
    fail "the hack is not a relative link in the package"

depends=$(dpkg-deb -f "$deb" Depends)
# libpng is not among them: only the tools write PNG files, and the
# linker keeps no library the program does not call.
for library in libsdl2 libfreetype6 libfontconfig1 libx11 fonts-liberation; do
    grep -q "$library" <<<"$depends" || fail "Depends lacks $library: $depends"
done
# The packaged program finds the packaged module under its own prefix (the
# package's /usr is not the build's): without a display, the failure is the
# display's, not the module's.
dpkg-deb -x "$deb" "$out/root"
status=0
message=$(env -u DISPLAY -u WAYLAND_DISPLAY "$out/root/usr/bin/kelvora" 2>&1 >/dev/null) ||
    status=$?
case $status:$message in
    "2:kelvora: cannot open the display: "*) ;;
    *) fail "the packaged program without a display ended with $status: $message" ;;
esac
# The idle start's files name the program where the package puts it.
grep -qx 'ExecStart=/usr/bin/kelvora --daemon' "$out/root/usr/lib/systemd/user/kelvora.service" ||
    fail "the packaged unit runs $(grep '^ExecStart=' "$out/root/usr/lib/systemd/user/kelvora.service")"
grep -qx 'Exec=/usr/bin/kelvora --daemon' "$out/root/usr/share/kelvora/kelvora-daemon.desktop" ||
    fail "the packaged autostart entry runs $(grep '^Exec=' "$out/root/usr/share/kelvora/kelvora-daemon.desktop")"
[ "$(dpkg-deb -f "$deb" Package)" = kelvora ] || fail "the package is not named kelvora"
[ "$(dpkg-deb -f "$deb" Version)" = "${KELVORA_VERSION:-}" ] ||
    fail "the package's version is $(dpkg-deb -f "$deb" Version)"
echo "package: $(basename "$deb"), Depends: $depends"
