#!/usr/bin/env bash
# The real XScreenSaver daemon runs Kelvora on a private Xvfb screen: the
# daemon blanks (xscreensaver-command -activate), runs the hack on its own
# window over its screenshot of the desktop, and ends it (-deactivate) with
# the total kept.  The screenshot goes to BUILD_DIR/test-output/e2e.
#
#   bench/xscreensaver_daemon.sh BUILD_DIR
#
# Not part of the tests: Debian's xscreensaver and xscreensaver-data are
# fetched with apt-get download and unpacked into ~/.cache/kelvora-bench
# (nothing is installed: their packages would pull in GTK and a newer Perl).
# The daemon runs no hack as root, so when run as root the daemon and the
# hack run as nobody.
set -euo pipefail
build=$(cd "${1:?build directory}" && pwd)
root=$(cd "$(dirname "$0")/.." && pwd)
cache="$HOME/.cache/kelvora-bench"
xss="$cache/usr"
if [ ! -x "$xss/bin/xscreensaver" ]; then
    mkdir -p "$cache"
    download=$(mktemp -d)
    (cd "$download" && apt-get download xscreensaver xscreensaver-data >/dev/null &&
        for deb in ./*.deb; do dpkg-deb -x "$deb" "$cache"; done)
    rm -rf "$download"
fi

source "$root/tests/e2e/lib.sh" "$build/kelvora" "$build/kelvora-headless"
out="$build/test-output/e2e"
mkdir -p "$out"
e2e_start_x 640 480 24
e2e_set_desktop

user=$E2E_TMP/user
mkdir -p "$user/home/.config/kelvora" "$user/run" "$user/bin"
chmod 700 "$user/run"
printf '[ScreenSaver.QUIRN]\nTotaliserCount=7.5\n' >"$user/home/.config/kelvora/control.ini"
cat >"$user/home/.xscreensaver" <<'EOT'
timeout: 0:30:00
lock: False
splash: False
fade: False
unfade: False
grabDesktopImages: True
mode: one
selected: 0
programs: \
  "Kelvora" kelvora --root --no-dropper --no-random \n\
EOT
ln -s "$build/kelvora" "$user/bin/kelvora"
as=()
if [ "$(id -u)" = 0 ]; then
    # nobody cannot read root's home: the daemon comes along.
    cp -r "$xss" "$user/xss"
    xss="$user/xss"
    chown -R nobody:nogroup "$user"
    chmod 755 "$E2E_TMP"
    as=(runuser -u nobody --)
fi
run=("${as[@]}" env HOME="$user/home" XDG_CONFIG_HOME="$user/home/.config"
    XDG_RUNTIME_DIR="$user/run" DISPLAY="$DISPLAY"
    PATH="$user/bin:$xss/libexec/xscreensaver:$xss/bin:/usr/bin:/bin")

e2e_start daemon "${run[@]}" "$xss/bin/xscreensaver" -no-splash -verbose
sleep 2
"${run[@]}" "$xss/bin/xscreensaver-command" -activate >/dev/null
for _ in $(seq 100); do pgrep -f "kelvora --root" >/dev/null && break; sleep 0.1; done
pgrep -f "kelvora --root" >/dev/null || e2e_fail "the daemon did not start the hack"
sleep 4
e2e_shot "$out/xscreensaver-daemon.png"
"${run[@]}" "$xss/bin/xscreensaver-command" -deactivate >/dev/null
for _ in $(seq 50); do pgrep -f "kelvora --root" >/dev/null || break; sleep 0.1; done
pgrep -f "kelvora --root" >/dev/null && e2e_fail "the hack outlived the deactivation"
count=$(e2e_ini_get ScreenSaver.QUIRN TotaliserCount "$user/home/.config/kelvora/control.ini")
[ "$count" = 7.500000 ] || e2e_fail "TotaliserCount is '$count' after the daemon's run"
grep -E "forked \"kelvora|saved screenshot" "$E2E_TMP/daemon.err" "$E2E_TMP/daemon.out" | sed 's/^[^:]*://' || true
echo "the daemon ran Kelvora: $out/xscreensaver-daemon.png; the total kept ($count)"
