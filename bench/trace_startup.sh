#!/usr/bin/env bash
# Where the start-up milliseconds go: kelvora /s (or the hack mode) under a
# private Xvfb, with perf's user-space probes on the steps of its start
# (the layer's start, the display's opening, the desktop grab, the
# settings read, the first font, the window, the first present), printed as
# a time line in milliseconds from the exec.  Needs perf and the right to
# place probes (root); the probes are removed again at the end.
#
#   bench/trace_startup.sh BUILD_DIR [WIDTH HEIGHT] [kelvora arguments...]
#
# KELVORA_BENCH_DISPLAY names a display to run on instead of a private
# Xvfb, at its own size (see bench/lib.sh).
#
# Each line is "ms  step", a step's entry or its return ("<- step"); steps
# called more than once are shown at their first two calls.
set -euo pipefail
build=${1:?build directory}
shift
width=${1:-1920}; height=${2:-1080}
shift $(( $# >= 2 ? 2 : $# )) || true
args=("$@")
[ ${#args[@]} -gt 0 ] || args=(/s)
# The backend whose steps are probed: the hack mode's own, or the X11 one
# (the saver and the dialogs), or SDL's when it is asked for
# (KELVORA_BACKEND=sdl, with the optional module built).
backend=x11
[ "${KELVORA_BACKEND:-}" = sdl ] && backend=sdl
case " ${args[*]} " in
  *" --root "*|*" --window-id "*) backend=xhack ;;
esac
# shellcheck source=bench/lib.sh
. "$(dirname "$0")/lib.sh"
kelvora=$(readlink -f "$build/kelvora")
x11="$build/kelvora-x11"
command -v perf >/dev/null || { echo "trace_startup: perf is not installed" >&2; exit 2; }

# SDL's backend is a module the program loads when it needs it, built only
# when asked for.
steps="$kelvora"
module=""
if [ "$backend" = sdl ]; then
  [ -f "$build/kelvora-sdl.so" ] || { echo "trace_startup: $build/kelvora-sdl.so is not built" >&2; exit 2; }
  module=$(readlink -f "$build/kelvora-sdl.so")
  steps="$module"
fi
lib() { { ldd "${2:-$kelvora}" 2>/dev/null || true; } | awk -v n="$1" '$1 ~ n && !found++ {print $3}'; }
sdl=""; [ -z "$module" ] || sdl=$(lib libSDL2 "$module")
xlib=$(lib 'libX11.so'); fc=$(lib libfontconfig); ft=$(lib libfreetype)

group=kelvora_startup
remove_probes() {
  perf probe -q -d "$group:*" 2>/dev/null || true
}
bench_at_exit=remove_probes
bench_work

# probe NAME BINARY SYMBOL-PATTERN [return]: the first symbol of BINARY whose
# name matches the pattern (nm's mangled names).  A library the program does
# not use (no BINARY: SDL's without the module) has no probes.
probe() {
  local name=$1 binary=$2 pattern=$3 symbol
  [ -n "$binary" ] || return 0
  symbol=$(nm -D --defined-only "$binary" 2>/dev/null | awk -v p="$pattern" '$3 ~ p && !found++ {print $3}')
  [ -n "$symbol" ] || symbol=$(nm --defined-only "$binary" 2>/dev/null | awk -v p="$pattern" '$3 ~ p && $3 !~ /\.cold$/ && !found++ {print $3}')
  [ -n "$symbol" ] || { echo "trace_startup: no $pattern in $binary" >&2; return; }
  perf probe -q --no-demangle -x "$binary" -a "$group:$name=$symbol" >/dev/null 2>&1 || true
  perf probe -q --no-demangle -x "$binary" -a "$group:${name}=$symbol%return" >/dev/null 2>&1 || true
}
remove_probes
probe main "$kelvora" '^main$'
probe layer_init "$kelvora" '^_ZN4user4InitEPcm$'
[ "$backend" = sdl ] && probe module_load "$kelvora" '^_ZN9sdlloader4LoadE'
probe backend_open "$steps" "^_ZN${#backend}${backend}.*4OpenEPiS1_Pcm\$"
[ -n "$sdl" ] && probe sdl_init "$sdl" '^SDL_Init$'
probe x_open_display "$xlib" '^XOpenDisplay$'
probe shared_frame "$kelvora" '^_ZN7x11link11SharedFrame6CreateEP9_XDisplayP6Visualiii$'
probe monitors "$kelvora" '^_ZN11x11monitors7PrimaryEP9_XDisplay$'
probe start_fonts "$kelvora" '^_ZN3gdi10StartFontsEv$'
probe desktop_buffer "$kelvora" '^_ZN3gdi18CreateColourBitmapEii$'
probe desktop_grab "$kelvora" '^_ZN4user13ReloadDesktopEv$'
probe grab_desktop "$kelvora" "^_ZN${#backend}${backend}.*11GrabDesktopEPjiii$"
probe create_saver_window "$kelvora" '^_Z17CreateSaverWindowP11HINSTANCE__S0_$'
probe settings_read "$kelvora" '^_Z12LoadSettingsv$'
probe fontconfig_init "$fc" '^FcInitLoadConfigAndFonts$'
probe font_match "$fc" '^FcFontMatch$'
probe freetype_face "$ft" '^FT_New_Face$'
probe flush_screen "$kelvora" '^_ZN4user11FlushScreenEv$'
probe present "$steps" "^_ZN${#backend}${backend}.*7PresentE"
probe x_map_raised "$xlib" '^XMapRaised$'
probe x_flush "$xlib" '^XFlush$'
probe x_fill_rectangle "$xlib" '^XFillRectangle$'
xext=$(lib 'libXext.so')
[ -n "$xext" ] && probe x_shm_put_image "$xext" '^XShmPutImage$'
[ -n "$xext" ] && probe x_shm_get_image "$xext" '^XShmGetImage$'
if [ -n "$sdl" ]; then
  probe sdl_create_window "$sdl" '^SDL_CreateWindow$'
  probe sdl_update_surface "$sdl" '^SDL_UpdateWindowSurface$'
  probe sdl_set_fullscreen "$sdl" '^SDL_SetWindowFullscreen$'
fi

bench_display_start "$width" "$height" "$work"
bench_white_desktop "$x11"
bench_private_dirs
bench_ini "[ScreenSaver.QUIRN]" Clear="${CLEAR:-1}" Dropper=1

perf record -q -o "$work/perf.data" -e "$group:*" -e sched:sched_process_exec \
  -- timeout -s TERM 1.5 "$kelvora" "${args[@]}" >/dev/null 2>&1 || true
perf script -i "$work/perf.data" -F comm,time,event 2>/dev/null | awk -v k="kelvora" '
  $1 != k { next }
  {
    t = $2; sub(":", "", t); e = $3; sub(":$", "", e); sub(/^[a-z_]+:/, "", e)
    if (e == "sched_process_exec") { if (start == "") start = t; next }
    if (start == "") next
    if (++seen[e] > 2) next
    name = e; if (sub(/__return$/, "", name)) name = "<- " name
    printf "%8.2f  %s\n", (t - start) * 1000, name
  }'
