// The standard controls' costs on the headless screen: laying out a
// wrapped paragraph, painting a window full of controls until the frame is
// presented, a typed character in an edit field, and a drop-down list
// opened and closed.
#include <benchmark/benchmark.h>

#include "platform/platform.h"
#include "platform/testing/harness.h"
#include "platform/user/user_seam.h"

namespace {

// Every call makes a new font, which the caller owns and has to delete. The negative height asks
// for characters 11 pixels high, not a cell of 11.
HFONT DialogFont() {
    return CreateFont(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "MS Sans Serif");
}

void BM_DrawTextWrapped(benchmark::State& state) {
    headless::Install(64, 48);
    HDC dc = CreateCompatibleDC(0);
    HBITMAP bitmap = CreateCompatibleBitmap(0, 240, 120);
    HGDIOBJ oldBitmap = SelectObject(dc, bitmap);
    HFONT font = DialogFont();
    HGDIOBJ oldFont = SelectObject(dc, font);
    SetBkMode(dc, TRANSPARENT);
    const char* text =
        "The &quick brown fox jumps over the lazy dog; a paragraph long enough to wrap\n"
        "onto several lines of a label in a dialog box.";
    for (auto _ : state) {
        // The rectangle is set again on each pass, so every layout starts from the same bounds,
        // which match the 240 x 120 bitmap.
        RECT r = {0, 0, 240, 120};
        // A length of -1 has DrawText look for the terminating null itself. DT_NOPREFIX is not
        // given, so the work of turning "&q" into an underlined q is in the figure too.
        benchmark::DoNotOptimize(DrawText(dc, text, -1, &r, DT_WORDBREAK));
    }
    // The old font and bitmap go back first, because a GDI object must not be deleted while it is
    // still selected into a device context.
    SelectObject(dc, oldFont);
    SelectObject(dc, oldBitmap);
    DeleteObject(font);
    DeleteObject(bitmap);
    DeleteDC(dc);
}
BENCHMARK(BM_DrawTextWrapped);

// A window with one of each control, as a dialog would hold them.
struct Form {
    HWND window = nullptr;
    HWND edit = nullptr;
    HWND combo = nullptr;
    HFONT font = nullptr;

    Form() {
        headless::Install(320, 240);
        WNDCLASS wc = {};
        wc.lpfnWndProc = DefWindowProc;
        wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH));
        wc.lpszClassName = "form";
        RegisterClass(&wc);
        window = CreateWindowEx(0, "form", "", WS_POPUP | WS_VISIBLE, 0, 0, 320, 240, nullptr,
                                nullptr, nullptr, nullptr);
        font = DialogFont();
        struct Item {
            const char* cls;
            const char* text;
            DWORD style;
            int x, y, w, h;
        };
        // For the COMBOBOX the height of 100 takes in the dropped list, not just the closed field.
        const Item items[] = {
            {"BUTTON", "&Options", BS_GROUPBOX, 8, 6, 150, 112},
            {"BUTTON", "&Check box", BS_AUTOCHECKBOX, 16, 22, 130, 16},
            {"BUTTON", "&Radio one", BS_AUTORADIOBUTTON | WS_GROUP, 16, 40, 130, 16},
            {"BUTTON", "Radio &two", BS_AUTORADIOBUTTON, 16, 58, 130, 16},
            {"STATIC", "A label that wraps onto a second line.", SS_LEFT, 168, 8, 144, 44},
            {"STATIC", "#100", SS_ICON, 168, 60, 32, 32},
            {"EDIT", "Some text", WS_BORDER | ES_AUTOHSCROLL, 60, 124, 100, 20},
            {"COMBOBOX", "", CBS_DROPDOWNLIST, 168, 124, 140, 100},
            {"BUTTON", "OK", BS_DEFPUSHBUTTON, 60, 200, 64, 24},
            {"BUTTON", "Cancel", BS_PUSHBUTTON, 132, 200, 64, 24},
        };
        int id = 100;
        for (const Item& i : items) {
            // For a child window the menu argument carries the control's identifier: the group box
            // gets 100, the edit field 106, and Cancel, the last, 109.
            HWND c = CreateWindowEx(0, i.cls, i.text, WS_CHILD | WS_VISIBLE | i.style, i.x, i.y,
                                    i.w, i.h, window, reinterpret_cast<HMENU>(uintptr_t(id++)),
                                    nullptr, nullptr);
            SendMessage(c, WM_SETFONT, reinterpret_cast<WPARAM>(font), 0);
            // The first letter of the class is enough to tell these two apart here. Another item
            // whose class starts with E or C would replace the handle kept for the benchmarks.
            if (i.cls[0] == 'E') edit = c;
            if (i.cls[0] == 'C') combo = c;
        }
        for (int i = 1; i <= 10; ++i) {
            char n[4];
            // The remainder keeps the label to one digit: 1 to 9 give "1" to "9", and 10 gives
            // "0".
            n[0] = char('0' + i % 10);
            n[1] = 0;
            SendMessage(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(n));
        }
        // The messages left over from creating the window are handled here, so that they do not
        // fall into a benchmark's first pass.
        headless::RunFor(0);
    }
    ~Form() {
        // Destroying the window takes its child controls with it. The font goes last, since
        // WM_SETFONT leaves its ownership with the form and the controls use it until they are
        // gone.
        DestroyWindow(window);
        headless::RunFor(0);
        DeleteObject(font);
    }
};

void BM_PaintEveryControl(benchmark::State& state) {
    Form form;
    for (auto _ : state) {
        InvalidateRect(form.window, nullptr, TRUE);
        UpdateWindow(form.window);
        user::FlushScreen();
    }
}
BENCHMARK(BM_PaintEveryControl);

void BM_KeystrokeInEdit(benchmark::State& state) {
    Form form;
    SetFocus(form.edit);
    // The effects of the focus change are dealt with before the timing begins.
    headless::RunFor(0);
    int n = 0;
    // An even n sends 'x' and an odd one sends 8, the backspace character. A pass is a single
    // message, so the figure averages an insertion and a deletion.
    for (auto _ : state) {
        // A character typed, then taken back, so that the text stays short.
        SendMessage(form.edit, WM_CHAR, (n++ & 1) ? 8 : 'x', 1);
        UpdateWindow(form.edit);
        user::FlushScreen();
    }
}
BENCHMARK(BM_KeystrokeInEdit);

void BM_DropDownOpenAndClose(benchmark::State& state) {
    Form form;
    SetFocus(form.combo);
    headless::RunFor(0);
    for (auto _ : state) {
        // Each pass covers both halves and ends with the list closed, so the next one again starts
        // from the closed state.
        SendMessage(form.combo, CB_SHOWDROPDOWN, TRUE, 0);
        headless::RunFor(0);
        SendMessage(form.combo, CB_SHOWDROPDOWN, FALSE, 0);
        headless::RunFor(0);
    }
}
BENCHMARK(BM_DropDownOpenAndClose);

}  // namespace

BENCHMARK_MAIN();
