# mate-screensaver, Debian's, finds Kelvora's screensaver entry among its
# themes and runs its Exec (`kelvora --root`) in its own window, named by
# XSCREENSAVER_WINDOW, and ends it the normal way when it deactivates.
#
# mate-screensaver runs a theme's program only from its hack directories
# (the package's /usr/libexec/xscreensaver/kelvora, the hack's link, is one
# of them), so the test lends it the built program there in a mount
# namespace of its own: a directory with the link is mounted over
# mate-screensaver's own hack directory for its processes alone.  Its
# settings live in a keyfile of the test's, its session bus is private.
source "$(dirname "$0")/lib.sh" "$@"

SOURCE_DIR=$(cd "$(dirname "$0")/../.." && pwd)
SAVERDIR=/usr/lib/mate-screensaver/mate-screensaver
LIMIT=30

if ! command -v mate-screensaver >/dev/null || [ ! -d "$SAVERDIR" ]; then
    # scripts/setup installs it; a machine without it has nothing to test.
    echo "SKIP $E2E_NAME: mate-screensaver is not installed"
    exit 0
fi
for tool in dbus-run-session gsettings unshare mate-screensaver-command; do
    command -v "$tool" >/dev/null || e2e_fail "$tool is missing (mate-screensaver's packages bring it)"
done
unshare_mount=(unshare --mount --propagation private)
[ "$(id -u)" = 0 ] || unshare_mount=(unshare --user --map-root-user --mount --propagation private)
"${unshare_mount[@]}" true 2>/dev/null || e2e_fail "no mount namespace can be had here (${unshare_mount[*]})"

# The entry where the package puts it, and the program in a hack directory.
data="$E2E_TMP/share"
mkdir -p "$data/applications/screensavers" "$E2E_TMP/hacks"
cp "$SOURCE_DIR/desktop/kelvora-screensaver.desktop" "$data/applications/screensavers/kelvora.desktop"
ln -s "$(readlink -f "$KELVORA")" "$E2E_TMP/hacks/kelvora"
program=$(readlink -f "$KELVORA")

# mate-screensaver hands its hacks no XDG_CONFIG_HOME: they keep their
# settings under ~/.config.
export XDG_CONFIG_HOME="$HOME/.config"
E2E_INI="$XDG_CONFIG_HOME/kelvora/control.ini"
mkdir -p "$XDG_CONFIG_HOME/kelvora"
export XDG_DATA_DIRS="$data:/usr/share" XDG_CURRENT_DESKTOP=MATE GSETTINGS_BACKEND=keyfile
# Only the system's programs besides: the one run must be the hack link's.
export PATH=/usr/bin:/bin
gsettings set org.mate.screensaver mode single
gsettings set org.mate.screensaver themes "['screensavers-kelvora']"
gsettings set org.mate.screensaver lock-enabled false

e2e_start_x 640 480 24
e2e_set_desktop
e2e_write_ini ScreenSaver.QUIRN Dropper=0 DisplayRandom=0 Lines=1 Balls=1 TotaliserCount=100

log="$E2E_TMP/mate-screensaver.log"
inner=$(cat <<EOF
set -e
mount --bind "$E2E_TMP/hacks" "$SAVERDIR"
mate-screensaver --no-daemon --debug >"$log" 2>&1 &
for _ in \$(seq 300); do
    mate-screensaver-command --query >/dev/null 2>&1 && break
    sleep 0.1
done
mate-screensaver-command --activate >/dev/null
echo activated >&3
read -r _
mate-screensaver-command --deactivate >/dev/null
echo deactivated >&3
read -r _
mate-screensaver-command --exit >/dev/null 2>&1 || true
wait
EOF
)
# The answers come on descriptor 3: what the session bus starts writes to
# the standard output.
coproc MATE {
    exec 3>&1 "${unshare_mount[@]}" dbus-run-session -- bash -c "$inner" >>"$E2E_TMP/mate.err" 2>&1
}
E2E_PIDS+=("$MATE_PID")
e2e_remember "$MATE_PID"
mate=$MATE_PID
tell() {
    local answer=""
    echo go >&"${MATE[1]}"
    read -r -t "$LIMIT" answer <&"${MATE[0]}" || true
    [ "$answer" = "$1" ] || e2e_fail "mate-screensaver was not $1 (log: $(tail -n 5 "$log" 2>/dev/null))"
}
answer=""
read -r -t "$LIMIT" answer <&"${MATE[0]}" || true
[ "$answer" = activated ] || e2e_fail "mate-screensaver did not start (log: $(tail -n 5 "$log" 2>/dev/null))"

# Its job runs the entry's command, and that is Kelvora's hack mode.
end=$((SECONDS + LIMIT))
hack=""
while [ -z "$hack" ]; do
    # The built program on this test's display (other tests may run it on
    # theirs).
    for pid in $(pgrep -x kelvora || true); do
        [ "$(readlink -f "/proc/$pid/exe" 2>/dev/null)" = "$program" ] &&
            tr '\0' '\n' <"/proc/$pid/environ" 2>/dev/null | grep -qx "DISPLAY=$DISPLAY" &&
            hack=$pid
    done
    [ -n "$hack" ] || [ "$SECONDS" -lt "$end" ] ||
        e2e_fail "mate-screensaver ran no kelvora (log: $(grep -i 'theme\|command' "$log" | tail -n 5))"
    [ -n "$hack" ] || sleep 0.1
done
grep -q "Setting command for job: 'kelvora --root'" "$log" ||
    e2e_fail "mate-screensaver's job: $(grep 'Setting command' "$log" | tail -n 1)"
[ "$(tr '\0' ' ' <"/proc/$hack/cmdline")" = "kelvora --root " ] ||
    e2e_fail "mate-screensaver ran: $(tr '\0' ' ' <"/proc/$hack/cmdline")"
tr '\0' '\n' <"/proc/$hack/environ" | grep -q '^XSCREENSAVER_WINDOW=0x[0-9a-fA-F]*$' ||
    e2e_fail "mate-screensaver named no window for the hack"

# The ball in the middle (its square 270..370 by 190..290; the top of it,
# clear of the numeral), on mate-screensaver's window (whose background
# shows at the corner).
end=$((SECONDS + LIMIT))
until e2e_is_band "$(e2e_pixel 320 194)" &&
      [ "$(e2e_pixel 3 3)" != "$(e2e_fixture_pixel 3 3)" ]; do
    [ "$SECONDS" -lt "$end" ] ||
        e2e_fail "no ball on mate-screensaver's window (top of the ball $(e2e_pixel 320 194)," \
            "corner $(e2e_pixel 3 3); log: $(tail -n 25 "$log"))"
    sleep 0.1
done

# Deactivated, it ends the hack, which closes the normal way.
tell deactivated
e2e_wait_exit "$hack" "$LIMIT" 2>/dev/null || true
! kill -0 "$hack" 2>/dev/null || e2e_fail "the hack outlived mate-screensaver's saver"
[ "$(e2e_ini_get ScreenSaver.QUIRN TotaliserCount)" = 100.000000 ] ||
    e2e_fail "the hack did not close the normal way (control.ini: $(tr '\n' ' ' <"$E2E_INI"))"
echo go >&"${MATE[1]}"
eval "exec ${MATE[1]}>&-"
e2e_wait_exit "$mate" "$LIMIT"
echo "PASS $E2E_NAME"
