# `cmake --install` into a fresh prefix lays out every file a desktop looks
# for, and each of them is well-formed: the hack's link reaches the program,
# the XScreenSaver settings parse, the desktop entries validate, the idle
# start's systemd unit verifies and names the installed program, the icons
# have their sizes and the manual page renders without a warning.
#   bash tests/install/test_install.sh BUILD_DIR
source "$(dirname "$0")/lib.sh" "$@"
prefix="$work/prefix"
mkdir "$prefix"

cmake --install "$build" --prefix "$prefix" >"$prefix.log" 2>&1 ||
    { cat "$prefix.log" >&2; rm -f "$prefix.log"; fail "cmake --install failed"; }
rm -f "$prefix.log"

for file in "${INSTALLED_FILES[@]}"; do
    [ -e "$prefix/$file" ] || fail "$file is missing"
done
# The Debian changelog and lintian's notes belong to the package only.
for file in share/doc/kelvora/changelog.Debian.gz share/lintian; do
    [ ! -e "$prefix/$file" ] || fail "a plain install has $file"
done
# The licence, in Debian's machine-readable form, with the whole text.
copyright="$prefix/share/doc/kelvora/copyright"
head -n 1 "$copyright" | grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
    fail "the copyright file is not machine-readable"
grep -qx 'License: Expat' "$copyright" || fail "the copyright file names no Expat (MIT) licence"
grep -q '^Copyright: [0-9]\{4\} The Kelvora developers$' "$copyright" || fail "the copyright file names no holder"
grep -q '^ SOFTWARE\.$' "$copyright" || fail "the copyright file lacks the licence's end"

# The hack is a relative link to the program, so the tree may move.
hack="$prefix/libexec/xscreensaver/kelvora"
[ -L "$hack" ] || fail "the hack is not a link"
case $(readlink "$hack") in /*) fail "the hack's link is absolute: $(readlink "$hack")" ;; esac
[ "$(readlink -f "$hack")" = "$(readlink -f "$prefix/bin/kelvora")" ] ||
    fail "the hack links to $(readlink -f "$hack")"
[ -x "$prefix/bin/kelvora" ] || fail "bin/kelvora is not executable"
version=$("$hack" --version) || fail "the installed program does not run"
[ "$version" = "kelvora ${KELVORA_VERSION:-}" ] || fail "--version says '$version'"

# Each listing is taken whole before it is searched: grep -q stops at its
# first match, and a writer still writing would die of SIGPIPE, which
# pipefail takes for a failure.
links=$(ldd "$prefix/bin/kelvora") || fail "ldd failed on bin/kelvora"
if grep -q libSDL2 <<<"$links"; then fail "bin/kelvora links SDL"; fi
# The SDL backend, when this build has it (KELVORA_TEST_SDL=1), is a module
# that the program loads only when no backend of its own serves; it is
# found under the installed tree's own library directory wherever the tree
# is.  A build without it installs no module.
module=$(cd "$prefix" && find . -name 'kelvora-sdl.so' | sed 's|^\./||')
if [ "${KELVORA_TEST_SDL:-1}" = 1 ]; then
    [ -n "$module" ] || fail "the SDL module kelvora-sdl.so is missing"
    case $module in lib*/kelvora/kelvora-sdl.so) ;; *) fail "the SDL module is at $module" ;; esac
    links=$(ldd "$prefix/$module") || fail "ldd failed on the SDL module"
    grep -q libSDL2 <<<"$links" || fail "the SDL module does not link SDL"
else
    [ -z "$module" ] || fail "a build without SDL installs $module"
fi
# With no display the configuration's dialog cannot open (with SDL, its
# module loads): the failure is the display's.
dialog_without_display() {
    local status=0
    env -u DISPLAY -u WAYLAND_DISPLAY "$1" 2>"$prefix.err" >/dev/null || status=$?
    cat "$prefix.err"
    rm -f "$prefix.err"
    return "$status"
}
for program in "$prefix/bin/kelvora" "$hack"; do
    status=0
    message=$(dialog_without_display "$program") || status=$?
    [ "$status" = 2 ] || fail "$program without a display ended with $status: $message"
    case $message in
        "kelvora: cannot open the display: "*) ;;
        *) fail "$program without a display says '$message'" ;;
    esac
done
moved="$prefix.moved"
mv "$prefix" "$moved"
status=0
message=$(dialog_without_display "$moved/bin/kelvora") || status=$?
mv "$moved" "$prefix"
case $status:$message in
    "2:kelvora: cannot open the display: "*) ;;
    *) fail "the moved tree's program ended with $status: $message" ;;
esac
if [ "${KELVORA_TEST_SDL:-1}" = 1 ]; then
    # Without its module the program still answers --version, and the dialogs
    # end with one line and status 2, as without a display.
    mv "$prefix/$module" "$prefix/$module.away"
    "$prefix/bin/kelvora" --version >/dev/null || fail "--version needs the SDL module"
    status=0
    message=$(dialog_without_display "$prefix/bin/kelvora") || status=$?
    mv "$prefix/$module.away" "$prefix/$module"
    [ "$status" = 2 ] || fail "the program without its module ended with $status: $message"
    [ "$(wc -l <<<"$message")" = 1 ] ||
        fail "the program without its module says more than a line: $message"
    case $message in
        "kelvora: cannot load the display module: $prefix/$module: cannot open shared object file"*) ;;
        *) fail "the program without its module says '$message'" ;;
    esac

    # A module that someone else could have planted where the program looks
    # first, in a bin/ that anyone may write (sticky or not), or a link there
    # that leads into such a folder: it is named in one line and never loaded
    # (its code would leave the mark), and the installed module loads instead.
    planted="$build/test-modules/planted.so"
    [ -f "$planted" ] || fail "no planted module fixture at $planted"
    mark="$prefix.planted-ran"
    export KELVORA_PLANTED_MARK="$mark"
    planted_refused() {
        local what=$1 said=$2 status=0 message
        message=$(dialog_without_display "$prefix/bin/kelvora") || status=$?
        [ ! -e "$mark" ] || { rm -f "$mark"; fail "$what was loaded"; }
        [ "$status" = 2 ] || fail "with $what the program ended with $status: $message"
        [ "$(wc -l <<<"$message")" = 2 ] || fail "with $what the program says: $message"
        [ "$(head -n1 <<<"$message")" = "kelvora: $prefix/bin/kelvora-sdl.so is not loaded: $said" ] ||
            fail "with $what the program says: $message"
        case $(tail -n1 <<<"$message") in
            "kelvora: cannot open the display: "*) ;;
            *) fail "with $what the installed module did not load: $message" ;;
        esac
    }
    cp "$planted" "$prefix/bin/kelvora-sdl.so"
    for mode in 1777 0777; do
        chmod "$mode" "$prefix/bin"
        planted_refused "a module in a bin/ of mode $mode" "$prefix/bin may be written by other users"
    done
    chmod 0755 "$prefix/bin"
    rm "$prefix/bin/kelvora-sdl.so"
    mkdir -m 1777 "$prefix/open"
    cp "$planted" "$prefix/open/kelvora-sdl.so"
    ln -s ../open/kelvora-sdl.so "$prefix/bin/kelvora-sdl.so"
    planted_refused "a link to a module in an open folder" \
        "it leads to $prefix/open/kelvora-sdl.so, and $prefix/open may be written by other users"
    rm -r "$prefix/bin/kelvora-sdl.so" "$prefix/open"
    unset KELVORA_PLANTED_MARK
fi

# XScreenSaver's settings.
xml="$prefix/share/xscreensaver/config/kelvora.xml"
if command -v xmllint >/dev/null; then
    xmllint --noout "$xml" || fail "kelvora.xml does not parse"
fi
grep -q '<screensaver name="kelvora" _label="Kelvora">' "$xml" || fail "kelvora.xml names no kelvora"
grep -q '<command arg="--root"/>' "$xml" || fail "kelvora.xml does not run --root"
grep -q '<_description>' "$xml" || fail "kelvora.xml has no description"

# The desktop entries.
entry="$prefix/share/applications/kelvora.desktop"
saver="$prefix/share/applications/screensavers/kelvora.desktop"
if command -v desktop-file-validate >/dev/null; then
    desktop-file-validate "$entry" || fail "kelvora.desktop does not validate"
    desktop-file-validate "$saver" || fail "screensavers/kelvora.desktop does not validate"
fi
grep -qx 'Exec=kelvora' "$entry" || fail "kelvora.desktop does not open the configuration"
grep -qx 'Categories=Settings;DesktopSettings;' "$entry" || fail "kelvora.desktop's categories"
grep -qx 'Icon=kelvora' "$entry" || fail "kelvora.desktop has no icon"
grep -qx 'Exec=kelvora --root' "$saver" || fail "the screensaver entry does not run --root"
# Only the desktops whose screen savers read these entries show it; it
# carries no main category, so that their application menus leave it out
# (MATE's and Xfce's "Other" menus leave out Screensaver entries), and it
# is not NoDisplay, which would hide it from mate-screensaver as well.
grep -qx 'OnlyShowIn=MATE;XFCE;' "$saver" || fail "the screensaver entry's OnlyShowIn"
grep -qx 'Categories=Screensaver;' "$saver" || fail "the screensaver entry's categories"
if grep -q '^NoDisplay=' "$saver"; then fail "the screensaver entry is NoDisplay"; fi
autostart="$prefix/share/kelvora/kelvora-daemon.desktop"
grep -qx "Exec=$prefix/bin/kelvora --daemon" "$autostart" ||
    fail "the autostart entry runs $(grep '^Exec=' "$autostart")"
if command -v desktop-file-validate >/dev/null; then
    # Not even a hint, but for the screensaver entry's main category.
    for file in "$entry" "$autostart" "$saver"; do
        said=$(desktop-file-validate "$file" | grep -v 'screensavers/kelvora.desktop: hint: value "Screensaver;" for key "Categories" in group "Desktop Entry" does not contain a registered main category' || true)
        [ -z "$said" ] || fail "desktop-file-validate says: $said"
    done
fi

# The systemd user unit starts the installed program's daemon with the
# graphical session, once the user enables it.
unit="$prefix/lib/systemd/user/kelvora.service"
grep -qx "ExecStart=$prefix/bin/kelvora --daemon" "$unit" ||
    fail "the unit runs $(grep '^ExecStart=' "$unit")"
grep -qx 'PartOf=graphical-session.target' "$unit" || fail "the unit is not part of the session"
grep -qx 'After=graphical-session.target' "$unit" || fail "the unit does not come after the session"
grep -qx 'WantedBy=graphical-session.target' "$unit" || fail "the unit is not wanted by the session"
if command -v systemd-analyze >/dev/null; then
    runtime=$(mktemp -d "${TMPDIR:-/tmp}/kelvora-runtime.XXXXXX")
    chmod 700 "$runtime"
    # Its manual page, named in Documentation=, is the installed one.
    status=0
    said=$(XDG_RUNTIME_DIR=$runtime MANPATH="$prefix/share/man" \
        systemd-analyze --user verify "$unit" 2>&1) || status=$?
    rm -rf "$runtime"
    [ "$status" = 0 ] && [ -z "$said" ] || fail "systemd-analyze --user verify says: $said"
fi
# The class every window of the program carries (WM_CLASS "kelvora", "Kelvora").
for file in "$entry" "$saver"; do
    grep -qx 'StartupWMClass=Kelvora' "$file" || fail "$(basename "$file") names no window class"
done

# Each icon a PNG of its size, with an alpha channel (colour type 6).
for size in 32 48 256; do
    png="$prefix/share/icons/hicolor/${size}x${size}/apps/kelvora.png"
    header=$(od -An -tx1 -j0 -N8 "$png" | tr -d ' \n')
    [ "$header" = 89504e470d0a1a0a ] || fail "the ${size}x${size} icon is not a PNG"
    read -r width height < <(od -An -tu1 -j16 -N8 "$png" |
        awk '{ print $1*16777216 + $2*65536 + $3*256 + $4, $5*16777216 + $6*65536 + $7*256 + $8 }')
    [ "$width" = "$size" ] && [ "$height" = "$size" ] ||
        fail "the ${size}x${size} icon is ${width}x${height}"
    colourType=$(od -An -tu1 -j25 -N1 "$png" | tr -d ' ')
    [ "$colourType" = 6 ] || fail "the ${size}x${size} icon has no alpha channel"
done

# The manual page: no warning from groff, none from man.
page="$prefix/share/man/man6/kelvora.6.gz"
warnings=$(gzip -dc "$page" | groff -man -Tutf8 -ww -z 2>&1) || fail "groff failed on the page"
[ -z "$warnings" ] || fail "groff warns about the page: $warnings"
if command -v man >/dev/null; then
    warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null) ||
        fail "man -l failed"
    [ -z "$warnings" ] || fail "man warns about the page: $warnings"
fi
th=$(gzip -dc "$page" | grep '^\.TH ')
[ "$th" = ".TH KELVORA 6 \"${KELVORA_RELEASE_DATE:-}\" \"kelvora ${KELVORA_VERSION:-}\" \"Games\"" ] ||
    fail "the page's title line is $th"
echo "install: every file in place under $prefix"
