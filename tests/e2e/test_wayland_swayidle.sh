# Idle start on a wlroots compositor: swayidle starts the saver after the
# timeout it is given (2 s here, as `swayidle -w timeout 600 'kelvora /s'`
# would after ten minutes), the saver's idle inhibitor keeps the
# compositor's later timeouts from firing while it runs, and a key ends it
# with status 0, after which they fire again.
source "$(dirname "$0")/lib.sh" "$@"
source "$(dirname "$0")/wayland.sh"
command -v swayidle >/dev/null || e2e_fail "swayidle is not installed (scripts/setup installs it)"

sway_start 640 480
e2e_write_ini ScreenSaver.QUIRN Clear=1 Dropper=0 DisplayRandom=0 Lines=1 Balls=1

started="$E2E_TMP/saver-started"
later="$E2E_TMP/later-timeout"
# The saver once (a second one would start 2 s after the key that ends
# the first); and beside it a watcher of its own (this one waits for its
# command) with a later timeout that only an idle compositor reaches.
e2e_start idle swayidle -w \
    timeout 2 "[ -e '$started' ] || { echo \$\$ >'$started'; exec '$KELVORA' /s; }"
idle=$E2E_PID
begun=$SECONDS
e2e_start watcher swayidle timeout 5 "touch '$later'"
sway_wait_pixel 5 5 000000 15
[ $((SECONDS - begun)) -ge 1 ] || e2e_fail "the saver came before the idle timeout"
[ -e "$started" ] || e2e_fail "the saver is shown, but not by swayidle"
# The shell swayidle ran wrote its pid and became the saver.
saver=$(cat "$started")
[ "$(cat "/proc/$saver/comm" 2>/dev/null)" = kelvora ] || e2e_fail "no kelvora under swayidle"
[ "$(awk '{print $4}' "/proc/$saver/stat")" = "$idle" ] || e2e_fail "the saver is not swayidle's"
# The 5 s timeout would have come by now without the saver's inhibitor.
while [ $((SECONDS - begun)) -lt 8 ]; do
    [ -e "$later" ] && e2e_fail "the compositor went idle under the saver"
    sleep 0.2
done
sway_key a
# The saver is swayidle's child: its status is read from /proc until it
# is gone, and the desktop comes back.
sway_wait_pixel 5 5 "$(e2e_fixture_pixel 5 5)" 5
end=$((SECONDS + 5))
while kill -0 "$saver" 2>/dev/null; do
    [ "$SECONDS" -lt "$end" ] || e2e_fail "the saver is still running after the key"
    sleep 0.05
done
# Idle again: the later timeout comes now that nothing inhibits it.
end=$((SECONDS + 15))
until [ -e "$later" ]; do
    [ "$SECONDS" -lt "$end" ] || e2e_fail "the later timeout never came after the saver"
    sleep 0.1
done
grep -q . "$E2E_TMP/idle.err" && grep -v "^$" "$E2E_TMP/idle.err" | grep -q kelvora &&
    e2e_fail "the saver wrote: $(cat "$E2E_TMP/idle.err")"
echo "PASS $E2E_NAME"
