// The copies of the saver on the other monitors: the frame wherever it
// differs from the primary monitor's desktop picture, the copy's own desktop
// elsewhere and beyond the frame.
#include <gtest/gtest.h>

#include <vector>

#include "platform/backend/sdl/sdl_monitors.h"

namespace {

constexpr uint32_t kBall = 0xFF00FF, kBlack = 0x000000;

}  // namespace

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
    sdlmonitors::ComposeCopy(frame.data(), 4, desktop.data(), 3, 2, own.data(), out.data(), 4, 4,
                             3, backend::Rect{0, 0, 4, 3});
    const std::vector<uint32_t> expected = {kBall, 0x21, 0x22,   0x23,  //
                                            0x24,  0x25, kBlack, 0x27,  //
                                            0x28,  0x29, 0x2A,   0x2B};
    EXPECT_EQ(out, expected);
}

TEST(MonitorCopies, TouchOnlyTheRectangleInsideTheCopy) {
    const std::vector<uint32_t> desktop(4, 0x10), frame(4, kBall), own(4, 0x20);
    std::vector<uint32_t> out(4, 0xDEAD);
    // Rows of 2; the rectangle reaches past the copy's right and bottom.
    sdlmonitors::ComposeCopy(frame.data(), 2, desktop.data(), 2, 2, own.data(), out.data(), 2, 2,
                             2, backend::Rect{1, 1, 5, 5});
    EXPECT_EQ(out, (std::vector<uint32_t>{0xDEAD, 0xDEAD, 0xDEAD, kBall}));
}
