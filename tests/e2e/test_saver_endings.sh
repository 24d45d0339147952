# Every way a signal can end the saver writes the total: SIGTERM, SIGHUP
# (the terminal or the session closing) and SIGQUIT, in each lasting state;
# the exit status is 0 each time.
source "$(dirname "$0")/lib.sh" "$@"
source "$(dirname "$0")/endings.sh"

for ending in TERM HUP QUIT; do
    for state in repainting scattering totalising jackpot; do
        endings_run "$state" "$ending"
    done
done
echo "PASS $E2E_NAME"
