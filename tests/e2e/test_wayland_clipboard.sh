# Text fields on a Wayland compositor of their own (sway, headless, no
# XWayland): the clipboard both ways through the data device (another
# client's text pasted with Ctrl+V, ours copied with Ctrl+C and read by
# another client), a held key repeating as the compositor's rate says, and
# an idle dialog that costs no CPU.
source "$(dirname "$0")/lib.sh" "$@"
source "$(dirname "$0")/wayland.sh"
for tool in wl-copy wl-paste; do
    command -v "$tool" >/dev/null || e2e_fail "$tool is not installed (scripts/setup installs it)"
done

ctrl() {
    wtype -M ctrl -P Control_L "$1" -p Control_L -m ctrl || e2e_fail "cannot press Ctrl+$1"
}
cpu_ticks() {
    awk '{print $14 + $15}' "/proc/$1/stat"
}

sway_start 640 480
e2e_write_ini ScreenSaver.QUIRN Totaliser=1 TotaliserCost=1.00

e2e_start config "$KELVORA"
config=$E2E_PID
sway_wait_window "$E2E_CONFIGURE"
sway_wait_pixel 320 240 C0C0C0 5
# Waiting for input costs nothing: a busy loop would take the whole 2 s.
before=$(cpu_ticks "$config")
sleep 2
used=$(($(cpu_ticks "$config") - before))
[ "$used" -lt 50 ] || e2e_fail "the idle dialog used $used of 200 ticks in 2 s"

sway_alt o  # "Dem&oraliser..."
sway_wait_window "$E2E_OPTIONS"

# Another client's text, pasted over the cost.
wl-copy "3.75" || e2e_fail "wl-copy failed"
end=$((SECONDS + 5))
until [ "$(wl-paste --no-newline 2>/dev/null)" = "3.75" ]; do
    [ "$SECONDS" -lt "$end" ] || e2e_fail "wl-copy did not take the clipboard"
    sleep 0.1
done
sway_key Home Delete Delete Delete Delete Delete Delete
ctrl v
# Ours, copied from the prefix (the pound sign it starts with), read by
# another client as UTF-8.
sway_key Tab
ctrl c
end=$((SECONDS + 5))
until [ "$(wl-paste --no-newline 2>/dev/null)" = "£" ]; do
    [ "$SECONDS" -lt "$end" ] || e2e_fail "the clipboard holds '$(wl-paste --no-newline 2>&1)', not £"
    sleep 0.1
done
# A held key repeats (after the compositor's delay, at its rate) over the
# selected prefix; the field takes at most 10 characters.
wtype -P x -s 1500 -p x || e2e_fail "cannot hold x"
sway_shot "$E2E_SHOTS/wayland-demoraliser.png"
sway_key Return  # the Demoraliser's OK
sway_wait_window_gone "$E2E_OPTIONS"
sway_key Return  # the configuration's OK
e2e_expect_exit "$config" 1 5
cost=$(e2e_ini_get ScreenSaver.QUIRN TotaliserCost) || e2e_fail "no TotaliserCost"
[ "$cost" = "3.75" ] || e2e_fail "TotaliserCost is '$cost', not the pasted 3.75"
prefix=$(e2e_ini_get ScreenSaver.QUIRN TotaliserPrefix) || e2e_fail "no TotaliserPrefix"
case "$prefix" in xxx*) ;; *) e2e_fail "the held x gave the prefix '$prefix'" ;; esac
[ -z "${prefix//x/}" ] || e2e_fail "the held x gave the prefix '$prefix'"
echo "PASS $E2E_NAME"
