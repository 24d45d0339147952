// The module's entry point: Pen Windows registration (never present here),
// the section name and the help message with its F1 hook, the choice of
// mode from the command line, the saver window and its message loop, the
// configuration dialog, and the tear-down.
#include "resources/resources.h"
#include "saver/ball_table.h"
#include "saver/demoraliser.h"
#include "saver/drop.h"
#include "saver/saver_window.h"
#include "settings/dialogs.h"
#include "settings/settings.h"
#include "shell/shell.h"


static HOOKPROC HookInstance;
static HOOKPROC PreviousFilter;

typedef BOOL (*PenRegistration)(WORD flags, BOOL registering);

// F1 in any of the module's dialogs becomes a help request posted to the
// dialog, and is consumed.
LRESULT HELPMESSAGEFILTERHOOKFUNCTION(int code, WPARAM wParam, LPARAM lParam) {
    if (code < 0) return DefHookProc(code, wParam, lParam, &PreviousFilter);
    if (code > 0) return 0;
    const MSG* msg = (const MSG*)lParam;
    if (msg && msg->message == WM_KEYDOWN && msg->wParam == VK_F1) {
        HWND window = msg->hwnd;
        while (window && (GetWindowLong(window, GWL_STYLE) & WS_CHILD)) {
            HWND parent = (HWND)(uintptr_t)GetWindowWord(window, GWW_HWNDPARENT);
            if (!parent) break;
            window = parent;
        }
        if (window) PostMessage(window, HelpMessage, 0, 0);
        return 1;
    }
    return DefHookProc(code, wParam, lParam, &PreviousFilter);
}

BOOL CreateSaverWindow(HINSTANCE instance, HINSTANCE previous) {
    if (previous) return FALSE;

    WNDCLASS wc = {};
    wc.style = CS_VREDRAW | CS_HREDRAW | CS_DBLCLKS | CS_SAVEBITS;
    wc.lpfnWndProc = SCREENSAVERPROC;
    wc.hInstance = instance;
    wc.hIcon = LoadIcon(instance, MAKEINTRESOURCE(IDI_KELVORA));
    wc.hCursor = 0;
    wc.hbrBackground = (HBRUSH)GetStockObject(BLACK_BRUSH);
    wc.lpszClassName = "WindowsScreenSaverClass";
    if (!RegisterClass(&wc)) return FALSE;

    SaverWindow = CreateWindowEx(WS_EX_TOPMOST, "WindowsScreenSaverClass", "",
                                 WS_POPUP | WS_VISIBLE, 0, 0, GetSystemMetrics(SM_CXSCREEN),
                                 GetSystemMetrics(SM_CYSCREEN), 0, 0, instance, nullptr);
    return SaverWindow != 0;
}

// Configuration mode: the modal configuration dialog, owned by the active
// window when asked.  Its result is not used: the run ends with 1 whether it
// closed with OK or Cancel.
int RunConfigureDialog(HINSTANCE instance, BOOL owned) {
    DLGPROC proc = (DLGPROC)MakeProcInstance((FARPROC)SCREENSAVERCONFIGUREDIALOG, instance);
    if (!proc) return 0;
    HWND owner = owned ? GetActiveWindow() : 0;
    if (RegisterDialogClasses(instance))
        DialogBox(instance, MAKEINTRESOURCE(IDD_CONFIGURE), owner, proc);
    FreeProcInstance((FARPROC)proc);
    return 1;
}

static int RunSaver(HINSTANCE instance, HINSTANCE previous) {
    if (!CreateSaverWindow(instance, previous)) return 0;
    MSG msg = {};
    while (GetMessage(&msg, 0, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    return (int)msg.wParam;
}

void ResetModuleForTests() {
    ResetSettingsForTests();
    ResetDialogsForTests();
    ResetBallTableForTests();
    ResetSaverWindowForTests();
    ResetDropForTests();
    ResetDemoraliserForTests();
    ResetSaverBaseForTests();
    SetModuleResources(KelvoraResources());
}

int WinMain(HINSTANCE instance, HINSTANCE previous, const char* commandLine, int showCommand) {
    (void)showCommand;
    InstanceHandle = instance;

    PenRegistration penRegistration = nullptr;
    HINSTANCE penWindows = (HINSTANCE)(uintptr_t)GetSystemMetrics(SM_PENWINDOWS);
    if (penWindows)
        penRegistration = (PenRegistration)GetProcAddress(penWindows, "RegisterPenApp");
    if (penRegistration) penRegistration(1, TRUE);

    LoadString(InstanceHandle, IDS_SECTION_NAME, SectionName, sizeof SectionName);
    HelpMessage = RegisterWindowMessage(SectionName);
    if (HelpMessage) {
        HookInstance = (HOOKPROC)MakeProcInstance((FARPROC)HELPMESSAGEFILTERHOOKFUNCTION,
                                                  InstanceHandle);
        PreviousFilter = SetWindowsHook(WH_MSGFILTER, HookInstance);
    }

    const char* line = commandLine ? commandLine : "";
    int exitCode;
    if (!lstrcmpi(line, "/s") || !lstrcmpi(line, "-s") || !lstrcmpi(line, "s"))
        exitCode = RunSaver(InstanceHandle, previous);
    else if (!lstrcmpi(line, "/c") || !lstrcmpi(line, "-c") || !lstrcmpi(line, "c"))
        exitCode = RunConfigureDialog(InstanceHandle, TRUE);
    else
        exitCode = RunConfigureDialog(InstanceHandle, FALSE);

    if (penRegistration) penRegistration(1, FALSE);
    if (HelpMessage) {
        UnhookWindowsHook(WH_MSGFILTER, HookInstance);
        FreeProcInstance((FARPROC)HookInstance);
    }
    return exitCode;
}
