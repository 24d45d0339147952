# The end-to-end harness: the built programs on a private Xvfb screen.
# Sourced by tests/e2e/test_*.sh, which CMake runs as
#   bash tests/e2e/test_NAME.sh KELVORA_BIN HEADLESS_BIN
# as `source "$(dirname "$0")/lib.sh" "$@"`.  A test exits 0 on success; any
# helper that finds a fault ends it with status 1 and a "FAIL" line.  Every
# exit path stops Xvfb and the programs the test started and removes the
# test's private directory.
#
# After sourcing:
#   KELVORA, KELVORA_HEADLESS, KELVORA_X11   the programs (kelvora-x11 is
#                                  looked for beside kelvora)
#   E2E_NAME                       the test's name, for messages
#   E2E_TMP                        the test's private directory
#   HOME, XDG_CONFIG_HOME, XDG_RUNTIME_DIR   private directories under it,
#                                  so nothing outside the test is touched
#   E2E_INI                        $XDG_CONFIG_HOME/kelvora/control.ini
#   E2E_CONFIGURE, E2E_OPTIONS, E2E_INFORMATION   the titles of the
#                                  configuration dialog, the Demoraliser
#                                  options and the information page
#   E2E_SHOTS                      where screenshots go: build/test-output/
#                                  e2e/ (e2e-BACKEND/ with KELVORA_BACKEND)
#
# The screen:
#   e2e_start_x [W H [DEPTH]]      starts Xvfb (default 640 480 24) on a free
#                                  display, exports DISPLAY, sets E2E_WIDTH
#                                  and E2E_HEIGHT; it keeps the desktop
#                                  picture when clients leave (-noreset)
#   e2e_stop_x                     stops it (also done on exit)
#   e2e_set_desktop [PNG]          sets the desktop picture; without PNG the
#                                  gradient fixture of the screen's size
#                                  (kept as $E2E_TMP/desktop.png): red grows
#                                  rightwards, blue downwards, green marks
#                                  alternate 16-pixel squares
#   e2e_fixture_pixel X Y          that fixture's colour at (X, Y), RRGGBB
#   e2e_shot OUT.png               a screenshot of the whole screen
#   e2e_pixel X Y                  prints the screen's pixel as RRGGBB
#   e2e_expect_pixel X Y RRGGBB [WHAT]           fails unless it is that
#   e2e_wait_pixel X Y RRGGBB [SECONDS]          waits until it is (10 s)
#   e2e_wait_pixel_not X Y RRGGBB [SECONDS]      waits until it is not
#   e2e_is_band RRGGBB             true when it is a ball's colour (the five
#                                  bands: white, cyan, magenta, green, yellow)
#   e2e_expect_band X Y [WHAT]     fails unless the pixel shows one
#   e2e_wait_band X Y [SECONDS]    waits until the pixel shows a ball's
#                                  colour (5 s)
#   e2e_pixel_by, e2e_expect_pixel_by, e2e_expect_band_by,
#   e2e_poll_pixel_by READER ...
#                                  the same through another reader of
#                                  pixels (wayland.sh's compositor)
#   e2e_mouse X Y                  moves the pointer (xdotool)
#   e2e_key KEY...                 presses and releases keys (xdotool names:
#                                  a, Escape, Return, alt+F4)
#   e2e_has_focus ID               true while the window has the keyboard's
#                                  focus
#   e2e_focus ID                   gives it the focus and waits until it has
#                                  it (10 s)
#   e2e_keys_to ID KEY...          the keys, to the window given the focus
#   e2e_type_to ID TEXT            the text typed, likewise
#
# Waiting (for an event, never for a time):
#   e2e_wait_for SECONDS COMMAND...   polls until COMMAND succeeds; status 1
#                                  when SECONDS pass first (the caller fails
#                                  with its own message)
#   e2e_not COMMAND...             true when COMMAND fails
#   e2e_wait_window TITLE [SECONDS]        waits for a window of exactly
#                                  that title (10 s); prints its id
#   e2e_wait_window_gone TITLE [SECONDS]   waits until none has it
#
# Processes:
#   e2e_start NAME COMMAND [ARGS...]   starts it in the background with
#                                  stdout and stderr in $E2E_TMP/NAME.out and
#                                  NAME.err; its pid in E2E_PID.  SIGINT
#                                  reaches it as from a terminal; it is
#                                  killed on exit if still running
#   e2e_running PID                true while it runs
#   e2e_terminate PID              ends it with SIGTERM and waits for it
#   e2e_wait_exit PID [SECONDS]    waits for it to end (10 s), its status in
#                                  E2E_STATUS; fails (and kills it) at the
#                                  timeout
#   e2e_expect_exit PID CODE [SECONDS]   fails unless it ends with CODE
#   e2e_make_user NAME             makes the unprivileged user when it is
#                                  missing (for programs that refuse root)
#
# Settings:
#   e2e_write_ini SECTION KEY=VALUE...   writes a fresh control.ini
#   e2e_ini_get SECTION KEY [FILE] prints a key's value from control.ini (or
#                                  FILE); section and key match without
#                                  regard to case, as the system reads them;
#                                  status 1 when there is no such key
#
#   e2e_fail MESSAGE...            ends the test as failed; the tails of the
#                                  started programs' stderr follow the message

set -euo pipefail

E2E_NAME=$(basename "$0" .sh)
KELVORA=${1:?usage: $0 KELVORA_BIN HEADLESS_BIN}
KELVORA_HEADLESS=${2:?usage: $0 KELVORA_BIN HEADLESS_BIN}
KELVORA_X11="$(dirname "$KELVORA")/kelvora-x11"

E2E_TMP=$(mktemp -d "${TMPDIR:-/tmp}/kelvora-e2e.XXXXXX")
E2E_PIDS=()
E2E_XVFB_PID=""
E2E_STATUS=""
E2E_PID=""

# Should the test shell itself be killed outright (a harness timeout sends
# SIGKILL, which no trap sees), this keeps Xvfb and the programs from
# outliving it.
e2e_watchdog() {
    local parent=$1 pid
    while kill -0 "$parent" 2>/dev/null; do sleep 1; done
    if [ -f "$E2E_TMP/pids" ]; then
        while read -r pid; do kill -KILL "$pid" 2>/dev/null || true; done <"$E2E_TMP/pids"
    fi
    rm -rf "$E2E_TMP"
}
e2e_watchdog $$ </dev/null >/dev/null 2>&1 &
E2E_WATCHDOG=$!

# The pids the watchdog would end.
e2e_remember() {
    echo "$1" >>"$E2E_TMP/pids"
}

e2e_cleanup() {
    kill -KILL "$E2E_WATCHDOG" 2>/dev/null || true
    wait "$E2E_WATCHDOG" 2>/dev/null || true
    local pid
    for pid in "${E2E_PIDS[@]}"; do
        if kill -0 "$pid" 2>/dev/null; then
            kill -TERM "$pid" 2>/dev/null || true
            for _ in 1 2 3 4 5 6 7 8 9 10; do
                kill -0 "$pid" 2>/dev/null || break
                sleep 0.1
            done
            kill -KILL "$pid" 2>/dev/null || true
        fi
        wait "$pid" 2>/dev/null || true
    done
    E2E_PIDS=()
    e2e_stop_x
    rm -rf "$E2E_TMP"
}
trap e2e_cleanup EXIT
trap 'exit 130' INT
trap 'exit 143' TERM

e2e_fail() {
    echo "FAIL $E2E_NAME: $*" >&2
    local err
    for err in "$E2E_TMP"/*.err; do
        [ -s "$err" ] || continue
        echo "--- $(basename "$err"):" >&2
        tail -n 20 "$err" >&2
    done
    exit 1
}

for tool in Xvfb xdotool; do
    command -v "$tool" >/dev/null || e2e_fail "$tool is not installed (scripts/setup installs it)"
done
[ -x "$KELVORA_X11" ] || e2e_fail "no kelvora-x11 beside $KELVORA (build it)"

export HOME="$E2E_TMP/home"
export XDG_CONFIG_HOME="$E2E_TMP/config"
export XDG_RUNTIME_DIR="$E2E_TMP/run"
mkdir -p "$HOME" "$XDG_CONFIG_HOME/kelvora" "$XDG_RUNTIME_DIR"
chmod 700 "$XDG_RUNTIME_DIR"
E2E_INI="$XDG_CONFIG_HOME/kelvora/control.ini"

# The program's window titles, and where the tests' screenshots land (a
# folder a backend chosen with KELVORA_BACKEND has of its own).
E2E_CONFIGURE="Kelvora - Screen Saver V1.4"
E2E_OPTIONS="Kelvora - The Demoraliser"
E2E_INFORMATION="Kelvora - Information"
E2E_SHOTS="$(dirname "$KELVORA")/test-output/e2e${KELVORA_BACKEND:+-$KELVORA_BACKEND}"
mkdir -p "$E2E_SHOTS"

# ---- the screen ------------------------------------------------------------

e2e_start_x() {
    E2E_WIDTH=${1:-640}
    E2E_HEIGHT=${2:-480}
    local depth=${3:-24}
    [ -z "$E2E_XVFB_PID" ] || e2e_fail "Xvfb is already running"
    local numberFile="$E2E_TMP/xvfb.display"
    : >"$numberFile"
    # Xvfb picks a free display and writes its number once it accepts
    # connections.
    Xvfb -displayfd 3 -screen 0 "${E2E_WIDTH}x${E2E_HEIGHT}x${depth}" -nolisten tcp -noreset \
        3>"$numberFile" >"$E2E_TMP/xvfb.log" 2>&1 &
    E2E_XVFB_PID=$!
    e2e_remember "$E2E_XVFB_PID"
    local number=""
    for _ in $(seq 200); do
        number=$(tr -dc 0-9 <"$numberFile")
        [ -n "$number" ] && break
        kill -0 "$E2E_XVFB_PID" 2>/dev/null ||
            e2e_fail "Xvfb did not start: $(tail -n 3 "$E2E_TMP/xvfb.log")"
        sleep 0.05
    done
    [ -n "$number" ] || e2e_fail "Xvfb gave no display number within 10 s"
    export DISPLAY=":$number"
}

e2e_stop_x() {
    e2e_terminate "$E2E_XVFB_PID"
    E2E_XVFB_PID=""
}

e2e_fixture_pixel() {
    "$KELVORA_X11" fixture-pixel "$E2E_WIDTH" "$E2E_HEIGHT" "$1" "$2"
}

e2e_set_desktop() {
    local picture=${1:-}
    if [ -z "$picture" ]; then
        picture="$E2E_TMP/desktop.png"
        "$KELVORA_X11" gen-fixture "$picture" "$E2E_WIDTH" "$E2E_HEIGHT" ||
            e2e_fail "cannot make the desktop fixture"
    fi
    "$KELVORA_X11" set-root "$picture" || e2e_fail "cannot set the desktop picture $picture"
}

e2e_shot() {
    "$KELVORA_X11" shot "$1" || e2e_fail "cannot take a screenshot"
}

# The pixel helpers read the screen through a reader: a command that prints
# the pixel at X Y as RRGGBB, or nothing when it cannot read it.  Here it
# is the X server's; wayland.sh gives the compositor's to the same helpers.
e2e_read_pixel() {
    "$KELVORA_X11" pixel "$1" "$2" 2>/dev/null || true
}

# READER X Y: prints the pixel; fails the test when it does not read.
e2e_pixel_by() {
    local got
    got=$("$1" "$2" "$3")
    [ -n "$got" ] || e2e_fail "cannot read the pixel at $2,$3"
    echo "$got"
}

# READER X Y RRGGBB [WHAT]
e2e_expect_pixel_by() {
    local want=${4^^} got
    got=$(e2e_pixel_by "$1" "$2" "$3")
    [ "$got" = "$want" ] || e2e_fail "${5:-pixel} at $2,$3 is $got, not $want"
}

# READER MODE X Y RRGGBB [SECONDS]: polls until the pixel's colour is (mode
# "is") or is not (mode "not") the given one, or (mode "band", RRGGBB
# empty) is a ball's.
e2e_poll_pixel_by() {
    local reader=$1 mode=$2 x=$3 y=$4 colour=${5^^} seconds=${6:-10}
    local end=$((SECONDS + seconds)) got until="$mode $colour"
    [ "$mode" != band ] || until="shows a ball's colour"
    while :; do
        got=$("$reader" "$x" "$y")
        if [ "$mode" = is ] && [ "$got" = "$colour" ]; then return 0; fi
        if [ "$mode" = not ] && [ -n "$got" ] && [ "$got" != "$colour" ]; then return 0; fi
        if [ "$mode" = band ] && e2e_is_band "$got"; then return 0; fi
        [ "$SECONDS" -lt "$end" ] ||
            e2e_fail "pixel at $x,$y still $got after ${seconds} s (waiting until it $until)"
        sleep 0.05
    done
}

# READER X Y [WHAT]: fails unless the pixel shows a ball's colour.
e2e_expect_band_by() {
    local got
    got=$(e2e_pixel_by "$1" "$2" "$3")
    e2e_is_band "$got" || e2e_fail "${4:-ball} at $2,$3 shows $got, not a ball's colour"
}

e2e_pixel() { e2e_pixel_by e2e_read_pixel "$@"; }
e2e_expect_pixel() { e2e_expect_pixel_by e2e_read_pixel "$@"; }
e2e_wait_pixel() { e2e_poll_pixel_by e2e_read_pixel is "$@"; }
e2e_wait_pixel_not() { e2e_poll_pixel_by e2e_read_pixel not "$@"; }

e2e_is_band() {
    case "${1^^}" in FFFFFF | 00FFFF | FF00FF | 00FF00 | FFFF00) return 0 ;; esac
    return 1
}
e2e_expect_band() { e2e_expect_band_by e2e_read_pixel "$@"; }
e2e_wait_band() { e2e_poll_pixel_by e2e_read_pixel band "$1" "$2" "" "${3:-5}"; }

e2e_mouse() {
    xdotool mousemove "$1" "$2" || e2e_fail "cannot move the pointer to $1,$2"
}

e2e_key() {
    xdotool key "$@" || e2e_fail "cannot press $*"
}

e2e_has_focus() {
    [ "$(xdotool getwindowfocus 2>/dev/null)" = "$(($1))" ]
}

# Without a window manager nobody gives a window the focus (nor gives it
# back to a dialog when a window it opened closes): it is given here, and
# waited for.
e2e_focus() {
    xdotool windowfocus --sync "$1" 2>/dev/null || xdotool windowfocus "$1" 2>/dev/null || true
    e2e_wait_for 10 e2e_has_focus "$1" ||
        e2e_fail "window $1 did not take the focus (it is $(xdotool getwindowfocus 2>&1))"
}

e2e_keys_to() {
    e2e_focus "$1"
    e2e_key "${@:2}"
}

e2e_type_to() {
    e2e_focus "$1"
    xdotool type --delay 30 "$2" || e2e_fail "cannot type $2"
}

# ---- waiting ---------------------------------------------------------------

# Runs COMMAND... every 0.05 s until it succeeds; status 1 when SECONDS pass
# first.  The caller fails with its own message, made when the time is up:
#   e2e_wait_for 10 some_check ARG || e2e_fail "still $(state) after 10 s"
e2e_wait_for() {
    local end=$((SECONDS + $1))
    shift
    until "$@"; do
        [ "$SECONDS" -lt "$end" ] || return 1
        sleep 0.05
    done
}
# True when COMMAND... fails.
e2e_not() { ! "$@"; }

# The first window with exactly this title; status 1 when there is none.
e2e_window_titled() {
    local id
    id=$(xdotool search --name "^${1}\$" 2>/dev/null | head -n1 || true)
    [ -n "$id" ] && echo "$id"
}
# Waits for a window with exactly this title; prints its id.
e2e_wait_window() {
    e2e_wait_for "${2:-10}" e2e_window_titled "$1" || e2e_fail "no window titled '$1' after ${2:-10} s"
}
# Waits until no window has this title.
e2e_wait_window_gone() {
    e2e_wait_for "${2:-10}" e2e_not e2e_window_titled "$1" >/dev/null ||
        e2e_fail "window '$1' still there after ${2:-10} s"
}

# ---- processes -------------------------------------------------------------

# Makes the unprivileged user NAME when it is missing (the test runs as
# root; sway, for one, refuses to).  Tests that run at once make it once,
# one after the other.
e2e_make_user() {
    local name=$1
    id -u "$name" >/dev/null 2>&1 && return 0
    flock /tmp/kelvora-e2e-user.lock sh -c "id -u $name >/dev/null 2>&1 ||
        useradd --system --user-group --no-create-home --home-dir /nonexistent \
            --shell /usr/sbin/nologin $name" ||
        e2e_fail "cannot make the user $name"
}

e2e_start() {
    local name=$1
    shift
    # A shell without job control starts background commands with SIGINT
    # and SIGQUIT ignored; the programs are to see them as from a terminal.
    env --default-signal=INT,QUIT "$@" >"$E2E_TMP/$name.out" 2>"$E2E_TMP/$name.err" &
    E2E_PID=$!
    E2E_PIDS+=("$E2E_PID")
    e2e_remember "$E2E_PID"
}

e2e_running() {
    kill -0 "$1" 2>/dev/null
}

# Ends a process of the test's with SIGTERM and waits for it (nothing
# without a pid).
e2e_terminate() {
    [ -n "$1" ] || return 0
    kill -TERM "$1" 2>/dev/null || true
    wait "$1" 2>/dev/null || true
}

e2e_wait_exit() {
    local pid=$1 seconds=${2:-10}
    local end=$((SECONDS + seconds))
    while e2e_running "$pid"; do
        if [ "$SECONDS" -ge "$end" ]; then
            kill -KILL "$pid" 2>/dev/null || true
            wait "$pid" 2>/dev/null || true
            e2e_fail "process $pid still running after ${seconds} s"
        fi
        sleep 0.05
    done
    E2E_STATUS=0
    wait "$pid" || E2E_STATUS=$?
}

e2e_expect_exit() {
    e2e_wait_exit "$1" "${3:-10}"
    [ "$E2E_STATUS" = "$2" ] || e2e_fail "process $1 ended with status $E2E_STATUS, not $2"
}

# ---- settings --------------------------------------------------------------

e2e_write_ini() {
    local section=$1
    shift
    {
        echo "[$section]"
        local pair
        for pair in "$@"; do echo "$pair"; done
    } >"$E2E_INI"
}

e2e_ini_get() {
    local file=${3:-$E2E_INI}
    [ -f "$file" ] || return 1
    awk -v section="$1" -v key="$2" '
        function trim(s) { sub(/^[ \t]+/, "", s); sub(/[ \t\r]+$/, "", s); return s }
        BEGIN { section = tolower(trim(section)); key = tolower(trim(key)) }
        /^[ \t]*\[/ {
            name = $0; sub(/^[ \t]*\[/, "", name); sub(/\].*$/, "", name)
            inside = tolower(trim(name)) == section
            next
        }
        inside && index($0, "=") {
            k = trim(substr($0, 1, index($0, "=") - 1))
            if (tolower(k) == key) { print trim(substr($0, index($0, "=") + 1)); found = 1; exit }
        }
        END { exit found ? 0 : 1 }
    ' "$file"
}
