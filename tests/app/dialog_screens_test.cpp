// Pictures of the three dialogs and of a message box on the headless
// screen (build/test-output/*.png), for people to look at, and the one
// thing about them a test can say for sure: the face is light grey.
#include "saver_dialog_fixture.h"
#include "platform/backend/headless/headless.h"

class DialogScreensTest : public DialogTest {
public:
    // The screen pixel at a point of the active dialog given in dialog units.
    uint32_t FacePixel(int x, int y) {
        RECT r = {int16_t(x), int16_t(y), int16_t(x + 1), int16_t(y + 1)};
        MapDialogRect(Active(), &r);
        POINT p = {r.left, r.top};
        ClientToScreen(Active(), &p);
        return Pixel(p.x, p.y);
    }
};

TEST_F(DialogScreensTest, TheDialogsAndAMessageBoxAreLightGrey) {
    Fresh(800, 600);
    SetKey("Totaliser", "1");
    SetKey("Lines", "9");
    // Points of each dialog that no control covers.
    Then([&] {
        EXPECT_EQ(FacePixel(2, 2), Rgb(192, 192, 192));
        EXPECT_EQ(FacePixel(100, 96), Rgb(192, 192, 192));
        Snapshot("configure.png");
    });
    Alt('O');
    Then([&] {
        EXPECT_EQ(FacePixel(2, 2), Rgb(192, 192, 192));
        EXPECT_EQ(FacePixel(150, 195), Rgb(192, 192, 192));
        Snapshot("demoraliser.png");
    });
    Type("-1");
    Press(VK_RETURN);
    Then([&] { Snapshot("negative_cost.png"); });
    Press(VK_RETURN);
    Press(VK_ESCAPE);
    Alt('I');
    Then([&] {
        EXPECT_EQ(FacePixel(2, 2), Rgb(192, 192, 192));
        EXPECT_EQ(FacePixel(20, 120), Rgb(192, 192, 192));
        Snapshot("information.png");
    });
    Press(VK_RETURN);
    Press(VK_RETURN);
    Then([&] { Snapshot("invalid_lines.png"); });
    Press(VK_RETURN);
    Press(VK_ESCAPE);
    RunConfigure();
}

// The configuration dialog and a message box on screens of 144 and 192 dpi:
// the text, the layout and everything the platform draws grow together.
TEST_F(DialogScreensTest, TheDialogsFollowTheDisplaysResolution) {
    for (int dpi : {144, 192}) {
        SCOPED_TRACE(dpi);
        Fresh(1600, 1200);
        headless::SetDisplayDpi(dpi);
        SetKey("Lines", "9");
        const std::string suffix = "_" + std::to_string(dpi) + "dpi.png";
        Then([&] {
            EXPECT_EQ(FacePixel(2, 2), Rgb(192, 192, 192));
            EXPECT_EQ(FacePixel(100, 96), Rgb(192, 192, 192));
            Snapshot(("configure" + suffix).c_str());
        });
        Press(VK_RETURN);
        Then([&] { Snapshot(("invalid_lines" + suffix).c_str()); });
        Press(VK_RETURN);
        Press(VK_ESCAPE);
        RunConfigure();
    }
}
