# SDL only where it is needed: on an X display the saver, the hack mode and
# the configuration dialog (with its sub-dialogs, a list open and a message
# box) run with no trace of SDL or GL in the process, even when the program
# has no display module beside it; KELVORA_BACKEND=sdl loads the module
# beside the program for the dialog, and where no backend of ours can serve
# (no X display), the program without its module ends with one line and
# status 2.
source "$(dirname "$0")/lib.sh" "$@"
[ -f "$(dirname "$KELVORA")/kelvora-sdl.so" ] || e2e_fail "no kelvora-sdl.so beside $KELVORA"

# The SDL and GL files the process has mapped, by name.
sdl_of() {
    grep -oE 'kelvora-sdl\.so|libSDL2[^ ]*|libGL[^ ]*|libEGL[^ ]*|libOpenGL[^ ]*' \
        "/proc/$1/maps" | sort -u | tr '\n' ' ' || true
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
    e2e_write_ini ScreenSaver.QUIRN Clear=1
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

runs_without_sdl saver "$KELVORA" /s
runs_without_sdl hack "$KELVORA" --root

# The configuration dialog on X11, its windows opened one after another
# from the keyboard: no SDL, no GL at any time.
dialog_without_sdl() {
    local program=$1 what=$2
    white_desktop
    e2e_write_ini ScreenSaver.QUIRN Totaliser=1 Lines=9
    e2e_start "$what" "$program"
    local pid=$E2E_PID main options loaded
    main=$(e2e_wait_window "$E2E_CONFIGURE")
    e2e_keys_to "$main" alt+o
    options=$(e2e_wait_window "$E2E_OPTIONS")
    loaded=$(sdl_of "$pid")
    [ -z "$loaded" ] || e2e_fail "$what has SDL or GL loaded with its sub-dialog: $loaded"
    e2e_keys_to "$options" Escape
    e2e_wait_window_gone "$E2E_OPTIONS"
    # The list of lines open (from Daily, Tab reaches it third), then OK
    # with the lines out of range: a message box.
    e2e_keys_to "$main" alt+d Tab Tab Tab alt+Down
    local end=$((SECONDS + 10))
    until [ "$(xdotool search --onlyvisible --pid "$pid" 2>/dev/null | wc -l)" -ge 2 ]; do
        [ "$SECONDS" -lt "$end" ] || e2e_fail "$what: the list did not open"
        sleep 0.05
    done
    loaded=$(sdl_of "$pid")
    [ -z "$loaded" ] || e2e_fail "$what has SDL or GL loaded with a list open: $loaded"
    e2e_keys_to "$main" Escape Return
    e2e_wait_window "ScreenSaver.QUIRN" >/dev/null
    loaded=$(sdl_of "$pid")
    [ -z "$loaded" ] || e2e_fail "$what has SDL or GL loaded with a message box: $loaded"
    cp "/proc/$pid/maps" "$E2E_TMP/$what.maps"
    kill -TERM "$pid"
    e2e_expect_exit "$pid" 1
}
dialog_without_sdl "$KELVORA" dialog

# KELVORA_BACKEND=sdl: the dialog on the module beside the program, and
# SDL with it.
white_desktop
e2e_start config env KELVORA_BACKEND=sdl "$KELVORA"
pid=$E2E_PID
main=$(e2e_wait_window "$E2E_CONFIGURE")
loaded=$(sdl_of "$pid")
case $loaded in
    *kelvora-sdl.so*) ;;
    *) e2e_fail "the dialog on SDL has no module loaded: '$loaded'" ;;
esac
grep -q libSDL2 <<<"$loaded" || e2e_fail "the dialog on SDL has no SDL loaded: '$loaded'"
e2e_keys_to "$main" Escape
e2e_expect_exit "$pid" 1

# The program alone, with no module beside it nor where it would be
# installed under it: on X11 nothing misses it ...
mkdir -p "$E2E_TMP/alone"
cp "$KELVORA" "$E2E_TMP/alone/kelvora"
runs_without_sdl "saver alone" "$E2E_TMP/alone/kelvora" /s
runs_without_sdl "hack alone" "$E2E_TMP/alone/kelvora" --root
dialog_without_sdl "$E2E_TMP/alone/kelvora" "dialog alone"

# ... and where only SDL could serve (neither an X nor a Wayland display),
# it says so in one line, with status 2, showing nothing.
status=0
env -u DISPLAY -u WAYLAND_DISPLAY "$E2E_TMP/alone/kelvora" \
    >/dev/null 2>"$E2E_TMP/alone.err" || status=$?
[ "$status" = 2 ] || e2e_fail "the dialog without its module ended with $status"
[ "$(wc -l <"$E2E_TMP/alone.err")" = 1 ] ||
    e2e_fail "the dialog without its module says: $(cat "$E2E_TMP/alone.err")"
grep -q "^kelvora: cannot load the display module: /.*/kelvora-sdl.so: " "$E2E_TMP/alone.err" ||
    e2e_fail "the dialog without its module says: $(cat "$E2E_TMP/alone.err")"
! xdotool search --name "^$E2E_CONFIGURE\$" >/dev/null 2>&1 ||
    e2e_fail "a dialog showed without its module"
echo "display module: the saver, the hack and the dialogs without SDL or GL on X11;" \
    "the module for KELVORA_BACKEND=sdl"
