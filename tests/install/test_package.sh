# `cpack -G DEB` builds a Debian package that holds every installed file
# under /usr and depends on the libraries the program and its SDL module
# link.
#   bash tests/install/test_package.sh BUILD_DIR
source "$(dirname "$0")/lib.sh" "$@"

command -v dpkg-deb >/dev/null || { echo "package: no dpkg-deb here; skipped"; exit 0; }
build_package

contents=$(dpkg-deb -c "$deb")
# Every installed file under /usr, and the package's own.
for file in "${INSTALLED_FILES[@]/#/./usr/}" \
    ./usr/share/doc/kelvora/changelog.Debian.gz \
    ./usr/share/lintian/overrides/kelvora; do
    grep -q " $file\( \|$\)" <<<"$contents" || fail "the package lacks $file"
done
# The SDL module is there when this build has it (KELVORA_TEST_SDL=1).
if [ "${KELVORA_TEST_SDL:-1}" = 1 ]; then
    grep -q " ./usr/lib/\([^ ]*/\)\?kelvora/kelvora-sdl.so$" <<<"$contents" ||
        fail "the package lacks the SDL module"
    sdl_depends=libsdl2
    binaries=(usr/bin/kelvora usr/lib/kelvora/kelvora-sdl.so)
else
    if grep -q "kelvora-sdl.so" <<<"$contents"; then fail "a build without SDL packages its module"; fi
    sdl_depends=
    binaries=(usr/bin/kelvora)
fi
grep -q " ./usr/libexec/xscreensaver/kelvora -> ../../bin/kelvora" <<<"$contents" ||
    fail "the hack is not a relative link in the package"

depends=$(dpkg-deb -f "$deb" Depends)
# libpng is not among them: only the tools write PNG files, and the
# linker keeps no library the program does not call.
for library in $sdl_depends libfreetype6 libfontconfig1 libx11 fonts-liberation; do
    grep -q "$library" <<<"$depends" || fail "Depends lacks $library: $depends"
done
[ -n "$sdl_depends" ] || ! grep -q libsdl2 <<<"$depends" || fail "Depends of a build without SDL: $depends"
# Depends names the libraries of every ELF file the package holds, as
# dpkg-shlibdeps finds them in the packaged files themselves.
dpkg-deb -x "$deb" "$work/root"
elves=()
while IFS= read -r -d '' file; do
    [ "$(head -c 4 "$file" | od -An -c | tr -d ' ')" = '177ELF' ] && elves+=("$file")
done < <(find "$work/root" -type f -print0)
[ ${#elves[@]} -ge ${#binaries[@]} ] || fail "the package holds ${#elves[@]} ELF files"
mkdir -p "$work/shlibs/debian"
: >"$work/shlibs/debian/control"
wanted=$(cd "$work/shlibs" && dpkg-shlibdeps -O "${elves[@]}" 2>/dev/null) ||
    fail "dpkg-shlibdeps failed on the packaged files"
while IFS= read -r dependency; do
    dependency=$(sed 's/^ *//; s/ *$//' <<<"$dependency")
    [ -z "$dependency" ] || grep -qF -- "$dependency" <<<"$depends" ||
        fail "Depends lacks $dependency: $depends"
done < <(sed 's/^shlibs:Depends=//' <<<"$wanted" | tr ',' '\n')
# The packaged program finds the packaged module under its own prefix (the
# package's /usr is not the build's): without a display, the failure is the
# display's, not the module's.
status=0
message=$(env -u DISPLAY -u WAYLAND_DISPLAY "$work/root/usr/bin/kelvora" 2>&1 >/dev/null) ||
    status=$?
case $status:$message in
    "2:kelvora: cannot open the display: "*) ;;
    *) fail "the packaged program without a display ended with $status: $message" ;;
esac
# The idle start's files name the program where the package puts it.
grep -qx 'ExecStart=/usr/bin/kelvora --daemon' "$work/root/usr/lib/systemd/user/kelvora.service" ||
    fail "the packaged unit runs $(grep '^ExecStart=' "$work/root/usr/lib/systemd/user/kelvora.service")"
grep -qx 'Exec=/usr/bin/kelvora --daemon' "$work/root/usr/share/kelvora/kelvora-daemon.desktop" ||
    fail "the packaged autostart entry runs $(grep '^Exec=' "$work/root/usr/share/kelvora/kelvora-daemon.desktop")"
[ "$(dpkg-deb -f "$deb" Package)" = kelvora ] || fail "the package is not named kelvora"
# The program's version, with the package's Debian revision.
[ "$(dpkg-deb -f "$deb" Version)" = "${KELVORA_PACKAGE_VERSION:-}" ] ||
    fail "the package's version is $(dpkg-deb -f "$deb" Version)"
case ${KELVORA_PACKAGE_VERSION:-} in "${KELVORA_VERSION:-}"-*) ;;
    *) fail "the package's version ${KELVORA_PACKAGE_VERSION:-} is not ${KELVORA_VERSION:-} with a revision" ;;
esac
# The changelog's first entry is this version, and carries the maintainer.
maintainer=$(dpkg-deb -f "$deb" Maintainer)
changelog=$(gzip -dc "$work/root/usr/share/doc/kelvora/changelog.Debian.gz")
head -n 1 <<<"$changelog" | grep -q "^kelvora (${KELVORA_PACKAGE_VERSION:-}) " ||
    fail "the changelog starts: $(head -n 1 <<<"$changelog")"
grep -qF -- " -- $maintainer  " <<<"$changelog" || fail "the changelog is not signed by $maintainer"
# No maintainer script: the SDL module (when built) is the program's own,
# and needs no ldconfig.
scripts=$(dpkg-deb --ctrl-tarfile "$deb" | tar -t | grep -E 'postinst|postrm|preinst|prerm' || true)
[ -z "$scripts" ] || fail "the package has maintainer scripts: $scripts"
# Stripped of the compilers' notes, and hardened (but in the sanitizer and
# fuzzer builds, whose runtimes bring checks of their own).
for binary in "${binaries[@]}"; do
    sections=$(readelf -SW "$work/root/$binary")
    if grep -qE ' \.comment | \.note ' <<<"$sections"; then fail "$binary keeps .comment or .note"; fi
    [ "${KELVORA_HARDENED:-1}" = 1 ] || continue
    dynamic=$(readelf -dW "$work/root/$binary")
    grep -q 'BIND_NOW' <<<"$dynamic" || fail "$binary is not bound at start"
    grep -q 'GNU_RELRO' <<<"$(readelf -lW "$work/root/$binary")" || fail "$binary has no RELRO"
done
if [ "${KELVORA_HARDENED:-1}" = 1 ]; then
    grep -q 'Flags:.*PIE' <<<"$(readelf -dW "$work/root/usr/bin/kelvora")" || fail "the program is not PIE"
    symbols=$(readelf --dyn-syms -W "$work/root/usr/bin/kelvora")
    grep -q '__stack_chk_fail' <<<"$symbols" || fail "the program has no stack protector"
    grep -q '_chk@' <<<"$symbols" || fail "the program calls no checked (fortified) function"
fi
echo "package: $(basename "$deb"), Depends: $depends"
