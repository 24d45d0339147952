// The headless harness (see harness.h): the layer's start on the headless
// backend, the message loop in virtual time and the screen's read-back.
#include "platform/testing/harness.h"

#include <cstdio>
#include <cstdlib>

#include "platform/gdi/gdi_seam.h"
#include "platform/image/png.h"
#include "platform/platform.h"
#include "platform/user/user_seam.h"

namespace headless {

// Starts the window layer on the headless backend, feeds it input and time, and reads back what it
// presents. Install comes first: it shuts the old layer down before resetting the backend and
// putting it in place, and aborts the process if the layer cannot start, so callers have no error
// to check. RunFor lets time pass only once the message queue is empty.
void Install(int width, int height) {
    user::Shutdown();
    Reset(width, height);
    backend::Install(Backend());
    // Every test starts with no drawing objects left from the one before.
    gdi::ResetForTests();
    char error[256];
    if (!user::Init(error, sizeof error)) {
        std::fprintf(stderr, "headless: cannot start the window layer: %s\n", error);
        std::abort();
    }
}

void SetDesktop(const uint32_t* pixels, int width, int height, int stride) {
    SetDesktopPicture(pixels, width, height, stride);
    // While another backend is current, the picture is only handed over and the layer is not told
    // to reload.
    if (backend::Current() == Backend()) user::ReloadDesktop();
}

void InjectKey(backend::EventKind kind, int vk, char text, bool repeat) {
    backend::Event e;
    e.kind = kind;
    e.vk = vk;
    e.repeat = repeat;
    e.text = text;
    InjectEvent(e);
}

bool RunFor(uint32_t ms, int* exitCode) {
    uint64_t end = Now() + ms;
    for (;;) {
        MSG msg;
        while (PeekMessage(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) {
                if (exitCode) *exitCode = int(msg.wParam);
                user::FlushScreen();
                return false;
            }
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
        // Tested after the queue is drained, so RunFor(0) still delivers what is waiting, then
        // returns without idling.
        if (Now() >= end) {
            user::FlushScreen();
            return true;
        }
        // From 100 with ms 50 and a timer due at 120, the limit is 120 first, so that timer gets
        // its turn before the wait to 150.
        if (!user::Idle(std::min(user::NextTimerDue(), end))) AdvanceClockTo(end);
    }
}

uint32_t ScreenPixel(int x, int y) {
    user::FlushScreen();
    int w, h, stride;
    const uint32_t* p = PresentedPixels(&w, &h, &stride);
    if (x < 0 || y < 0 || x >= w || y >= h) return 0;
    // The stride counts pixels, not bytes: with a stride of 640, (3, 2) is element 1283.
    return p[size_t(y) * size_t(stride) + size_t(x)];
}

const uint32_t* ScreenPixels(int* width, int* height, int* stride) {
    user::FlushScreen();
    return PresentedPixels(width, height, stride);
}

bool WriteScreenPng(const char* path, std::string* error) {
    user::FlushScreen();
    int w, h, stride;
    const uint32_t* p = PresentedPixels(&w, &h, &stride);
    return image::WritePng(path, p, w, h, stride, error);
}

}  // namespace headless
