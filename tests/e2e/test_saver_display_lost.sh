# The X server going away (a logout, a crash) still writes the total: the
# windows close in memory and the saver exits with status 3, in each lasting
# state.
source "$(dirname "$0")/lib.sh" "$@"
source "$(dirname "$0")/endings.sh"

for state in repainting scattering totalising jackpot; do
    endings_run "$state" xkill
done
echo "PASS $E2E_NAME"
