// RandR's list of monitors.  See x11_monitor_list.h.
#include "platform/backend/x11/x11_monitor_list.h"

#include <X11/extensions/Xrandr.h>

namespace x11monitors {

std::vector<monitors::Monitor> RandrMonitors(Display* display) {
    std::vector<monitors::Monitor> list;
    if (!display) return list;
    int event, error, major = 0, minor = 0;
    // The version is asked only once the extension is known to be there; XRRGetMonitors is a 1.5
    // request, so 1.4 stops here while 1.5 and 2.0 pass.
    if (!XRRQueryExtension(display, &event, &error) || !XRRQueryVersion(display, &major, &minor) ||
        (major == 1 && minor < 5) || major < 1)
        return list;
    int count = 0;
    // True leaves out inactive monitors.
    XRRMonitorInfo* info = XRRGetMonitors(display, DefaultRootWindow(display), True, &count);
    for (int i = 0; i < count; ++i) {
        const XRRMonitorInfo& m = info[i];
        // Size becomes far edges, one past the last pixel: x 1920 with width 1280 gives right
        // 3200.
        list.push_back({platform::Box{m.x, m.y, m.x + m.width, m.y + m.height}, m.primary != 0});
    }
    if (info) XRRFreeMonitors(info);
    return list;
}

}  // namespace x11monitors
