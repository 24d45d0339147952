// kelvora-xss: the X server's screen saver as the end-to-end tests of the
// idle start see and steer it, through the MIT-SCREEN-SAVER extension.
//
//   kelvora-xss state        prints the server's screen saver: on, off or
//                            disabled (off, with its timer stopped)
//   kelvora-xss control      a client that keeps the screen awake as a
//                            video player does: reads commands from stdin,
//                            one a line, and answers each with a line on
//                            stdout once the server has it:
//                              suspend   XScreenSaverSuspend(True)
//                              resume    XScreenSaverSuspend(False)
//                              register  registers as the screen saver
//                                        (XScreenSaverSetAttributes), as
//                                        another screen-saver program would
//                            and ends at the end of stdin, which gives up
//                            whatever it holds.
//
// Exit status: 0 on success, 2 on error (with a one-line message).
#include <X11/Xlib.h>
#include <X11/extensions/scrnsaver.h>

#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>

namespace {

int Fail(const std::string& message) {
    fprintf(stderr, "kelvora-xss: %s\n", message.c_str());
    return 2;
}

int g_error = 0;

int NoteError(Display*, XErrorEvent* error) {
    g_error = error->error_code;
    return 0;
}

int State(Display* display) {
    XScreenSaverInfo* info = XScreenSaverAllocInfo();
    if (!info) return Fail("out of memory");
    if (!XScreenSaverQueryInfo(display, DefaultRootWindow(display), info)) {
        XFree(info);
        return Fail("the server answers no screen-saver query");
    }
    const char* state = info->state == ScreenSaverOn    ? "on"
                        : info->state == ScreenSaverOff ? "off"
                                                        : "disabled";
    printf("%s\n", state);
    XFree(info);
    return 0;
}

int Control(Display* display) {
    XSetErrorHandler(NoteError);
    for (std::string line; std::getline(std::cin, line);) {
        g_error = 0;
        if (line == "suspend" || line == "resume") {
            XScreenSaverSuspend(display, line == "suspend");
        } else if (line == "register") {
            XSetWindowAttributes none = {};
            XScreenSaverSetAttributes(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0,
                                      InputOnly, CopyFromParent, 0, &none);
        } else {
            return Fail("unknown command '" + line + "'");
        }
        XSync(display, False);
        if (g_error) return Fail(line + " refused by the server");
        printf("%s\n", line.c_str());
        fflush(stdout);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2 || (strcmp(argv[1], "state") != 0 && strcmp(argv[1], "control") != 0))
        return Fail("usage: kelvora-xss state | control");
    Display* display = XOpenDisplay(nullptr);
    if (!display) return Fail("cannot open the display");
    int events = 0, errors = 0;
    if (!XScreenSaverQueryExtension(display, &events, &errors))
        return Fail("the display has no MIT-SCREEN-SAVER extension");
    int status = strcmp(argv[1], "state") == 0 ? State(display) : Control(display);
    XCloseDisplay(display);
    return status;
}
