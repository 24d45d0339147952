# The saver under openbox: the scenarios of desktop_scenarios.sh.
source "$(dirname "$0")/lib.sh" "$@"
source "$(dirname "$0")/desktop_scenarios.sh"
e2e_desktop_scenarios openbox
