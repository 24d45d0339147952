// Every monitor under the saver: the list of monitors, the windows over the
// ones the saver does not run on, and the copies of its frames.  See
// sdl_monitors.h.
#include "platform/backend/sdl/sdl_monitors.h"

#include <X11/Xlib.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/backend/monitors.h"
#include "platform/backend/x11/x11_grab.h"
#include "platform/backend/x11/x11_monitor_list.h"

namespace sdlmonitors {
namespace {

struct Covering {
    SDL_Rect bounds{};
    SDL_Window* window = nullptr;
    std::vector<uint32_t> desktop;  // its part of the desktop picture, rows of bounds.w
    std::vector<uint32_t> composed;  // what it shows, rows of bounds.w
};

struct State {
    bool copies = false;
    bool listed = false;
    SDL_Rect display{};  // SDL's first display
    SDL_Rect primary{};
    std::vector<SDL_Rect> others;
    std::vector<uint32_t> primaryDesktop;  // rows of primary.w
    std::vector<Covering> covers;
};
State g;

SDL_Rect ToSdl(const platform::Box& r) {
    return SDL_Rect{r.left, r.top, r.right - r.left, r.bottom - r.top};
}

platform::Box FromSdl(const SDL_Rect& r) { return platform::Box{r.x, r.y, r.x + r.w, r.y + r.h}; }

// RandR's monitors on a connection of our own (SDL's is not ours to use);
// empty when the server has none to give (no X11, an old server).
std::vector<monitors::Monitor> RandrMonitors() {
    Display* display = XOpenDisplay(nullptr);
    if (!display) return {};
    std::vector<monitors::Monitor> list = x11monitors::RandrMonitors(display);
    XCloseDisplay(display);
    return list;
}

// SDL's displays, the first as the primary.
std::vector<monitors::Monitor> SdlDisplays() {
    std::vector<monitors::Monitor> list;
    for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i) {
        SDL_Rect r;
        if (SDL_GetDisplayBounds(i, &r) == 0)
            list.push_back({FromSdl(r), i == 0});
    }
    return list;
}

}  // namespace

void SetCopies(bool copies) { g.copies = copies; }

bool Primary(SDL_Rect* display) {
    g.display = *display;
    // SDL's first display is where the primary monitor is, unless RandR
    // names another.
    monitors::Arrangement found = monitors::Arrange(RandrMonitors());
    if (!found.found) found = monitors::Arrange(SdlDisplays());
    g.listed = found.found;
    g.others.clear();
    if (!g.listed) {
        g.primary = *display;
        return false;
    }
    g.primary = ToSdl(found.primary);
    for (const platform::Box& r : found.others) g.others.push_back(ToSdl(r));
    *display = g.primary;
    return true;
}

bool PrimaryIsPartOfDisplay() {
    return g.listed && (g.primary.w < g.display.w || g.primary.h < g.display.h);
}

void NoteDesktop(const uint32_t* pixels, int width, int height, int stride) {
    g.primaryDesktop.assign(size_t(std::max(width, 0)) * std::max(height, 0), 0);
    for (int y = 0; y < height; ++y)
        std::copy_n(pixels + ptrdiff_t(y) * stride, width, g.primaryDesktop.data() + size_t(y) * width);
    g.covers.clear();
    for (const SDL_Rect& r : g.others) {
        Covering c;
        c.bounds = r;
        c.desktop.assign(size_t(r.w) * r.h, 0);
        if (g.copies) {
            std::string error;
            // Where no picture can be had, the copy runs over black.
            x11grab::ReadRoot(r.x, r.y, r.w, r.h, c.desktop.data(), r.w, &error);
        }
        g.covers.push_back(std::move(c));
    }
}

namespace {

// Shows a cover's composed pixels inside rect (its own coordinates).
void Show(Covering& c, const SDL_Rect& rect) {
    SDL_Surface* surface = SDL_GetWindowSurface(c.window);
    if (!surface) return;
    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return;
    int right = std::min(rect.x + rect.w, std::min(surface->w, c.bounds.w));
    int bottom = std::min(rect.y + rect.h, std::min(surface->h, c.bounds.h));
    int left = std::max(rect.x, 0);
    if (surface->format->format == SDL_PIXELFORMAT_RGB888) {
        // The window's own format is 0x00RRGGBB: rows are copied whole.
        for (int y = std::max(rect.y, 0); y < bottom && left < right; ++y)
            SDL_memcpy(static_cast<uint8_t*>(surface->pixels) + ptrdiff_t(y) * surface->pitch +
                           left * 4,
                       c.composed.data() + size_t(y) * c.bounds.w + left, size_t(right - left) * 4);
    } else
    for (int y = std::max(rect.y, 0); y < bottom; ++y)
        for (int x = std::max(rect.x, 0); x < right; ++x) {
            uint32_t p = c.composed[size_t(y) * c.bounds.w + x];
            auto* row = static_cast<uint8_t*>(surface->pixels) + ptrdiff_t(y) * surface->pitch;
            Uint32 pixel = SDL_MapRGB(surface->format, p >> 16 & 0xFF, p >> 8 & 0xFF, p & 0xFF);
            switch (surface->format->BytesPerPixel) {
            case 4: reinterpret_cast<Uint32*>(row)[x] = pixel; break;
            case 2: reinterpret_cast<Uint16*>(row)[x] = Uint16(pixel); break;
            default: SDL_memcpy(row + x * surface->format->BytesPerPixel, &pixel,
                                surface->format->BytesPerPixel);
            }
        }
    if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
    SDL_UpdateWindowSurfaceRects(c.window, &rect, 1);
}

}  // namespace

void Cover() {
    for (Covering& c : g.covers) {
        if (c.window) continue;
        // Over everything, without a frame, never taking the keyboard from
        // the saver: the pointer's events come to the saver through
        // ToPrimary.
        c.window = SDL_CreateWindow("", c.bounds.x, c.bounds.y, c.bounds.w, c.bounds.h,
                                    SDL_WINDOW_BORDERLESS | SDL_WINDOW_ALWAYS_ON_TOP |
                                        SDL_WINDOW_SKIP_TASKBAR | SDL_WINDOW_TOOLTIP);
        if (!c.window) {
            fprintf(stderr, "kelvora: cannot cover a monitor: %s\n", SDL_GetError());
            continue;
        }
        c.composed = g.copies ? c.desktop : std::vector<uint32_t>(c.desktop.size(), 0);
        SDL_ShowWindow(c.window);
        Show(c, SDL_Rect{0, 0, c.bounds.w, c.bounds.h});
    }
}

void Uncover() {
    for (Covering& c : g.covers)
        if (c.window) {
            SDL_DestroyWindow(c.window);
            c.window = nullptr;
        }
}

void Present(const uint32_t* frame, int stride, const platform::Box* rects, int count) {
    if (!g.copies || !frame) return;
    int fw = g.primary.w, fh = g.primary.h;
    if (g.primaryDesktop.size() != size_t(fw) * fh) return;
    for (Covering& c : g.covers) {
        if (!c.window) continue;
        for (int i = 0; i < count; ++i) {
            monitors::ComposeCopy(frame, stride, g.primaryDesktop.data(), fw, fh,
                                  c.desktop.data(), c.composed.data(), c.bounds.w, c.bounds.w,
                                  c.bounds.h, rects[i]);
            platform::Box r = rects[i];
            SDL_Rect shown{r.left, r.top, r.right - r.left, r.bottom - r.top};
            if (shown.w > 0 && shown.h > 0) Show(c, shown);
        }
    }
}

bool ToPrimary(Uint32 windowId, int* x, int* y) {
    for (const Covering& c : g.covers)
        if (c.window && SDL_GetWindowID(c.window) == windowId) {
            monitors::PointOnPrimary(FromSdl(c.bounds), FromSdl(g.primary), x, y);
            return true;
        }
    return false;
}

bool DesktopToPrimary(int* x, int* y) {
    for (const SDL_Rect& r : g.others)
        if (monitors::DesktopPointOnPrimary(FromSdl(r), FromSdl(g.primary), x, y)) return true;
    return false;
}

}  // namespace sdlmonitors
