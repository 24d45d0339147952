// What both screen backends decide alike about the monitors: which one the
// saver runs on, which ones it covers, and what a copy of its frames shows
// (the frame wherever it differs from the primary monitor's desktop
// picture, the copy's own desktop elsewhere and beyond the frame).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/backend/monitors.h"

namespace {

constexpr uint32_t kBall = 0xFF00FF, kBlack = 0x000000;

platform::Box At(int x, int y, int w, int h) { return platform::Box{x, y, x + w, y + h}; }

std::string Describe(const platform::Box& r) {
    return std::to_string(r.right - r.left) + "x" + std::to_string(r.bottom - r.top) + "+" +
           std::to_string(r.left) + "+" + std::to_string(r.top);
}

std::string Describe(const std::vector<platform::Box>& list) {
    std::string text;
    for (const platform::Box& r : list) text += (text.empty() ? "" : " ") + Describe(r);
    return text;
}

}  // namespace

TEST(MonitorArrangement, RunsOnThePrimaryElseTheFirstAndCoversTheRestButMirrors) {
    const platform::Box left = At(0, 0, 640, 480), right = At(640, 0, 800, 600),
                        below = At(0, 480, 320, 200);
    struct Case {
        const char* what;
        std::vector<monitors::Monitor> list;
        bool found;
        std::string primary, others;
    } cases[] = {
        {"none listed", {}, false, "", ""},
        {"one monitor", {{left, true}}, true, "640x480+0+0", ""},
        {"the primary listed second", {{left, false}, {right, true}, {below, false}}, true,
         "800x600+640+0", "640x480+0+0 320x200+0+480"},
        {"no primary: the first", {{right, false}, {left, false}}, true, "800x600+640+0",
         "640x480+0+0"},
        {"two primaries: the first of them", {{below, false}, {left, true}, {right, true}}, true,
         "640x480+0+0", "320x200+0+480 800x600+640+0"},
        {"a mirror of the primary, and one inside it, are not covered",
         {{left, true}, {left, false}, {At(10, 10, 100, 100), false}, {right, false}}, true,
         "640x480+0+0", "800x600+640+0"},
        {"a monitor listed twice is covered once", {{left, true}, {right, false}, {right, false}},
         true, "640x480+0+0", "800x600+640+0"},
        {"monitors without an area are passed over",
         {{At(0, 0, 0, 480), true}, {At(5, 5, 10, -1), false}, {right, false}}, true,
         "800x600+640+0", ""},
        {"nothing with an area", {{At(0, 0, 0, 0), true}}, false, "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const monitors::Arrangement a = monitors::Arrange(c.list);
        EXPECT_EQ(a.found, c.found);
        if (c.found) {
            EXPECT_EQ(Describe(a.primary), c.primary);
        }
        EXPECT_EQ(Describe(a.others), c.others);
    }
}

TEST(MonitorPointer, StandsAtTheSamePlaceOnThePrimaryAndALargerMonitorIsScaledToIt) {
    // The primary is 640 x 480 at (640, 0), right of the covered monitor.
    const platform::Box primary = At(640, 0, 640, 480);
    struct Case {
        const char* what;
        platform::Box covered;
        int x, y, wantX, wantY;
    } cases[] = {
        {"the same size, left of the primary", At(0, 0, 640, 480), 5, 7, 5, 7},
        {"its far corner", At(0, 0, 640, 480), 639, 479, 639, 479},
        {"smaller, below", At(0, 480, 320, 200), 319, 199, 319, 199},
        {"twice as wide: halved across only", At(1280, 0, 1280, 480), 1279, 300, 639, 300},
        {"twice as wide, its middle", At(1280, 0, 1280, 480), 640, 0, 320, 0},
        {"three times as tall: a third down only", At(0, 480, 640, 1440), 10, 1439, 10, 479},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int x = c.x, y = c.y;
        monitors::PointOnPrimary(c.covered, primary, &x, &y);
        EXPECT_EQ(x, c.wantX);
        EXPECT_EQ(y, c.wantY);
    }
    // Every pixel of a larger monitor's movement reaches the primary within it.
    int x = 1279, y = 0;
    monitors::PointOnPrimary(At(0, 0, 1280, 480), primary, &x, &y);
    EXPECT_LT(x, 640);
}

TEST(MonitorPointer, FoundOnTheDesktopStandsWhereTheCoveringWindowsEventsPutIt) {
    const platform::Box primary = At(640, 0, 640, 480), covered = At(0, 0, 640, 480);
    struct Case {
        int x, y;
        bool on;
        int wantX, wantY;
    } cases[] = {
        {5, 7, true, 5, 7},          {639, 479, true, 639, 479},
        {640, 7, false, 640, 7},     // the primary's own
        {-1, 7, false, -1, 7},       {5, 480, false, 5, 480},  // beside every monitor
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y));
        int x = c.x, y = c.y;
        EXPECT_EQ(monitors::DesktopPointOnPrimary(covered, primary, &x, &y), c.on);
        EXPECT_EQ(x, c.wantX);
        EXPECT_EQ(y, c.wantY);
    }
}

TEST(MonitorCopies, ShowTheFrameWhereItLeavesTheDesktopAndTheirOwnDesktopElsewhere) {
    // A 3 x 2 frame over its desktop D: a ball at (0, 0), a black footprint
    // at (2, 1), the rest the desktop.  The copy is 4 x 3, wider and taller
    // than the frame, over its own desktop O.
    const std::vector<uint32_t> desktop = {0x10, 0x11, 0x12,  //
                                           0x13, 0x14, 0x15};
    // The frame has a padding column: its stride is 4.
    const std::vector<uint32_t> frame = {kBall, 0x11, 0x12,   0xEE,  //
                                         0x13,  0x14, kBlack, 0xEE};
    const std::vector<uint32_t> own = {0x20, 0x21, 0x22, 0x23,  //
                                       0x24, 0x25, 0x26, 0x27,  //
                                       0x28, 0x29, 0x2A, 0x2B};
    std::vector<uint32_t> out(12, 0xDEAD);
    monitors::ComposeCopy(frame.data(), 4, desktop.data(), 3, 2, own.data(), out.data(), 4, 4, 3,
                          platform::Box{0, 0, 4, 3});
    const std::vector<uint32_t> expected = {kBall, 0x21, 0x22,   0x23,  //
                                            0x24,  0x25, kBlack, 0x27,  //
                                            0x28,  0x29, 0x2A,   0x2B};
    EXPECT_EQ(out, expected);
}

TEST(MonitorCopies, TouchOnlyTheRectangleInsideTheCopy) {
    const std::vector<uint32_t> desktop(4, 0x10), frame(4, kBall), own(4, 0x20);
    std::vector<uint32_t> out(4, 0xDEAD);
    // Rows of 2; the rectangle reaches past the copy's right and bottom.
    monitors::ComposeCopy(frame.data(), 2, desktop.data(), 2, 2, own.data(), out.data(), 2, 2, 2,
                          platform::Box{1, 1, 5, 5});
    EXPECT_EQ(out, (std::vector<uint32_t>{0xDEAD, 0xDEAD, 0xDEAD, kBall}));
}
