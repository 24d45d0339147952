# The configuration dialog's scenario (test_configuration.sh) on the SDL
# module, which KELVORA_BACKEND=sdl still chooses; its screenshots land in
# build/test-output/e2e-sdl/.
export KELVORA_BACKEND=sdl
source "$(dirname "$0")/test_configuration.sh" "$@"
