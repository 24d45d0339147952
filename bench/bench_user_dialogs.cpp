// The dialog manager's costs on the headless screen, as a user meets them:
// opening a dialog of thirty controls with DialogBox until its first frame
// is presented, and one keystroke in an edit field until the change is
// presented.
#include <benchmark/benchmark.h>

#include <chrono>

#include "platform/platform.h"
#include "platform/testing/harness.h"
#include "platform/user/user_seam.h"

namespace {

using Clock = std::chrono::steady_clock;

// A form the size of a configuration dialog: radio groups, check boxes,
// edit fields, labels, group boxes and push buttons.
const DialogItemTemplate kItems[] = {
    {"BUTTON", "&Runtime", 1024, BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 15, 50, 40, 10},
    {"BUTTON", "&Daily", 1025, BS_AUTORADIOBUTTON, 15, 65, 35, 10},
    {"BUTTON", "&Weekly", 1026, BS_AUTORADIOBUTTON, 15, 79, 35, 10},
    {"BUTTON", "&Small", 1034, BS_AUTORADIOBUTTON | WS_GROUP | WS_TABSTOP, 79, 50, 34, 10},
    {"BUTTON", "&Medium", 1035, BS_AUTORADIOBUTTON, 79, 65, 34, 10},
    {"BUTTON", "&Large", 1036, BS_AUTORADIOBUTTON, 79, 80, 34, 10},
    {"EDIT", "6", 1030, WS_BORDER | ES_AUTOHSCROLL | WS_TABSTOP, 155, 55, 27, 12},
    {"EDIT", "1", 1031, WS_BORDER | ES_AUTOHSCROLL | WS_TABSTOP, 155, 70, 27, 12},
    {"BUTTON", "Clear &Background", 1032, BS_AUTOCHECKBOX | WS_TABSTOP, 10, 110, 70, 10},
    {"BUTTON", "Leave &Footprints", 1033, BS_AUTOCHECKBOX | WS_TABSTOP, 10, 125, 65, 10},
    {"BUTTON", "R&andom Positioning", 1042, BS_AUTOCHECKBOX | WS_TABSTOP, 10, 140, 75, 10},
    {"BUTTON", "Drop N&umbers", 1046, BS_AUTOCHECKBOX | WS_TABSTOP, 10, 155, 74, 10},
    {"BUTTON", "E&nable", 1037, BS_AUTOCHECKBOX | WS_TABSTOP, 100, 120, 35, 10},
    {"BUTTON", "Dem&oraliser...", 1038, BS_PUSHBUTTON | WS_TABSTOP, 100, 139, 81, 20},
    {"BUTTON", "&Password Protected", 108, BS_AUTOCHECKBOX | WS_GROUP | WS_TABSTOP, 15, 188, 75, 13},
    {"BUTTON", "S&et Password...", 109, BS_PUSHBUTTON | WS_TABSTOP, 115, 185, 65, 19},
    {"BUTTON", "OK", IDOK, BS_DEFPUSHBUTTON | WS_GROUP | WS_TABSTOP, 12, 215, 56, 16},
    {"BUTTON", "Cancel", IDCANCEL, BS_PUSHBUTTON | WS_TABSTOP, 73, 215, 56, 16},
    {"BUTTON", "&Info...", 3, BS_PUSHBUTTON | WS_TABSTOP, 133, 215, 50, 16},
    {"STATIC", "Balls", -1, SS_LEFT, 134, 55, 15, 7},
    {"STATIC", "Lines", -1, SS_LEFT, 134, 70, 20, 7},
    {"STATIC", "#100", 1014, SS_ICON, 8, 5, 18, 20},
    {"STATIC", "#100", 1015, SS_ICON, 165, 5, 18, 20},
    {"BUTTON", "Password Options", -1, BS_GROUPBOX, 5, 175, 183, 35},
    {"BUTTON", "New Numbers", 1027, BS_GROUPBOX, 5, 35, 59, 60},
    {"BUTTON", "General", -1, BS_GROUPBOX, 5, 100, 85, 70},
    {"BUTTON", "Ball Size", -1, BS_GROUPBOX, 69, 35, 51, 60},
    {"BUTTON", "Balls'n'Lines", -1, BS_GROUPBOX, 125, 35, 65, 60},
    {"BUTTON", "Demoraliser", -1, BS_GROUPBOX, 95, 100, 93, 70},
};
// The number 2003 is the one both benchmarks ask for through MAKEINTRESOURCE. Positions and sizes
// are in dialog units, which scale with the font named here, so they are not pixels. The item
// count is worked out from the array, so a control can be added to kItems without a change here.
const DialogTemplate kForm = {
    2003, WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT | WS_VISIBLE,
    34, 32, 197, 233, "Kelvora - Screen Saver V1.4", "Helv", 8, kItems,
    sizeof kItems / sizeof kItems[0]};
const ModuleResources kResources = {nullptr, 0, &kForm, 1, nullptr, 0, nullptr, 0};

// Returning TRUE from WM_INITDIALOG leaves the choice of the first focus to the dialog manager.
// Escape reaches this procedure as a WM_COMMAND with IDCANCEL, and the value given to EndDialog
// becomes the result of DialogBox, which the opening benchmark checks.
BOOL AnswerProc(HWND dialog, UINT message, WPARAM wParam, LPARAM) {
    if (message == WM_INITDIALOG) return TRUE;
    if (message == WM_COMMAND && (wParam == IDOK || wParam == IDCANCEL)) {
        EndDialog(dialog, int(wParam));
        return TRUE;
    }
    return FALSE;
}

// Shared by the benchmark and its wait hook: the benchmark sets start and clears seen, and the
// hook fills in presented. The presented time belongs to the current pass only once seen is true.
struct OpenTiming {
    Clock::time_point start, presented;
    bool seen = false;
};

// The loop's first sleep comes once the dialog is painted and presented:
// that is the first frame.  Escape then closes it.
bool FirstFrame(uint64_t, backend::Event* event, void* context) {
    OpenTiming* t = static_cast<OpenTiming*>(context);
    // Only the first sleep of a pass is stamped. If the loop sleeps again before the dialog has
    // closed, the time stays as it was and another Escape is sent.
    if (!t->seen) {
        t->presented = Clock::now();
        t->seen = true;
    }
    *event = backend::Event{};
    event->kind = backend::EventKind::KeyDown;
    event->vk = VK_ESCAPE;
    return true;
}

// DialogBox does not return until the dialog has ended, so the moment of the first frame has to be
// caught from inside its loop, by the hook. The time is reported by hand, from start to presented,
// which keeps the closing of the dialog out of the figure.
void BM_DialogBoxToFirstFrame(benchmark::State& state) {
    headless::Install(1024, 768);
    SetModuleResources(&kResources);
    OpenTiming timing;
    headless::SetWaitHook(FirstFrame, &timing);
    for (auto _ : state) {
        // Without this reset the hook would keep the first pass's stamp, and later passes would
        // report a negative time, since presented would lie before start.
        timing.seen = false;
        timing.start = Clock::now();
        // Both conditions are needed: another result means that the dialog failed or ended in some
        // other way, and an unset seen means that no first frame was stamped.
        if (DialogBox(nullptr, MAKEINTRESOURCE(2003), nullptr, AnswerProc) != IDCANCEL || !timing.seen) {
            state.SkipWithError("the dialog did not open and close");
            break;
        }
        state.SetIterationTime(
            std::chrono::duration<double>(timing.presented - timing.start).count());
    }
    // The hook holds the address of the local timing, so it has to be removed before this function
    // returns.
    headless::SetWaitHook(nullptr, nullptr);
    SetModuleResources(nullptr);
}
BENCHMARK(BM_DialogBoxToFirstFrame)->UseManualTime()->Unit(benchmark::kMillisecond);

// Only queues the two events; nothing handles them until pump runs. The character travels with the
// key press, and the release carries none.
void Key(int vk, char text) {
    headless::InjectKey(backend::EventKind::KeyDown, vk, text);
    headless::InjectKey(backend::EventKind::KeyUp, vk);
}

void BM_KeystrokeInEditToPresented(benchmark::State& state) {
    headless::Install(1024, 768);
    SetModuleResources(&kResources);
    // A modeless dialog returns at once and has no loop of its own, so pump below does that work,
    // and each keystroke can be timed separately.
    HWND dialog = CreateDialog(nullptr, MAKEINTRESOURCE(2003), nullptr, AnswerProc);
    // With a nonzero last argument, WM_NEXTDLGCTL takes wParam as the handle of the control to
    // focus, not as a direction. Control 1030 is the first of the form's two edit fields, the one
    // that starts with "6".
    SendMessage(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(dialog, 1030)), 1);
    // IsDialogMessage comes first so that dialog keys are treated as in a real dialog. A message
    // it has handled must not be dispatched again. The screen is flushed once the queue is empty,
    // so one call presents everything a keystroke changed.
    auto pump = [&] {
        MSG msg;
        while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE))
            if (!IsDialogMessage(dialog, &msg)) {
                TranslateMessage(&msg);
                DispatchMessage(&msg);
            }
        user::FlushScreen();
    };
    // The creation messages and the first paint are cleared here, outside the timed loop.
    pump();
    if (GetFocus() != GetDlgItem(dialog, 1030)) {
        state.SkipWithError("the edit field has no focus");
        return;
    }
    bool type = true;
    for (auto _ : state) {
        // A letter, then Backspace: the field keeps its length.
        if (type) {
            Key('A', 'a');
        } else {
            Key(VK_BACK, 0);
        }
        // Passes alternate between typing and deleting, so the reported time is the mean of the
        // two.
        type = !type;
        pump();
    }
    // The dialog is destroyed while the resources it was made from are still set.
    DestroyWindow(dialog);
    SetModuleResources(nullptr);
}
BENCHMARK(BM_KeystrokeInEditToPresented)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
