// Text: face resolution through fontconfig, cell heights, 1-bit glyphs,
// opaque and transparent modes, Windows-1252 bytes, monochrome targets.
#include "gdi_test_support.h"

#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <set>

namespace {

HFONT Font(int height, const char* face, int weight = 0) {
    return CreateFont(height, 0, 0, 0, weight, 0, 0, 0, 0, 0, 0, 0, 0, face);
}

std::string FileOf(HFONT f) {
    const char* file = gdi::FontFile(f);
    return file ? file : "";
}

std::string BaseName(const std::string& path) { return path.substr(path.rfind('/') + 1); }

}  // namespace

class TextTest : public GdiTest {
protected:
    // Draws text in transparent mode, red on blue; the set pixels' picture.
    std::string Ink(const char* text, HFONT font, int w = 40, int h = 40) {
        Canvas c(w, h);
        c.Fill(kBlue);
        HGDIOBJ old = SelectObject(c.dc, font);
        SetBkMode(c.dc, TRANSPARENT);
        SetTextColor(c.dc, kRed);
        TextOut(c.dc, 2, 2, text, int(strlen(text)));
        SelectObject(c.dc, old);
        return c.Picture({{kRed, '#'}, {kBlue, '.'}});
    }
};

TEST_F(TextTest, FaceNamesResolveToTheirMetricTwinsOrFail) {
    const struct {
        const char* face;
        int weight;
        std::set<std::string> files;
    } cases[] = {
        {"Arial Bold", 0, {"LiberationSans-Bold.ttf"}},
        {"Arial", FW_BOLD, {"LiberationSans-Bold.ttf"}},
        {"arial", FW_NORMAL, {"LiberationSans-Regular.ttf"}},
        {"Arial Italic", 0, {"LiberationSans-Italic.ttf"}},
        {"Times New Roman", 0, {"LiberationSerif-Regular.ttf"}},
        {"Courier New", 0, {"LiberationMono-Regular.ttf"}},
        {"MS Sans Serif", 0, {"LiberationSans-Regular.ttf", "DejaVuSans.ttf"}},
        {"Helv", 0, {"LiberationSans-Regular.ttf", "DejaVuSans.ttf"}},
    };
    for (const auto& c : cases) {
        HFONT f = Font(-13, c.face, c.weight);
        ASSERT_NE(f, nullptr) << c.face;
        EXPECT_EQ(c.files.count(BaseName(FileOf(f))), 1u) << c.face << " gave " << FileOf(f);
        DeleteObject(f);
    }
    // Never an unrelated fallback: a face that is not there is no font.
    EXPECT_EQ(Font(-13, "Kelvora No Such Face"), nullptr);
    EXPECT_EQ(Font(-100000, "Arial"), nullptr);
    // The system font is a sans face too.
    std::string system = BaseName(FileOf(static_cast<HFONT>(GetStockObject(SYSTEM_FONT))));
    EXPECT_TRUE(system.rfind("LiberationSans", 0) == 0 || system.rfind("DejaVuSans", 0) == 0)
        << system;
}


// A face that is not there is told on stderr once per face name, whatever
// its letter case and whatever size is asked for; another name is told too.
TEST_F(TextTest, AMissingFaceIsToldOncePerName) {
    testing::internal::CaptureStderr();
    EXPECT_EQ(Font(-13, "Kelvora Missing Face"), nullptr);
    EXPECT_EQ(Font(-20, "Kelvora Missing Face"), nullptr);
    EXPECT_EQ(Font(-13, "KELVORA MISSING FACE"), nullptr);
    EXPECT_EQ(Font(-13, "Kelvora Other Missing Face"), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "gdi: no scalable face for \"Kelvora Missing Face\" nor a known stand-in; "
              "CreateFont gives 0\n"
              "gdi: no scalable face for \"Kelvora Other Missing Face\" nor a known stand-in; "
              "CreateFont gives 0\n");
}
TEST_F(TextTest, CellHeightsAndWidths) {
    Canvas c(4, 4);
    const struct {
        int height;
        int cell;
    } numerals[] = {{-25, 28}, {-50, 56}, {-75, 84}};
    for (const auto& n : numerals) {
        HFONT f = Font(n.height, "Arial Bold");
        HGDIOBJ old = SelectObject(c.dc, f);
        DWORD e = GetTextExtent(c.dc, "47", 2);
        EXPECT_EQ(HIWORD(e), n.cell) << n.height;
        // Digits share one advance in this face: "47" is twice "0".
        EXPECT_EQ(LOWORD(e), 2 * LOWORD(GetTextExtent(c.dc, "0", 1))) << n.height;
        EXPECT_GT(LOWORD(e), n.cell / 3) << n.height;
        EXPECT_EQ(LOWORD(GetTextExtent(c.dc, "", 0)), 0);
        EXPECT_EQ(HIWORD(GetTextExtent(c.dc, "", 0)), n.cell);
        SelectObject(c.dc, old);
        DeleteObject(f);
    }
    // A positive height is the cell: the largest em whose cell fits.
    for (int cell : {16, 28, 29, 57}) {
        HFONT f = Font(cell, "Arial Bold");
        HGDIOBJ old = SelectObject(c.dc, f);
        int got = HIWORD(GetTextExtent(c.dc, "x", 1));
        EXPECT_LE(got, cell);
        EXPECT_GE(got, cell - 2);
        SelectObject(c.dc, old);
        DeleteObject(f);
    }
    EXPECT_EQ(GetTextExtent(c.dc, nullptr, 3), 0u);
    EXPECT_EQ(GetTextExtent(c.dc, "x", -1), 0u);
}

TEST_F(TextTest, GlyphsAreOneBitAndTransparentModeTouchesOnlyInk) {
    HFONT f = Font(-25, "Arial Bold");
    std::string ink = Ink("47", f);
    EXPECT_EQ(ink.find('?'), std::string::npos) << ink;  // no grey, no blend
    EXPECT_GT(std::count(ink.begin(), ink.end(), '#'), 60) << ink;
    // Drawn twice at the same place: the same pixels.
    EXPECT_EQ(Ink("47", f), ink);
    DeleteObject(f);
}

TEST_F(TextTest, OpaqueModeFillsTheCellFirst) {
    HFONT f = Font(-25, "Arial Bold");
    Canvas c(60, 40);
    c.Fill(kGreen);
    HGDIOBJ old = SelectObject(c.dc, f);
    SetBkColor(c.dc, kBlue);
    SetTextColor(c.dc, kRed);
    ASSERT_EQ(GetBkMode(c.dc), OPAQUE);
    DWORD e = GetTextExtent(c.dc, "47", 2);
    ASSERT_TRUE(TextOut(c.dc, 3, 4, "47", 2));
    int inkInside = 0;
    for (int y = 0; y < c.height; ++y)
        for (int x = 0; x < c.width; ++x) {
            bool cell = x >= 3 && x < 3 + LOWORD(e) && y >= 4 && y < 4 + HIWORD(e);
            COLORREF v = c.At(x, y);
            if (!cell) {
                EXPECT_TRUE(v == kGreen || v == kRed) << x << "," << y;
                continue;
            }
            EXPECT_TRUE(v == kBlue || v == kRed) << x << "," << y;
            inkInside += v == kRed;
        }
    EXPECT_GT(inkInside, 60);
    SelectObject(c.dc, old);

    // The same ink as in transparent mode.
    std::string transparent = Ink("47", f, 60, 40);
    Canvas o(60, 40);
    old = SelectObject(o.dc, f);
    SetBkColor(o.dc, kBlue);
    SetTextColor(o.dc, kRed);
    TextOut(o.dc, 2, 2, "47", 2);
    SelectObject(o.dc, old);
    std::string opaque = o.Picture({{kRed, '#'}, {kBlue, '.'}, {kBlack, '.'}});
    EXPECT_EQ(opaque, transparent);
    DeleteObject(f);
}

TEST_F(TextTest, BaselineSitsAtTheAscentBelowTheTop) {
    // An underscore-free capital sits on the baseline: its lowest ink row is
    // the one just above y + ascent.  The ascent of Arial Bold at em 25 is
    // 23 (1854 / 2048 of the em, rounded).
    HFONT f = Font(-25, "Arial Bold");
    std::string ink = Ink("H", f);
    int lowest = -1;
    for (int y = 0; y < 40; ++y)
        if (ink.substr(size_t(y) * 41, 40).find('#') != std::string::npos) lowest = y;
    EXPECT_EQ(lowest, 2 + 23 - 1) << ink;
    DeleteObject(f);
}

TEST_F(TextTest, UnderlineAndStrikeOutRunTheWidthOfTheText) {
    Canvas c(4, 4);
    HFONT plain = Font(-25, "Arial");
    HGDIOBJ old = SelectObject(c.dc, plain);
    int width = LOWORD(GetTextExtent(c.dc, "ii", 2));
    SelectObject(c.dc, old);
    // Rows fully inked from x = 2 across the text's width: none for plain
    // text; one below the baseline (y = 2 + 23) when underlined; one above
    // it when struck out.
    auto fullRows = [&](HFONT f) {
        std::string ink = Ink("ii", f);
        std::vector<int> rows;
        for (int y = 0; y < 40; ++y)
            if (ink.substr(size_t(y) * 41 + 2, size_t(width)) == std::string(size_t(width), '#'))
                rows.push_back(y);
        return rows;
    };
    HFONT under = CreateFont(-25, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, "Arial");
    HFONT struck = CreateFont(-25, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, "Arial");
    EXPECT_TRUE(fullRows(plain).empty());
    std::vector<int> u = fullRows(under), s = fullRows(struck);
    ASSERT_FALSE(u.empty());
    ASSERT_FALSE(s.empty());
    EXPECT_GE(u.front(), 25);
    EXPECT_LT(u.back(), 2 + 28);
    EXPECT_LT(s.back(), 25);
    EXPECT_GT(s.front(), 2 + 5);
    DeleteObject(plain);
    DeleteObject(under);
    DeleteObject(struck);
}

TEST_F(TextTest, Windows1252BytesFindTheirGlyphs) {
    HFONT f = Font(-20, "Arial");
    std::string notdef = Ink("\x81", f);  // unassigned in 1252
    const struct {
        const char* text;
        const char* what;
    } cases[] = {{"\xA3", "pound"}, {"\x80", "euro"},   {"\x85", "ellipsis"},
                 {"\x93", "quote"}, {"\x97", "em dash"}, {"\xE9", "e acute"}};
    std::set<std::string> seen;
    for (const auto& c : cases) {
        std::string ink = Ink(c.text, f);
        EXPECT_NE(ink.find('#'), std::string::npos) << c.what;
        EXPECT_NE(ink, notdef) << c.what;
        EXPECT_TRUE(seen.insert(ink).second) << c.what << " looks like another glyph";
    }
    EXPECT_NE(Ink("\xA3", f), Ink("#", f));
    EXPECT_NE(Ink("\xE9", f), Ink("e", f));
    DeleteObject(f);
}

TEST_F(TextTest, TextIntoMonochromeUsesTheLuminanceRule) {
    HFONT f = Font(-20, "Arial Bold");
    Canvas c(30, 30, true);
    HGDIOBJ old = SelectObject(c.dc, f);
    SetTextColor(c.dc, RGB(255, 255, 0));  // bright: 1
    SetBkColor(c.dc, RGB(0, 0, 255));      // dark: 0
    c.Fill(kWhite);
    TextOut(c.dc, 1, 1, "8", 1);
    DWORD e = GetTextExtent(c.dc, "8", 1);
    int zeros = 0, ones = 0;
    for (int y = 1; y < 1 + HIWORD(e); ++y)
        for (int x = 1; x < 1 + LOWORD(e); ++x) (c.At(x, y) == kWhite ? ones : zeros)++;
    EXPECT_GT(ones, 20);
    EXPECT_GT(zeros, ones);
    SelectObject(c.dc, old);
    DeleteObject(f);
}

TEST_F(TextTest, TextIsClippedToTheTarget) {
    HFONT f = Font(-25, "Arial Bold");
    Canvas c(10, 10);
    c.Fill(kBlue);
    HGDIOBJ old = SelectObject(c.dc, f);
    EXPECT_TRUE(TextOut(c.dc, -5, -8, "47", 2));
    EXPECT_TRUE(TextOut(c.dc, 200, 200, "47", 2));
    EXPECT_FALSE(TextOut(c.dc, 0, 0, "47", -1));
    SelectObject(c.dc, old);
    DeleteObject(f);
}

TEST_F(TextTest, TheSameFontRequestSharesItsCaches) {
    HFONT a = Font(-25, "Arial Bold");
    std::string first = Ink("12", a);
    DeleteObject(a);
    for (int i = 0; i < 100; ++i) {
        HFONT f = Font(-25, "Arial Bold");
        ASSERT_NE(f, nullptr);
        DeleteObject(f);
    }
    HFONT b = Font(-25, "Arial", FW_BOLD);
    EXPECT_EQ(Ink("12", b), first);
    DeleteObject(b);
}

TEST_F(TextTest, FontsStartedAheadServeTheFirstRequestAndStartOnce) {
    // The window layer starts fonts while the display opens; the first
    // request waits for that start and finds the same faces as without it.
    gdi::StartFonts();
    gdi::StartFonts();
    HFONT f = Font(-25, "Arial Bold");
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(BaseName(FileOf(f)), "LiberationSans-Bold.ttf");
    DeleteObject(f);
    gdi::StartFonts();  // after the first request: nothing more happens
    std::string system = BaseName(FileOf(static_cast<HFONT>(GetStockObject(SYSTEM_FONT))));
    EXPECT_FALSE(system.empty());
}

TEST_F(TextTest, AProgramEndingBeforeItsFirstFontEndsCleanly) {
    // Fonts are still starting when the program ends (a display that did
    // not open, say): the end waits for them instead of tearing down what
    // the starting thread uses.  The end comes at steps through the start.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (int us = 0; us <= 8000; us += 500) {
        SCOPED_TRACE(std::to_string(us) + " us after the start");
        EXPECT_EXIT(
            {
                gdi::StartFonts();
                usleep(useconds_t(us));
                std::exit(7);
            },
            ::testing::ExitedWithCode(7), "");
    }
}
