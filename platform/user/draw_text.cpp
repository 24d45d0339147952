// Text laid out in a rectangle (DrawText): mnemonic prefixes, line breaks,
// word wrapping, alignment and measuring, in the font selected into the
// device context.  The glyphs themselves are the raster engine's; this file
// only decides where each piece of a text goes.
//
// Widths add up glyph by glyph (the raster engine does not kern), so each
// character is measured once and every line's width is a sum.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/gdi/gdi_seam.h"
#include "platform/user/controls/controls.h"

namespace {

// One character as shown, after the prefixes are resolved.
struct Shown {
    char ch;
    bool underlined;
    int advance;
};

struct Line {
    size_t begin, end;  // [begin, end) of the shown characters
    int width;
};

// The characters shown: "&x" underlines x, "&&" is one '&', a lone '&' at
// the end shows nothing; without prefixes every byte shows as it is.
// Carriage returns are dropped ('\n' alone breaks a line), and so are line
// breaks of a single-line text.
std::vector<Shown> Resolve(const char* text, int count, UINT format) {
    std::vector<Shown> out;
    out.reserve(size_t(count));
    bool prefixes = !(format & DT_NOPREFIX);
    bool single = (format & DT_SINGLELINE) != 0;
    for (int i = 0; i < count; ++i) {
        char c = text[i];
        if (c == '\r' || (single && c == '\n')) continue;
        bool underlined = false;
        if (prefixes && c == '&') {
            if (i + 1 >= count) break;
            c = text[++i];
            underlined = c != '&';
            if (c == '\r' || (single && c == '\n')) continue;
            if (c == '\n') underlined = false;
        }
        out.push_back({c, underlined, 0});
    }
    return out;
}

int Sum(const std::vector<Shown>& s, size_t begin, size_t end) {
    int w = 0;
    for (size_t i = begin; i < end; ++i) w += s[i].advance;
    return w;
}

// Trailing blanks take no room at the end of a wrapped line.
size_t TrimEnd(const std::vector<Shown>& s, size_t begin, size_t end) {
    while (end > begin && s[end - 1].ch == ' ') --end;
    return end;
}

// Breaks one paragraph [begin, end) into lines no wider than width where
// blanks allow; a word longer than the width stands alone on its line
// (and is clipped), as a word is never split.
void Wrap(const std::vector<Shown>& s, size_t begin, size_t end, int width,
          std::vector<Line>* lines) {
    size_t start = begin;
    while (true) {
        int used = 0;
        size_t lastBlank = SIZE_MAX;
        size_t i = start;
        for (; i < end; ++i) {
            if (s[i].ch == ' ') lastBlank = i;
            if (used + s[i].advance > width && s[i].ch != ' ') break;
            used += s[i].advance;
        }
        if (i >= end) {
            size_t e = TrimEnd(s, start, end);
            lines->push_back({start, e, Sum(s, start, e)});
            return;
        }
        size_t lineEnd, next;
        if (lastBlank != SIZE_MAX && lastBlank >= start && lastBlank > start) {
            lineEnd = lastBlank;
            next = lastBlank + 1;
        } else {
            // No blank before the edge: the word runs on to the next blank.
            size_t j = i;
            while (j < end && s[j].ch != ' ') ++j;
            lineEnd = j;
            next = j < end ? j + 1 : end;
        }
        size_t e = TrimEnd(s, start, lineEnd);
        lines->push_back({start, e, Sum(s, start, e)});
        while (next < end && s[next].ch == ' ') ++next;
        if (next >= end) return;
        start = next;
    }
}

}  // namespace

int DrawText(HDC dc, const char* text, int count, RECT* rect, UINT format) {
    if (!dc || !rect) return 0;
    if (!text) text = "";
    if (count < 0) count = int(std::strlen(text));
    TEXTMETRIC tm;
    if (!GetTextMetrics(dc, &tm)) return 0;
    const int lineHeight = tm.tmHeight + tm.tmExternalLeading;

    std::vector<Shown> shown = Resolve(text, count, format);
    std::string visible;
    visible.reserve(shown.size());
    for (Shown& c : shown) {
        if (c.ch == '\n') continue;
        if (c.ch == '\t' && (format & DT_EXPANDTABS)) {
            c.advance = 8 * tm.tmAveCharWidth;
        } else {
            c.advance = LOWORD(GetTextExtent(dc, &c.ch, 1));
        }
    }

    // Paragraphs at line breaks, each wrapped when asked.
    const bool single = (format & DT_SINGLELINE) != 0;
    const bool wrap = !single && (format & DT_WORDBREAK);
    const int width = std::max(0, rect->right - rect->left);
    std::vector<Line> lines;
    size_t start = 0;
    for (size_t i = 0; i <= shown.size(); ++i) {
        if (i < shown.size() && shown[i].ch != '\n') continue;
        if (wrap && i > start) {
            Wrap(shown, start, i, width, &lines);
        } else {
            lines.push_back({start, i, Sum(shown, start, i)});
        }
        start = i + 1;
    }

    int widest = 0;
    for (const Line& l : lines) widest = std::max(widest, l.width);
    const int height = int(lines.size()) * lineHeight;
    if (format & DT_CALCRECT) {
        rect->right = int16_t(std::clamp(rect->left + widest, -32768, 32767));
        rect->bottom = int16_t(std::clamp(rect->top + height, -32768, 32767));
        return height;
    }

    int y = rect->top;
    if (single && (format & DT_VCENTER)) {
        y = rect->top + (rect->bottom - rect->top - lineHeight) / 2;
    } else if (single && (format & DT_BOTTOM)) {
        y = rect->bottom - lineHeight;
    }
    const RECT* clip = (format & DT_NOCLIP) ? nullptr : rect;
    const COLORREF ink = GetTextColor(dc);
    std::string piece;
    for (const Line& l : lines) {
        int x = rect->left;
        if (format & DT_CENTER) {
            x = rect->left + (width - l.width) / 2;
        } else if (format & DT_RIGHT) {
            x = rect->right - l.width;
        }
        piece.clear();
        for (size_t i = l.begin; i < l.end; ++i) piece += shown[i].ch == '\t' ? ' ' : shown[i].ch;
        if (!piece.empty()) {
            // A tab is shown as the room it takes, drawn as blanks.
            int pen = x;
            size_t runStart = 0;
            for (size_t i = 0; i <= piece.size(); ++i) {
                bool tab = i < piece.size() && shown[l.begin + i].ch == '\t';
                if (i == piece.size() || tab) {
                    if (i > runStart)
                        gdi::TextOutClipped(dc, pen, y, piece.data() + runStart,
                                            int(i - runStart), clip);
                    pen += Sum(shown, l.begin + runStart, l.begin + i);
                    if (tab) pen += shown[l.begin + i].advance;
                    runStart = i + 1;
                }
            }
        }
        // The mnemonic's underline sits just below the baseline.
        int pen = x;
        for (size_t i = l.begin; i < l.end; ++i) {
            if (shown[i].underlined) {
                int row = y + std::min(tm.tmAscent + 1, tm.tmHeight - 1);
                user::detail::FillSolid(dc, pen, row, pen + shown[i].advance, row + 1, ink, clip);
            }
            pen += shown[i].advance;
        }
        y += lineHeight;
    }
    return height;
}

namespace user::detail {

int DrawGrayText(HDC dc, const char* text, int count, RECT* rect, UINT format) {
    COLORREF old = SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
    int h = DrawText(dc, text, count, rect, format);
    SetTextColor(dc, old);
    return h;
}

}  // namespace user::detail
