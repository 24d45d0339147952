// The password check at close.  Password protection comes with the password
// dialogs; until then every close request is granted.
#include "shell/shell.h"

int16_t AskPassword(HWND window) {
    (void)window;
    return 1;
}
