# SDL only where it is needed: the saver and the hack mode run without a
# trace of SDL in the process, even when the program has no display module
# beside it; the configuration dialog loads the module beside the program,
# and without one ends with one line and status 2.
source "$(dirname "$0")/lib.sh" "$@"

CONFIGURE="Kelvora - Screen Saver V1.4"
[ -f "$(dirname "$KELVORA")/kelvora-sdl.so" ] || e2e_fail "no kelvora-sdl.so beside $KELVORA"

# The SDL files the process has mapped, by name.
sdl_of() {
    grep -oE 'kelvora-sdl\.so|libSDL2[^ ]*' "/proc/$1/maps" | sort -u | tr '\n' ' ' || true
}
white_desktop() {
    "$KELVORA_X11" gen-fixture "$E2E_TMP/white.png" 640 480 white ||
        e2e_fail "cannot make the white desktop"
    e2e_set_desktop "$E2E_TMP/white.png"
}
# Runs a saver or hack command line until its first frame (the screen
# turning black over the white desktop) and a little longer, checks that
# no SDL was loaded, and ends it with SIGTERM.
runs_without_sdl() {
    local what=$1
    shift
    white_desktop
    e2e_start "$what" "$@"
    local pid=$E2E_PID
    e2e_wait_pixel 320 240 000000
    sleep 0.3
    local loaded
    loaded=$(sdl_of "$pid")
    [ -z "$loaded" ] || e2e_fail "$what has SDL loaded: $loaded"
    kill -TERM "$pid"
    e2e_expect_exit "$pid" 0
}

e2e_start_x 640 480
e2e_write_ini ScreenSaver.QUIRN Clear=1

runs_without_sdl saver "$KELVORA" /s
runs_without_sdl hack "$KELVORA" --root

# The dialog: the module beside the program, and SDL with it.
white_desktop
e2e_start config "$KELVORA"
pid=$E2E_PID
main=$(e2e_wait_window "$CONFIGURE")
loaded=$(sdl_of "$pid")
case $loaded in
    *kelvora-sdl.so*) ;;
    *) e2e_fail "the dialog has no module loaded: '$loaded'" ;;
esac
grep -q libSDL2 <<<"$loaded" || e2e_fail "the dialog has no SDL loaded: '$loaded'"
xdotool windowfocus "$main" 2>/dev/null || true
sleep 0.2
e2e_key Escape
e2e_expect_exit "$pid" 1

# The program alone, with no module beside it nor where it would be
# installed under it: the saver and the hack mode do not miss it ...
mkdir -p "$E2E_TMP/alone"
cp "$KELVORA" "$E2E_TMP/alone/kelvora"
runs_without_sdl "saver alone" "$E2E_TMP/alone/kelvora" /s
runs_without_sdl "hack alone" "$E2E_TMP/alone/kelvora" --root

# ... and the dialog says so in one line, with status 2, showing nothing.
status=0
"$E2E_TMP/alone/kelvora" >/dev/null 2>"$E2E_TMP/alone.err" || status=$?
[ "$status" = 2 ] || e2e_fail "the dialog without its module ended with $status"
[ "$(wc -l <"$E2E_TMP/alone.err")" = 1 ] ||
    e2e_fail "the dialog without its module says: $(cat "$E2E_TMP/alone.err")"
grep -q "^kelvora: cannot load the display module: /.*/kelvora-sdl.so: " "$E2E_TMP/alone.err" ||
    e2e_fail "the dialog without its module says: $(cat "$E2E_TMP/alone.err")"
! xdotool search --name "^${CONFIGURE}\$" >/dev/null 2>&1 ||
    e2e_fail "a dialog showed without its module"
echo "display module: the saver and the hack without SDL, the dialog with it"
