// Fonts and text: CreateFont through fontconfig, glyphs from FreeType
// rendered 1-bit (no anti-aliasing: the sprite raster operations and the
// black-on-black flash need exact colours), GetTextExtent and TextOut.
// Font objects themselves live in objects.cpp's tables.
//
// Three caches make a font created, selected and deleted every tick cost
// next to nothing: requests (face name, height, style) map to a sized font;
// faces are opened once per file and index; each sized font renders a
// glyph once per character.  Nothing is evicted: the application asks for a
// handful of fonts, and ResetForTests drops only the objects, not the caches.
//
// fontconfig's start (reading its configuration and the cache of the
// installed fonts: 5 to 10 ms) runs on a thread of its own from
// gdi::StartFonts on, together with the look-up of the faces asked for
// first, so that it overlaps the display's opening and the first window's
// creation; the first font request waits for that thread to end.  Until
// then the face caches are that thread's alone, afterwards the caller's:
// the join hands them over, and no lock is needed.
//
// Cell metrics follow the original platform: ascent and descent are the
// face's Windows ascent and descent (OS/2 table; the horizontal header when
// there is none) scaled to the em and each rounded; the cell is their sum.
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H

#include <pthread.h>

#include <array>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string>
#include <system_error>
#include <thread>
#include <unordered_map>

#include "platform/common/cp1252.h"
#include "platform/common/report_once.h"
#include "platform/gdi/gdi_state.h"

using namespace gdi;
using namespace gdi::detail;
using platform::FromHandle;
using platform::ToHandle;

namespace gdi::detail {

namespace {

// Ems beyond this are refused: a glyph cache of such sizes would only eat
// memory, and nothing on a screen needs them.
constexpr int kMaxEm = 2048;
constexpr int kDefaultEm = 12;

struct Face {
    FT_Face ft = nullptr;
    std::string file;
    int upm = 2048;
    int winAscent = 0, winDescent = 0;  // font units, both positive
    int underlinePosition = 0, underlineThickness = 0;  // font units, position < 0 below
    int strikePosition = 0, strikeSize = 0;
    int currentEm = 0;  // the size FreeType is set to
};

// One glyph as runs of set pixels, relative to the pen position on the
// baseline (y grows downwards).
struct Glyph {
    struct Run {
        int y, x0, x1;
    };
    std::vector<Run> runs;
    Box ink;  // bounding box of the runs
    int advance = 0;
};

}  // namespace

struct SizedFont {
    Face* face = nullptr;
    int em = 0;
    int ascent = 0, descent = 0;
    bool emboldened = false, slanted = false;  // synthesised styles
    bool underline = false, strikeOut = false;
    std::array<std::unique_ptr<Glyph>, 256> glyphs;  // by Windows-1252 byte
};

namespace {

int Scale(int units, int em, int upm) {
    // Rounded to the nearest pixel, halves away from zero.
    int64_t v = int64_t(units) * em;
    int64_t r = (std::llabs(v) * 2 + upm) / (2 * int64_t(upm));
    return int(v < 0 ? -r : r);
}

std::string Lower(const char* s) {
    std::string out(s ? s : "");
    for (char& c : out) c = char(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

bool EndsWith(const std::string& s, const char* suffix) {
    size_t n = std::strlen(suffix);
    return s.size() > n && s.compare(s.size() - n, n, suffix) == 0;
}

// The families a requested family may be drawn with: itself, then its
// metric twins or the faces standing in for it, in order of preference.
std::vector<std::string> Candidates(const std::string& family) {
    // Plain constants: the start thread may read the table while the
    // program ends, and nothing here may be destroyed under it.
    static constexpr struct {
        const char* name;
        const char* twins[2];
    } table[] = {
        {"arial", {"liberation sans", "arimo"}},
        {"helvetica", {"liberation sans", "arimo"}},
        {"times new roman", {"liberation serif", "tinos"}},
        {"times", {"liberation serif", "tinos"}},
        {"tms rmn", {"liberation serif", "tinos"}},
        {"courier new", {"liberation mono", "cousine"}},
        {"courier", {"liberation mono", "cousine"}},
        {"ms sans serif", {"liberation sans", "dejavu sans"}},
        {"helv", {"liberation sans", "dejavu sans"}},
        {"system", {"liberation sans", "dejavu sans"}},
    };
    std::vector<std::string> out;
    const std::string& name = family.empty() ? std::string("system") : family;
    if (name != "system") out.push_back(name);
    for (const auto& entry : table)
        if (name == entry.name) out.insert(out.end(), std::begin(entry.twins), std::end(entry.twins));
    return out;
}

FT_Library Library() {
    static FT_Library library = [] {
        FT_Library l = nullptr;
        if (FT_Init_FreeType(&l) != 0) {
            std::fprintf(stderr, "gdi: FreeType could not be initialised; no text\n");
            l = nullptr;
        }
        return l;
    }();
    return library;
}

// The caches that the start thread fills are never destroyed: a program
// that ends before its first font must not free them under that thread.
Face* OpenFace(const std::string& file, int index) {
    static auto& faces = *new std::unordered_map<std::string, std::unique_ptr<Face>>;
    std::string key = file + "#" + std::to_string(index);
    auto it = faces.find(key);
    if (it != faces.end()) return it->second.get();
    FT_Library lib = Library();
    FT_Face ft = nullptr;
    if (!lib || FT_New_Face(lib, file.c_str(), index, &ft) != 0) return nullptr;
    if (!FT_IS_SCALABLE(ft) || ft->units_per_EM == 0) {
        FT_Done_Face(ft);
        return nullptr;
    }
    auto face = std::make_unique<Face>();
    face->ft = ft;
    face->file = file;
    face->upm = ft->units_per_EM;
    auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(ft, FT_SFNT_OS2));
    if (os2 && os2->version != 0xFFFF && os2->usWinAscent + os2->usWinDescent > 0) {
        face->winAscent = os2->usWinAscent;
        face->winDescent = os2->usWinDescent;
        face->strikePosition = os2->yStrikeoutPosition;
        face->strikeSize = os2->yStrikeoutSize;
    } else {
        face->winAscent = ft->ascender;
        face->winDescent = -ft->descender;
    }
    if (face->strikeSize <= 0) {
        face->strikeSize = std::max<int>(1, ft->underline_thickness);
        face->strikePosition = face->winAscent / 3;
    }
    face->underlinePosition = ft->underline_position;
    face->underlineThickness = std::max<int>(1, ft->underline_thickness);
    Face* raw = face.get();
    faces.emplace(key, std::move(face));
    return raw;
}

bool HasFamily(FcPattern* p, const std::string& family) {
    FcChar8* value = nullptr;
    for (int i = 0; FcPatternGetString(p, FC_FAMILY, i, &value) == FcResultMatch; ++i)
        if (Lower(reinterpret_cast<const char*>(value)) == family) return true;
    return false;
}

struct Resolved {
    Face* face = nullptr;
    bool emboldened = false, slanted = false;
};

// Set by fontconfig's start, before the caches are handed over.
bool fontconfigReady = false;

// Finds a scalable face of the family or one of its stand-ins.  A match
// whose family is none of them is refused: fontconfig's last resort (a
// bitmap face, an unrelated family) would silently change the picture.
Resolved Lookup(const std::string& family, bool bold, bool italic) {
    Resolved out;
    if (!fontconfigReady) return out;
    for (const std::string& candidate : Candidates(family)) {
        FcPattern* pattern = FcPatternCreate();
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(candidate.c_str()));
        FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
        FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
        FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
        FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
        FcDefaultSubstitute(pattern);
        FcResult result;
        FcPattern* match = FcFontMatch(nullptr, pattern, &result);
        FcPatternDestroy(pattern);
        if (!match) continue;
        FcBool scalable = FcFalse;
        FcChar8* file = nullptr;
        int index = 0, weight = FC_WEIGHT_REGULAR, slant = FC_SLANT_ROMAN;
        bool ok = HasFamily(match, candidate) &&
                  FcPatternGetBool(match, FC_SCALABLE, 0, &scalable) == FcResultMatch &&
                  scalable && FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch;
        if (ok) {
            FcPatternGetInteger(match, FC_INDEX, 0, &index);
            FcPatternGetInteger(match, FC_WEIGHT, 0, &weight);
            FcPatternGetInteger(match, FC_SLANT, 0, &slant);
            out.face = OpenFace(reinterpret_cast<const char*>(file), index);
            out.emboldened = bold && weight < FC_WEIGHT_DEMIBOLD;
            out.slanted = italic && slant == FC_SLANT_ROMAN;
        }
        FcPatternDestroy(match);
        if (out.face) return out;
    }
    return out;
}

// Lookup, once per family and style: a new size of a known face never
// asks fontconfig again.
Resolved Resolve(const std::string& family, bool bold, bool italic) {
    static auto& resolved = *new std::unordered_map<std::string, Resolved>;
    std::string key = family + (bold ? "|b" : "|") + (italic ? "i" : "");
    auto it = resolved.find(key);
    if (it != resolved.end()) return it->second;
    Resolved r = Lookup(family, bold, italic);
    resolved.emplace(key, r);
    return r;
}

// fontconfig's start and the faces asked for first: the stock font's
// (bold, of the "System" stand-ins), bold Arial (large figures) and the
// dialogs' faces.  On the start thread or, when none could be made, on the
// caller's.
void LoadFonts() {
    fontconfigReady = FcInit();
    if (!fontconfigReady) return;
    Resolve("system", true, false);
    Resolve("arial", true, false);
    Resolve("ms sans serif", false, false);
    Resolve("helv", false, false);
}

// The start thread.  Begin and Wait are called on the drawing thread only.
class FontStart {
public:
    static FontStart& Get() {
        static FontStart start;
        return start;
    }
    void Begin() {
        if (begun_) return;
        begun_ = true;
        // A process that forks while fonts still start waits for them
        // first: the child has no starting thread, and would otherwise
        // inherit fontconfig's locks held by it, never to be released.
        pthread_atfork([] { Get().Finish(); }, nullptr, nullptr);
        try {
            worker_ = std::thread(LoadFonts);
        } catch (const std::system_error&) {
            LoadFonts();  // no thread to be had: start here and now
        }
    }
    // True when fontconfig started.
    bool Wait() {
        Begin();
        Finish();
        return fontconfigReady;
    }
    void Finish() {
        if (worker_.joinable()) worker_.join();
    }
    // A program that ends before its first font waits for the thread
    // here.  fontconfig keeps defaults in caches only FcFini frees; freeing
    // them at exit keeps leak checkers quiet about memory never lost.
    ~FontStart() {
        if (worker_.joinable()) worker_.join();
        if (fontconfigReady) FcFini();
    }

private:
    FontStart() = default;
    std::thread worker_;
    bool begun_ = false;
};

int CellHeight(const Face& f, int em) {
    return Scale(f.winAscent, em, f.upm) + Scale(f.winDescent, em, f.upm);
}

SizedFont* Sized(const Resolved& r, int em, bool underline, bool strikeOut) {
    static std::unordered_map<std::string, std::unique_ptr<SizedFont>> sized;
    std::string key = r.face->file + "#" + std::to_string(em) + (r.emboldened ? "b" : "") +
                      (r.slanted ? "i" : "") + (underline ? "u" : "") + (strikeOut ? "s" : "");
    auto it = sized.find(key);
    if (it != sized.end()) return it->second.get();
    auto s = std::make_unique<SizedFont>();
    s->face = r.face;
    s->em = em;
    s->ascent = Scale(r.face->winAscent, em, r.face->upm);
    s->descent = Scale(r.face->winDescent, em, r.face->upm);
    s->emboldened = r.emboldened;
    s->slanted = r.slanted;
    s->underline = underline;
    s->strikeOut = strikeOut;
    SizedFont* raw = s.get();
    sized.emplace(key, std::move(s));
    return raw;
}

// The sized font for a request, cached by the request itself; nullptr when
// no acceptable face exists (logged once per face name).
SizedFont* Request(const char* faceName, int height, bool bold, bool italic, bool underline,
                   bool strikeOut) {
    FontStart::Get().Wait();
    static std::unordered_map<std::string, SizedFont*> requests;
    std::string name = Lower(faceName);
    std::string key = name;
    key += '|';
    key += std::to_string(height);
    key += bold ? "|b" : "|";
    key += italic ? "i" : "";
    key += underline ? "u" : "";
    key += strikeOut ? "s" : "";
    auto it = requests.find(key);
    if (it != requests.end()) return it->second;

    // A trailing style word in the face name asks for that style.
    std::string family = name;
    for (bool more = true; more;) {
        more = false;
        static const struct {
            const char* suffix;
            int style;  // 1 bold, 2 italic, 0 none
        } words[] = {{" bold", 1}, {" italic", 2}, {" oblique", 2}, {" regular", 0}};
        for (const auto& w : words)
            if (EndsWith(family, w.suffix)) {
                family.resize(family.size() - std::strlen(w.suffix));
                if (w.style == 1) bold = true;
                if (w.style == 2) italic = true;
                more = true;
            }
    }
    while (!family.empty() && family.back() == ' ') family.pop_back();

    SizedFont* result = nullptr;
    Resolved r = Resolve(family, bold, italic);
    if (r.face) {
        int em;
        if (height < 0) {
            em = -height;
        } else if (height == 0) {
            em = kDefaultEm;
        } else {
            // The largest em whose cell fits the height asked for.
            const Face& f = *r.face;
            em = int(int64_t(height) * f.upm / std::max(1, f.winAscent + f.winDescent)) + 1;
            while (em > 1 && CellHeight(f, em) > height) --em;
            em = std::max(em, 1);
        }
        result = Sized(r, em, underline, strikeOut);
    } else {
        std::string message = "gdi: no scalable face for \"" +
                              std::string(faceName ? faceName : "") +
                              "\" nor a known stand-in; CreateFont gives 0";
        platform::ReportOnce("gdi:face:" + name, message.c_str());
    }
    requests.emplace(key, result);
    return result;
}

const Glyph& GlyphOf(SizedFont& s, uint8_t byte) {
    std::unique_ptr<Glyph>& slot = s.glyphs[byte];
    if (slot) return *slot;
    slot = std::make_unique<Glyph>();
    Glyph& g = *slot;
    Face& f = *s.face;
    FT_Face ft = f.ft;
    if (f.currentEm != s.em) {
        if (FT_Set_Pixel_Sizes(ft, 0, FT_UInt(s.em)) != 0) return g;
        f.currentEm = s.em;
    }
    FT_UInt index = FT_Get_Char_Index(ft, platform::Cp1252ToUnicode(byte));
    if (FT_Load_Glyph(ft, index, FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_MONO) != 0)
        return g;
    if (s.emboldened) FT_GlyphSlot_Embolden(ft->glyph);
    if (s.slanted) FT_GlyphSlot_Oblique(ft->glyph);
    g.advance = int((ft->glyph->advance.x + 32) >> 6);
    if (FT_Render_Glyph(ft->glyph, FT_RENDER_MODE_MONO) != 0) return g;
    const FT_Bitmap& bm = ft->glyph->bitmap;
    int left = ft->glyph->bitmap_left, top = ft->glyph->bitmap_top;
    for (unsigned row = 0; row < bm.rows; ++row) {
        const uint8_t* bits = bm.buffer + int64_t(row) * bm.pitch;
        int y = int(row) - top;
        for (unsigned x = 0; x < bm.width;) {
            if (!((bits[x >> 3] >> (7 - (x & 7))) & 1)) {
                ++x;
                continue;
            }
            unsigned start = x;
            while (x < bm.width && ((bits[x >> 3] >> (7 - (x & 7))) & 1)) ++x;
            g.runs.push_back({y, left + int(start), left + int(x)});
            g.ink = Bound(g.ink, Box{left + int(start), y, left + int(x), y + 1});
        }
    }
    return g;
}

SizedFont* FontOfDC(const DC& dc) {
    Font* f = FindFont(dc.font);
    if (!f) return nullptr;
    if (!f->sized && f->stock) f->sized = StockSystemFont();
    return f->sized;
}

int TextWidth(SizedFont& s, const char* text, int count) {
    int width = 0;
    for (int i = 0; i < count; ++i) width += GlyphOf(s, uint8_t(text[i])).advance;
    return width;
}

}  // namespace

// The system font: the original's was a bold sans face with a cell of
// 16 pixels.
SizedFont* StockSystemFont() {
    static SizedFont* font = Request("System", 16, true, false, false, false);
    return font;
}

}  // namespace gdi::detail

namespace gdi {

void StartFonts() { FontStart::Get().Begin(); }

const char* FontFile(HFONT font) {
    Font* f = FindFont(FromHandle(font));
    if (!f) return nullptr;
    if (!f->sized && f->stock) f->sized = StockSystemFont();
    return f->sized ? f->sized->face->file.c_str() : nullptr;
}

}  // namespace gdi

HFONT CreateFont(int height, int width, int escapement, int orientation, int weight,
                 BYTE italic, BYTE underline, BYTE strikeOut, BYTE charSet,
                 BYTE outputPrecision, BYTE clipPrecision, BYTE quality,
                 BYTE pitchAndFamily, const char* faceName) {
    // The average width, angles, character set, precisions, quality and
    // pitch are not used: text is always horizontal, 1-bit, Windows-1252,
    // at the face's own proportions.
    (void)width, (void)escapement, (void)orientation, (void)charSet, (void)outputPrecision;
    (void)clipPrecision, (void)quality, (void)pitchAndFamily;
    if (height < -kMaxEm || height > kMaxEm * 2) return nullptr;
    SizedFont* s = Request(faceName, height, weight >= 600, italic != 0, underline != 0,
                           strikeOut != 0);
    if (!s) return nullptr;
    auto f = std::make_unique<Font>();
    f->sized = s;
    return ToHandle<HFONT>(Objects().fonts.Add(std::move(f)));
}

DWORD GetTextExtent(HDC handle, const char* text, int count) {
    DC* dc = FindDC(handle);
    if (!dc || count < 0 || (count > 0 && !text)) return 0;
    SizedFont* s = FontOfDC(*dc);
    if (!s) return 0;
    return DWORD(MAKELONG(TextWidth(*s, text, count), s->ascent + s->descent));
}

BOOL GetTextMetrics(HDC handle, TEXTMETRIC* metrics) {
    DC* dc = FindDC(handle);
    if (!dc || !metrics) return FALSE;
    SizedFont* s = FontOfDC(*dc);
    if (!s) return FALSE;
    const Face& f = *s->face;
    TEXTMETRIC m = {};
    m.tmAscent = s->ascent;
    m.tmDescent = s->descent;
    m.tmHeight = s->ascent + s->descent;
    // The cell's room above the em is its internal leading; the face's
    // own line gap is not added between lines, as on the original system.
    m.tmInternalLeading = std::max(0, m.tmHeight - s->em);
    m.tmExternalLeading = 0;
    m.tmAveCharWidth = GlyphOf(*s, uint8_t('x')).advance;
    m.tmMaxCharWidth = std::max(m.tmAveCharWidth, Scale(int(f.ft->max_advance_width), s->em, f.upm));
    m.tmWeight = (s->emboldened || (f.ft->style_flags & FT_STYLE_FLAG_BOLD)) ? FW_BOLD : FW_NORMAL;
    *metrics = m;
    return TRUE;
}

BOOL TextOut(HDC handle, int x, int y, const char* text, int count) {
    return gdi::TextOutClipped(handle, x, y, text, count, nullptr);
}

BOOL gdi::TextOutClipped(HDC handle, int x, int y, const char* text, int count,
                         const RECT* limit) {
    DC* dc = FindDC(handle);
    Target target;
    if (!dc || count < 0 || (count > 0 && !text) || !ResolveTarget(*dc, &target)) return FALSE;
    SizedFont* s = FontOfDC(*dc);
    if (!s) return FALSE;
    Bitmap& b = *target.bitmap;
    Box clip = target.clip;
    if (limit)
        clip = Intersect(clip, Box{limit->left + target.originX, limit->top + target.originY,
                                   limit->right + target.originX, limit->bottom + target.originY});
    int x0 = x + target.originX, y0 = y + target.originY;
    int baseline = y0 + s->ascent;
    int width = TextWidth(*s, text, count);
    Box cell{x0, y0, x0 + width, y0 + s->ascent + s->descent};
    Box written;

    if (dc->bkMode == OPAQUE) {
        Box area = Intersect(cell, clip);
        uint32_t bk = DeviceValue(b, dc->bkColour);
        for (int row = area.top; row < area.bottom; ++row)
            FillSpan(b, area.left, area.right, row, bk);
        written = area;
    }
    uint32_t ink = DeviceValue(b, dc->textColour);
    int pen = x0;
    for (int i = 0; i < count; ++i) {
        const Glyph& g = GlyphOf(*s, uint8_t(text[i]));
        for (const Glyph::Run& r : g.runs)
            FillSpanClipped(b, clip, pen + r.x0, pen + r.x1, baseline + r.y, ink);
        if (!g.ink.Empty())
            written = Bound(written, Intersect(Box{pen + g.ink.left, baseline + g.ink.top,
                                                   pen + g.ink.right, baseline + g.ink.bottom},
                                               clip));
        pen += g.advance;
    }
    auto line = [&](int top, int thickness) {
        Box area = Intersect(Box{x0, top, x0 + width, top + thickness}, clip);
        for (int row = area.top; row < area.bottom; ++row)
            FillSpan(b, area.left, area.right, row, ink);
        written = Bound(written, area);
    };
    const Face& f = *s->face;
    if (s->underline) {
        int thickness = std::max(1, Scale(f.underlineThickness, s->em, f.upm));
        int below = std::max(1, Scale(-f.underlinePosition, s->em, f.upm));
        line(std::min(baseline + below, cell.bottom - thickness), thickness);
    }
    if (s->strikeOut) {
        int thickness = std::max(1, Scale(f.strikeSize, s->em, f.upm));
        line(baseline - Scale(f.strikePosition, s->em, f.upm), thickness);
    }
    MarkDirty(b, written);
    return TRUE;
}
