// Hack mode's start-up: the section name, the saver window and the message
// loop.  No F1 hook: hack mode shows no dialog, and no input reaches it.
#include "shell/hack.h"

#include "resources/resources.h"
#include "saver/saver_window.h"
#include "settings/settings.h"
#include "shell/shell.h"

int HackMain(HINSTANCE instance, HINSTANCE previous, const char* commandLine, int showCommand) {
    (void)previous;
    (void)commandLine;
    (void)showCommand;
    InstanceHandle = instance;
    LoadString(InstanceHandle, IDS_SECTION_NAME, SectionName, sizeof SectionName);

    FitBallsToWindow = TRUE;
    if (!CreateSaverWindow(instance, 0)) return 0;
    MSG msg = {};
    while (GetMessage(&msg, 0, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    return (int)msg.wParam;
}
