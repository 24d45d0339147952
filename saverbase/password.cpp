// The password check at close.  Password protection comes with the password
// dialogs; until then every close request is granted.
#include "saverbase/saver_base.h"

int16_t AskPassword(HWND window) {
    (void)window;
    return 1;
}
