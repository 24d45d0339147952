// A pointer for end-to-end tests on a wlroots compositor with no input
// devices (sway headless): a virtual pointer held for as long as this runs,
// so that the seat keeps its pointer, moved and clicked by the lines read
// from a file (a FIFO, which it holds open itself):
//
//   kelvora-wl-pointer COMMANDS WIDTH HEIGHT
//
//   move X Y [W H]    to (X, Y) of the layout, WIDTH x HEIGHT in all (or
//                     W x H, and from then on)
//   press BUTTON      left, right or middle: down
//   release BUTTON    up again
//
// After each line, once the compositor has it, "done N" (N counting the
// lines) goes to stdout.
#include <linux/input-event-codes.h>
#include <wayland-client.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>

#include "wlr-virtual-pointer-unstable-v1-client-protocol.h"

namespace {

wl_seat* g_seat = nullptr;
zwlr_virtual_pointer_manager_v1* g_manager = nullptr;

void Global(void*, wl_registry* registry, uint32_t name, const char* interface, uint32_t) {
    if (!strcmp(interface, wl_seat_interface.name) && !g_seat)
        g_seat = static_cast<wl_seat*>(wl_registry_bind(registry, name, &wl_seat_interface, 1));
    else if (!strcmp(interface, zwlr_virtual_pointer_manager_v1_interface.name))
        g_manager = static_cast<zwlr_virtual_pointer_manager_v1*>(
            wl_registry_bind(registry, name, &zwlr_virtual_pointer_manager_v1_interface, 1));
}
void GlobalRemove(void*, wl_registry*, uint32_t) {}
const wl_registry_listener kRegistry = {Global, GlobalRemove};

uint32_t Now() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return uint32_t(t.tv_sec * 1000 + t.tv_nsec / 1000000);
}

int Fail(const char* what) {
    fprintf(stderr, "kelvora-wl-pointer: %s\n", what);
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) return Fail("usage: kelvora-wl-pointer COMMANDS WIDTH HEIGHT");
    unsigned width = unsigned(atoi(argv[2])), height = unsigned(atoi(argv[3]));
    wl_display* display = wl_display_connect(nullptr);
    if (!display) return Fail("cannot connect to the compositor");
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &kRegistry, nullptr);
    wl_display_roundtrip(display);
    if (!g_manager) return Fail("the compositor has no virtual pointers");
    zwlr_virtual_pointer_v1* pointer =
        zwlr_virtual_pointer_manager_v1_create_virtual_pointer(g_manager, g_seat);
    wl_display_roundtrip(display);
    // Read and write: the FIFO never ends while this holds it.
    FILE* commands = fopen(argv[1], "r+");
    if (!commands) return Fail("cannot open the commands");
    setvbuf(stdout, nullptr, _IOLBF, 0);
    char line[200];
    unsigned done = 0;
    while (fgets(line, sizeof line, commands)) {
        char verb[20] = "", what[20] = "";
        unsigned x = 0, y = 0, w = 0, h = 0;
        const int fields = sscanf(line, "move %u %u %u %u", &x, &y, &w, &h);
        if (fields == 4 && w > 0 && h > 0) {
            width = w;
            height = h;
        }
        if (fields == 2 || fields == 4) {
            zwlr_virtual_pointer_v1_motion_absolute(pointer, Now(), x, y, width, height);
        } else if (sscanf(line, "%19s %19s", verb, what) == 2 &&
                   (!strcmp(verb, "press") || !strcmp(verb, "release"))) {
            const uint32_t button = !strcmp(what, "right")    ? BTN_RIGHT
                                    : !strcmp(what, "middle") ? BTN_MIDDLE
                                                              : BTN_LEFT;
            zwlr_virtual_pointer_v1_button(pointer, Now(), button,
                                           !strcmp(verb, "press") ? WL_POINTER_BUTTON_STATE_PRESSED
                                                                  : WL_POINTER_BUTTON_STATE_RELEASED);
        } else {
            fprintf(stderr, "kelvora-wl-pointer: not understood: %s", line);
            continue;
        }
        zwlr_virtual_pointer_v1_frame(pointer);
        if (wl_display_roundtrip(display) < 0) return Fail("the compositor went away");
        printf("done %u\n", ++done);
    }
    return 0;
}
