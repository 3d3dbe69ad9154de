// gdi.cpp - the raster GDI on window surfaces: device contexts, stock and created objects,
// colours and modes, rectangles, lines, polygon regions, clipping, pixels and text.
// Offers the GDI part of win16.h, the DC hooks of winrecords.h and win::GetGdiStats.
//
// Pixel rules: a rectangle covers left <= x < right and top <= y < bottom; a line leaves
// out its last point; everything is clipped to the DC's clip region, which starts as the
// window's client area (or the update region in a paint).
#include "font.h"
#include "winhost.h"
#include "wininternal.h"
#include "winrecords.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace win::detail {
namespace {

enum class Kind { Brush, Pen, Font, Region };

// What text drawing reads of a character of a face: where its bitmap lies from the pen at
// the cell's top, the rows of it that hold ink (none when equal), its advance, and where
// its masks begin (row r of the bitmap, columns 64c..: masks[firstMask + r * perRow + c]).
struct GlyphInk {
    int left = 0, top = 0, width = 0;
    int inkTop = 0, inkBottom = 0;
    int advance = 0;
    int perRow = 0;
    uint32_t firstMask = 0;
};

// What text drawing reads of a face at every character, made once a face: its glyphs, and
// their ink as bit masks, 64 columns to a mask, so that a row of a glyph costs its ink pixels
// rather than every bit of its bitmap.
struct FaceInk {
    font::Face* face = nullptr;
    const font::Metrics* metrics = nullptr; // the face's, which stay as they are
    std::array<GlyphInk, 256> glyphs{};
    std::vector<uint64_t> masks; // bit b of a mask: column 64c + b is ink
    // How far the cells, the opaque background, the underline and the strike-out of a line of
    // this face reach beyond the box from its pen's start to its end, one cell high (left
    // and top at most 0).
    Box reach;
    // How far the glyphs' ink reaches beyond that box, the same way.
    Box inkReach;
};

FaceInk& InkOf(font::Face& face) {
    static std::deque<FaceInk> inks; // faces live for the process, and so do these
    for (FaceInk& ink : inks) {
        if (ink.face == &face)
            return ink;
    }
    FaceInk& ink = inks.emplace_back();
    ink.face = &face;
    ink.metrics = &face.metrics();
    const font::Metrics& m = face.metrics();
    // The cells, and the rows of the underline and the strike-out wherever the face has them.
    ink.reach = Box{0, std::min({0, m.underlineRow, m.strikeOutRow}), m.overhang,
                    std::max({m.height, m.underlineRow + 1, m.strikeOutRow + 1})};
    bool backwards = false; // a glyph whose advance moves the pen left
    for (int ch = 0; ch < 256; ++ch) {
        const font::Glyph& g = face.glyph(static_cast<uint8_t>(ch));
        GlyphInk& gi = ink.glyphs[ch];
        gi.left = g.left;
        gi.top = g.top;
        gi.width = g.width;
        gi.advance = g.advance;
        gi.perRow = (g.width + 63) / 64;
        gi.firstMask = static_cast<uint32_t>(ink.masks.size());
        backwards = backwards || g.advance < 0;
        ink.reach = Box{std::min(ink.reach.left, g.left), std::min(ink.reach.top, g.top),
                        std::max(ink.reach.right, g.left + g.width - g.advance),
                        std::max(ink.reach.bottom, g.top + g.height)};
        for (int row = 0; row < g.height; ++row) {
            const uint8_t* bits = g.bits.data() + static_cast<size_t>(row) * g.width;
            bool inked = false;
            for (int c = 0; c < gi.perRow; ++c) {
                uint64_t mask = 0;
                for (int b = 0; b < 64 && 64 * c + b < g.width; ++b)
                    mask |= static_cast<uint64_t>(bits[64 * c + b] != 0) << b;
                ink.masks.push_back(mask);
                inked = inked || mask != 0;
            }
            if (inked && gi.inkTop == gi.inkBottom)
                gi.inkTop = row;
            if (inked)
                gi.inkBottom = row + 1;
        }
        if (gi.inkTop < gi.inkBottom)
            ink.inkReach = Box{std::min(ink.inkReach.left, g.left),
                               std::min(ink.inkReach.top, g.top + gi.inkTop),
                               std::max(ink.inkReach.right, g.left + g.width - g.advance),
                               std::max(ink.inkReach.bottom, g.top + gi.inkBottom)};
    }
    if (backwards)
        ink.reach = ink.inkReach = Box{-(1 << 28), -(1 << 28), 1 << 28, 1 << 28};
    return ink;
}

struct GdiObject {
    Kind kind = Kind::Brush;
    bool stock = false;
    bool hollow = false; // NULL_BRUSH, PS_NULL
    COLORREF color = 0;
    int width = 1;
    bool systemFont = false;
    LOGFONT logFont{};
    FaceInk* ink = nullptr; // of the face, realised on first use
    Region region;
    HGDIOBJ handle = 0; // of a created object while it lives (a reset frees it)
    // Whether a DC ever had it selected: an object that none had is selected in none, and is
    // deleted without a search of the DCs.
    bool everSelected = false;
};

// A font handle as text drawing reads it: the ink of its face and the lines the logical
// font asks for. What is not a font draws in the system font.
struct TextFont {
    const FaceInk* ink = nullptr;
    bool underline = false;
    bool strikeOut = false;
};

struct Dc {
    HWND hwnd = 0;
    int originX = 0, originY = 0;
    Region clip; // surface coordinates
    // The clip's bounds (and as GetClipBox gives them, in logical coordinates) and kind,
    // worked out when it changes: every drawing call and GetClipBox read them.
    Box clipBounds;
    RECT clipBox{};
    int clipKind = NULLREGION;
    HBRUSH brush = 0;
    HPEN pen = 0;
    HFONT font = 0;
    // The selected font as text drawing reads it, once it was read (no ink before): a font
    // selected in a DC cannot be deleted, so it stays as read until another is selected.
    TextFont text;
    COLORREF textColor = RGB(0, 0, 0);
    COLORREF bkColor = RGB(255, 255, 255);
    int bkMode = OPAQUE;
    int curX = 0, curY = 0;
};

struct GdiState {
    RecordPool<GdiObject> objects; // created ones; the stock objects are kept apart
    RecordPool<Dc> dcs;
    std::vector<HDC> liveDcs; // the few DCs in use, for the searches over them
    win::GdiStats stats;
};

// The state, made at its first use. Inline, so that the DC calls of a paint cost the test of
// a pointer alone, and the making apart, so that it costs them no registers.
GdiState* g_gdi = nullptr;

[[gnu::noinline, gnu::cold]] GdiState& MakeGdi() {
    static GdiState state;
    g_gdi = &state;
    return state;
}

[[gnu::always_inline]] inline GdiState& Gdi() {
    return g_gdi != nullptr ? *g_gdi : MakeGdi();
}

// Stock objects outlive resets: their handles stay valid for the process.
struct StockState {
    std::array<HGDIOBJ, SYSTEM_FONT + 1> handles{}; // by stock index
    std::deque<GdiObject> objects;
};

StockState& Stock() {
    static StockState state;
    return state;
}

// The record of a live handle of the kind, null otherwise. Every window, DC and object
// handle is made with its record, so a null record means a handle of another kind, and a
// look-up asks the slot's kind alone.
template <typename Record> Record* LiveRecord(HANDLE h, HandleKind kind) {
    Record* record = HandleRecord<Record>(h, kind);
    if (g_handles.slots[h].kind == kind && record == nullptr)
        __builtin_unreachable();
    return record;
}

GdiObject* FindObject(HGDIOBJ h) {
    return LiveRecord<GdiObject>(h, HandleKind::Object);
}

Dc* FindDc(HDC hdc) {
    return LiveRecord<Dc>(hdc, HandleKind::Dc);
}

bool IsCreatedObject(HGDIOBJ h) {
    const GdiObject* obj = FindObject(h);
    return obj != nullptr && !obj->stock;
}

bool IsSysColorBrush(HGDIOBJ h) {
    return h >= 1 && h <= COLOR_BTNHIGHLIGHT + 1;
}

void ClipChanged(Dc& dc) {
    dc.clipKind = dc.clip.kindAndBounds(&dc.clipBounds);
    const Box& b = dc.clipBounds;
    dc.clipBox = b.empty() ? RECT{}
                           : RECT{static_cast<int16_t>(b.left - dc.originX),
                                  static_cast<int16_t>(b.top - dc.originY),
                                  static_cast<int16_t>(b.right - dc.originX),
                                  static_cast<int16_t>(b.bottom - dc.originY)};
}

// A created object of the kind with its handle, the other fields at their defaults but the
// logical font and the region, which only a font's and a region's maker set (a record given
// back keeps its region's storage for the next); null when no handle is left. Inline: a
// paint makes its brushes and arrows at every paint.
[[gnu::always_inline]] inline GdiObject* AddObject(Kind kind) {
    GdiState& g = Gdi();
    GdiObject* record = g.objects.Take();
    const HGDIOBJ h = AllocHandle(HandleKind::Object, record);
    if (h == 0) {
        g.objects.Give(record);
        return nullptr;
    }
    record->kind = kind;
    record->stock = false;
    record->hollow = false;
    record->color = 0;
    record->width = 1;
    record->systemFont = false;
    record->ink = nullptr;
    record->handle = h;
    record->everSelected = false;
    ++g.stats.objects;
    return record;
}

// A brush handle resolved to a colour; system-colour brushes (COLOR_x + 1) follow the
// current system colours. Empty for hollow and unknown brushes. Inline: every fill asks.
[[gnu::always_inline]] inline std::optional<COLORREF> BrushColor(HBRUSH brush) {
    if (IsSysColorBrush(brush))
        return GetSysColor(brush - 1);
    GdiObject* obj = FindObject(brush);
    if (obj == nullptr || obj->kind != Kind::Brush || obj->hollow)
        return std::nullopt;
    return obj->color;
}

TextFont FontOf(HFONT hfont) {
    GdiObject* obj = FindObject(hfont);
    if (obj == nullptr || obj->kind != Kind::Font) {
        static FaceInk& system = InkOf(font::SystemFace());
        return TextFont{&system};
    }
    if (obj->ink == nullptr && obj->systemFont) {
        obj->ink = &InkOf(font::SystemFace());
    } else if (obj->ink == nullptr) {
        const LOGFONT& lf = obj->logFont;
        font::Request req;
        req.height = lf.lfHeight;
        req.weight = lf.lfWeight;
        req.italic = lf.lfItalic != 0;
        req.faceName.assign(lf.lfFaceName, strnlen(lf.lfFaceName, LF_FACESIZE));
        obj->ink = &InkOf(font::Realize(req));
    }
    return TextFont{obj->ink, obj->logFont.lfUnderline != 0, obj->logFont.lfStrikeOut != 0};
}

const TextFont& SelectedFont(Dc& dc) {
    if (dc.text.ink == nullptr)
        dc.text = FontOf(dc.font);
    return dc.text;
}

Surface* TargetOf(const Dc& dc) {
    Window* w = LiveRecord<Window>(dc.hwnd, HandleKind::Window);
    return w ? &w->surface : nullptr;
}

// Sets the 32 pixels from p, four at a time.
[[gnu::always_inline]] inline void FillThirtyTwo(uint32_t* p, const uint32_t (&four)[4]) {
#pragma GCC unroll 8
    for (ptrdiff_t k = 0; k < 32; k += 4)
        std::memcpy(p + k, four, sizeof four);
}

// Sets count pixels (32 or more), 32 at a time: the last 32 written may overlap those before
// them.
void FillWideRow(uint32_t* row, ptrdiff_t count, const uint32_t (&four)[4]) {
    uint32_t* const end = row + count;
    for (; row + 32 <= end; row += 32)
        FillThirtyTwo(row, four);
    if (row != end)
        FillThirtyTwo(end - 32, four);
}

// Sets count pixels of each row, where N / 2 <= count <= N (N of 8, 16 or 32) and the rows
// start at first + k * stride before end: N / 4 stores of four, half from a row's start and
// half ending at its end, which overlap when count is less than N.
template <ptrdiff_t N>
[[gnu::always_inline]] inline void FillShortRows(uint32_t* first, ptrdiff_t count, ptrdiff_t end,
                                                 ptrdiff_t stride, const uint32_t (&four)[4]) {
    for (ptrdiff_t at = 0; at != end; at += stride) {
        uint32_t* const row = first + at;
#pragma GCC unroll 4
        for (ptrdiff_t k = 0; k < N / 2; k += 4)
            std::memcpy(row + k, four, sizeof four);
#pragma GCC unroll 4
        for (ptrdiff_t k = 0; k < N / 2; k += 4)
            std::memcpy(row + count - N / 2 + k, four, sizeof four);
    }
}

// Fills a box of the surface, one row at a time; nothing when it is empty. The way a row is
// filled is chosen once a box: rows of 4 to 32 pixels take two, four or eight stores of four
// that may overlap, and no loop. Rows as wide as their block follow each other, so that a box of
// them is filled as one row.
void FillRows(Surface& s, const Box b, uint32_t pixel) {
    if (b.empty())
        return;
    ptrdiff_t count = b.right - b.left;
    const ptrdiff_t stride = s.stride();
    uint32_t* const first = s.at(b.left, b.top);
    ptrdiff_t end = stride * (b.bottom - b.top); // the rows start at first + k * stride below it
    if (count == stride) {
        count = end;
        end = stride;
    }
    const uint32_t four[4] = {pixel, pixel, pixel, pixel};
    if (count < 4) {
        for (ptrdiff_t at = 0; at != end; at += stride) {
            for (ptrdiff_t i = 0; i < count; ++i)
                first[at + i] = pixel;
        }
    } else if (count <= 8) {
        FillShortRows<8>(first, count, end, stride, four);
    } else if (count <= 16) {
        FillShortRows<16>(first, count, end, stride, four);
    } else if (count <= 32) {
        FillShortRows<32>(first, count, end, stride, four);
    } else {
        for (ptrdiff_t at = 0; at != end; at += stride)
            FillWideRow(first + at, count, four);
    }
}

// Fills a box given in surface coordinates where it meets the surface and the clip.
void FillBox(Dc& dc, const Box& box, uint32_t pixel) {
    Box limit = Intersect(box, dc.clipBounds);
    if (limit.empty())
        return;
    Surface* s = TargetOf(dc);
    if (s == nullptr)
        return;
    limit = Intersect(limit, s->bounds);
    const BoxList& clip = dc.clip.boxes();
    if (s->blocks.size() > 1) { // each part a block keeps, so that every row lies in one
        const auto fill = [s, pixel](Surface::Block&, const Box part) {
            FillRows(*s, part, pixel);
        };
        for (const Box& c : clip)
            s->forEachKept(Intersect(limit, c), fill);
        return;
    }
    if (clip.size() == 1) { // the clip is its bounds
        FillRows(*s, limit, pixel);
        return;
    }
    for (const Box& c : clip)
        FillRows(*s, Intersect(limit, c), pixel);
}

void Plot(Dc& dc, Surface& s, int x, int y, uint32_t pixel) {
    if (!dc.clipBounds.contains(x, y) || !dc.clip.contains(x, y))
        return;
    if (uint32_t* kept = s.find(x, y))
        *kept = pixel;
}

Box DeviceBox(const Dc& dc, int left, int top, int right, int bottom) {
    return Box{left + dc.originX, top + dc.originY, right + dc.originX, bottom + dc.originY};
}

int Advances(const FaceInk& ink, std::string_view text) {
    int width = 0;
    for (char ch : text)
        width += ink.glyphs[static_cast<uint8_t>(ch)].advance;
    return width;
}

// The extent of a text: its advances, and the overhang of a simulated bold or italic.
int TextWidth(const FaceInk& ink, std::string_view text) {
    return text.empty() ? 0 : ink.metrics->overhang + Advances(ink, text);
}

// The bits from..to - 1 of a mask, none when from >= to (0 <= from, to <= 64).
uint64_t Columns(int from, int to) {
    if (from >= to)
        return 0;
    const uint64_t below = to == 64 ? ~uint64_t{0} : (uint64_t{1} << to) - 1;
    return below & ~((uint64_t{1} << from) - 1);
}

// Sets row[b] for each bit b of the byte Bits that is set: one store a pixel, no test.
template <unsigned Bits, size_t... B>
void InkByte(uint32_t* row, uint32_t ink, std::index_sequence<B...>) {
    ((Bits >> B & 1 ? static_cast<void>(row[B] = ink) : static_cast<void>(0)), ...);
}
template <unsigned Bits> void InkByte(uint32_t* row, uint32_t ink) {
    InkByte<Bits>(row, ink, std::make_index_sequence<8>{});
}

// InkByte for every byte, so that a row of a glyph's ink costs a call a byte and a store a
// pixel, however its bits lie.
using InkByteFn = void (*)(uint32_t*, uint32_t);
template <size_t... Bits>
constexpr std::array<InkByteFn, 256> InkByteTable(std::index_sequence<Bits...>) {
    return {&InkByte<Bits>...};
}
constexpr std::array<InkByteFn, 256> kInkBytes = InkByteTable(std::make_index_sequence<256>{});

// Sets row[b] for each bit b of the mask that is set, a byte at a time.
[[gnu::always_inline]] inline void InkBits(uint32_t* row, uint64_t bits, uint32_t ink) {
    for (; bits != 0; bits >>= 8, row += 8)
        kInkBytes[bits & 0xFF](row, ink);
}

// Sets the ink of a glyph whose bitmap's top-left lies at (left, top), where it falls in the
// box (inside the bitmap), one pixel a set bit: each 64 columns of a row are a mask.
[[gnu::always_inline]] inline void DrawGlyph(Surface& s, const GlyphInk& g, const uint64_t* masks,
                                             int left, int top, const Box& box, uint32_t ink) {
    const ptrdiff_t stride = s.stride();
    const ptrdiff_t rows = box.bottom - box.top;
    if (g.width <= 8) {
        // A glyph of up to 8 columns, the usual one: a call a row.
        const int from = box.left - left;
        const uint64_t columns = Columns(from, box.right - left);
        const uint64_t* mask = masks + (box.top - top);
        uint32_t* row = s.at(box.left, box.top);
        for (ptrdiff_t y = 0;;) {
            kInkBytes[(mask[y] & columns) >> from](row, ink);
            if (++y == rows)
                return;
            row += stride;
        }
    }
    const ptrdiff_t perRow = g.perRow;
    for (ptrdiff_t c = 0; c < perRow; ++c) {
        const int x0 = left + 64 * static_cast<int>(c);
        const int from = std::max(box.left - x0, 0);
        const uint64_t columns = Columns(from, std::min(box.right - x0, 64));
        if (columns == 0)
            continue;
        const uint64_t* mask = masks + (box.top - top) * perRow + c;
        uint32_t* row = s.at(x0 + from, box.top);
        for (ptrdiff_t y = 0;;) {
            InkBits(row, (mask[y * perRow] & columns) >> from, ink);
            if (++y == rows)
                break;
            row += stride;
        }
    }
}

// Whether two boxes share a pixel, told without making their overlap (both not empty).
[[gnu::always_inline]] inline bool Overlap(const Box& a, const Box& b) {
    return a.right > b.left && a.left < b.right && a.bottom > b.top && a.top < b.bottom;
}

// Whether a box shares a pixel with a box of the list (the box not empty).
[[gnu::always_inline]] inline bool Meets(const BoxList& boxes, const Box& box) {
    for (const Box& b : boxes) {
        if (Overlap(b, box))
            return true;
    }
    return false;
}

// A line of text as its parts draw it: in surface coordinates, the pen's start, the cell
// top and the pixels of the ink, of the opaque background (when drawn with the cells) and of
// the underline and strike-out; underlineAt is the character underlined alone, -1 for none.
struct TextLine {
    const FaceInk* face;
    std::string_view text;
    int dx, dy;
    int advances;
    int underlineAt;
    bool underline, strikeOut;
    bool cellBackground;
    uint32_t ink, background;
};

// Draws the part of a line inside a box of the surface that lies in one block (the one at()
// reads) and inside the clip: the cells' background, then each glyph's ink and lines.
void DrawTextPart(Surface& s, const TextLine& line, const Box& part) {
    const FaceInk& face = *line.face;
    const font::Metrics& m = *face.metrics;
    if (line.cellBackground) {
        FillRows(s,
                 Intersect(part, Box{line.dx, line.dy, line.dx + line.advances + m.overhang,
                                     line.dy + m.height}),
                 line.background);
    }
    // Read once: the pixel stores below could alias the fields.
    const std::string_view text = line.text;
    const int dy = line.dy;
    const uint32_t ink = line.ink;
    const uint64_t* const masks = face.masks.data();
    const Box inked{line.dx + face.inkReach.left, dy + face.inkReach.top,
                    line.dx + line.advances + face.inkReach.right, dy + face.inkReach.bottom};
    if (!line.underline && !line.strikeOut && line.underlineAt < 0 && part.contains(inked)) {
        // The usual line, its ink inside the part: no glyph needs clipping, and one of up to
        // 8 columns costs a call a row of ink.
        const ptrdiff_t stride = s.stride();
        int pen = line.dx;
        for (const char ch : text) {
            const GlyphInk& g = face.glyphs[static_cast<uint8_t>(ch)];
            const int left = pen + g.left, top = dy + g.top;
            pen += g.advance;
            if (g.inkTop == g.inkBottom)
                continue;
            if (g.width > 8) {
                DrawGlyph(s, g, masks + g.firstMask, left, top,
                          Box{left, top + g.inkTop, left + g.width, top + g.inkBottom}, ink);
                continue;
            }
            const uint64_t* mask = masks + g.firstMask + g.inkTop;
            const uint64_t* const end = masks + g.firstMask + g.inkBottom;
            for (uint32_t* row = s.at(left, top + g.inkTop); mask != end; row += stride)
                kInkBytes[*mask++](row, ink);
        }
        return;
    }
    int pen = line.dx;
    for (size_t i = 0; i < text.size(); ++i) {
        const GlyphInk& g = face.glyphs[static_cast<uint8_t>(text[i])];
        // The rows of the bitmap that hold ink, in surface coordinates.
        const int left = pen + g.left, top = dy + g.top;
        const Box b = Intersect(part, Box{left, top + g.inkTop, left + g.width, top + g.inkBottom});
        if (!b.empty())
            DrawGlyph(s, g, masks + g.firstMask, left, top, b, ink);
        if (line.underline || static_cast<int>(i) == line.underlineAt) {
            const int row = dy + m.underlineRow;
            FillRows(s, Intersect(part, Box{pen, row, pen + g.advance, row + 1}), ink);
        }
        if (line.strikeOut) {
            const int row = dy + m.strikeOutRow;
            FillRows(s, Intersect(part, Box{pen, row, pen + g.advance, row + 1}), ink);
        }
        pen += g.advance;
    }
}

// Draws one line of text with its cell top-left at (x, y) in logical coordinates, the
// character at underlineAt (if any) underlined; advances is what its glyphs advance in all.
[[gnu::always_inline]] inline void DrawTextLine(Dc& dc, const TextFont& font, int x, int y,
                                                std::string_view text, int advances,
                                                int underlineAt) {
    if (text.empty())
        return;
    const FaceInk& face = *font.ink;
    const font::Metrics& m = *face.metrics;
    const int dx = x + dc.originX, dy = y + dc.originY;
    // What the line can touch: its reach within the clip's bounds and the surface. A line
    // beside the clip or in a gap between its boxes (a field next to those a paint redraws)
    // ends here.
    Box reach =
        Intersect(dc.clipBounds, Box{dx + face.reach.left, dy + face.reach.top,
                                     dx + advances + face.reach.right, dy + face.reach.bottom});
    const BoxList& clip = dc.clip.boxes();
    if (reach.empty() || (clip.size() > 1 && !Meets(clip, reach)))
        return;
    Surface* s = TargetOf(dc);
    if (s == nullptr)
        return;
    reach = Intersect(reach, s->bounds);
    if (reach.empty())
        return;
    const bool opaque = dc.bkMode == OPAQUE;
    if (opaque && m.sheared) {
        // A simulated italic fills its sheared cell, as GDI does.
        const int bold = m.overhang - font::ShearAt(0, m.height);
        for (int row = 0; row < m.height; ++row) {
            const int shift = font::ShearAt(row, m.height);
            FillBox(dc, Box{dx + shift, dy + row, dx + shift + advances + bold, dy + row + 1},
                    ToPixel(dc.bkColor));
        }
    }
    const TextLine line{&face,
                        text,
                        dx,
                        dy,
                        advances,
                        underlineAt,
                        font.underline,
                        font.strikeOut,
                        opaque && !m.sheared,
                        ToPixel(dc.textColor),
                        ToPixel(dc.bkColor)};
    // The line is drawn box by box of the clip it meets (they are disjoint), on a surface of
    // several blocks each part a block keeps, so that every row lies in one.
    const bool oneBlock = s->blocks.size() == 1;
    const auto draw = [s, oneBlock, &line](const Box& b) {
        if (oneBlock)
            DrawTextPart(*s, line, b);
        else
            s->forEachKept(
                b, [s, &line](Surface::Block&, const Box part) { DrawTextPart(*s, line, part); });
    };
    if (clip.size() == 1) { // the clip is its bounds
        draw(reach);
        return;
    }
    for (const Box& c : clip) {
        if (Overlap(c, reach))
            draw(Intersect(c, reach));
    }
}

// Apart from DeleteObject: few objects were ever selected, and its usual path needs no search.
[[gnu::noinline]] bool SelectedAnywhere(HGDIOBJ h) {
    for (HDC hdc : Gdi().liveDcs) {
        const Dc& dc = *FindDc(hdc);
        if (dc.brush == h || dc.pen == h || dc.font == h)
            return true;
    }
    return false;
}

} // namespace

uint32_t ToPixel(COLORREF c) {
    return (static_cast<uint32_t>(GetRValue(c)) << 16) |
           (static_cast<uint32_t>(GetGValue(c)) << 8) | GetBValue(c);
}

COLORREF ToColorRef(uint32_t p) {
    return RGB(static_cast<BYTE>(p >> 16), static_cast<BYTE>(p >> 8), static_cast<BYTE>(p));
}

HDC CreateWindowDc(HWND hwnd, int originX, int originY, const Region& clip) {
    GdiState& g = Gdi();
    Dc* dc = g.dcs.Take();
    HDC hdc = AllocHandle(HandleKind::Dc, dc);
    if (hdc == 0) {
        g.dcs.Give(dc);
        return 0;
    }
    // A new DC as it starts, with the stock objects (valid for the process), copied over the
    // record: one given back keeps its clip's storage through this, and a copy costs less
    // than a fresh Dc made and moved in.
    static const Dc fresh = [] {
        Dc d;
        d.brush = GetStockObject(WHITE_BRUSH);
        d.pen = GetStockObject(BLACK_PEN);
        d.font = GetStockObject(SYSTEM_FONT);
        return d;
    }();
    *dc = fresh;
    dc->hwnd = hwnd;
    dc->originX = originX;
    dc->originY = originY;
    dc->clip = clip;
    ClipChanged(*dc);
    g.liveDcs.push_back(hdc);
    ++g.stats.dcs;
    return hdc;
}

void ReleaseWindowDc(HDC hdc) {
    GdiState& g = Gdi();
    Dc* dc = FindDc(hdc);
    if (dc == nullptr)
        return;
    if (IsCreatedObject(dc->brush) || IsCreatedObject(dc->pen) || IsCreatedObject(dc->font))
        ++g.stats.dirtyReleases;
    // DCs go back in the reverse order they were got, as a rule: the last in the list.
    std::vector<HDC>& live = g.liveDcs;
    if (auto at = std::find(live.rbegin(), live.rend(), hdc); at != live.rend()) {
        *at = live.back();
        live.pop_back();
    }
    --g.stats.dcs;
    FreeHandle(hdc);
    g.dcs.Give(dc);
}

void OrphanWindowDcs(HWND hwnd) {
    for (HDC hdc : Gdi().liveDcs) {
        Dc& dc = *FindDc(hdc);
        if (dc.hwnd == hwnd) {
            dc.hwnd = 0;
            dc.clip = Region();
            ClipChanged(dc);
        }
    }
}

void ResetGdi() {
    Gdi().objects.ForEach([](const GdiObject& obj) {
        if (obj.handle != 0)
            FreeHandle(obj.handle);
    });
    for (HDC hdc : Gdi().liveDcs)
        FreeHandle(hdc);
    Gdi() = GdiState{};
}

} // namespace win::detail

win::GdiStats win::GetGdiStats() {
    return detail::Gdi().stats;
}

using namespace win::detail;

// ---- Objects --------------------------------------------------------------------------

HGDIOBJ GetStockObject(int index) {
    StockState& stock = Stock();
    if (index < 0 || index > SYSTEM_FONT)
        return 0;
    if (stock.handles[static_cast<size_t>(index)] != 0)
        return stock.handles[static_cast<size_t>(index)];
    GdiObject obj;
    obj.stock = true;
    switch (index) {
    case WHITE_BRUSH: obj.color = RGB(255, 255, 255); break;
    case LTGRAY_BRUSH: obj.color = RGB(192, 192, 192); break;
    case GRAY_BRUSH: obj.color = RGB(128, 128, 128); break;
    case DKGRAY_BRUSH: obj.color = RGB(64, 64, 64); break;
    case BLACK_BRUSH: obj.color = RGB(0, 0, 0); break;
    case NULL_BRUSH: obj.hollow = true; break;
    case WHITE_PEN:
        obj.kind = Kind::Pen;
        obj.color = RGB(255, 255, 255);
        break;
    case BLACK_PEN:
        obj.kind = Kind::Pen;
        obj.color = RGB(0, 0, 0);
        break;
    case NULL_PEN:
        obj.kind = Kind::Pen;
        obj.hollow = true;
        break;
    case SYSTEM_FONT:
        obj.kind = Kind::Font;
        obj.systemFont = true;
        break;
    case ANSI_VAR_FONT:
        obj.kind = Kind::Font;
        obj.logFont.lfHeight = -11;
        obj.logFont.lfWeight = FW_NORMAL;
        std::strcpy(obj.logFont.lfFaceName, "MS Sans Serif");
        break;
    default: return 0;
    }
    GdiObject* record = &stock.objects.emplace_back(std::move(obj));
    HGDIOBJ h = AllocHandle(HandleKind::Object, record);
    stock.handles[static_cast<size_t>(index)] = h;
    return h;
}

HGDIOBJ SelectObject(HDC hdc, HGDIOBJ object) {
    Dc* dc = FindDc(hdc);
    if (dc == nullptr)
        return 0;
    if (IsSysColorBrush(object))
        return std::exchange(dc->brush, object);
    GdiObject* obj = FindObject(object);
    if (obj == nullptr)
        return 0;
    HGDIOBJ old = 0;
    switch (obj->kind) {
    case Kind::Brush:
        obj->everSelected = true;
        old = dc->brush;
        dc->brush = object;
        return old;
    case Kind::Pen:
        obj->everSelected = true;
        old = dc->pen;
        dc->pen = object;
        return old;
    case Kind::Font:
        obj->everSelected = true;
        old = dc->font;
        dc->font = object;
        dc->text = TextFont{};
        return old;
    case Kind::Region: {
        // Selecting a region sets the clip to it, within the window's client area.
        Window* w = FindWindow(dc->hwnd);
        if (w == nullptr)
            return 0;
        Region clip = obj->region;
        clip.offset(dc->originX, dc->originY);
        clip.intersect(Region(ClientBox(*w)));
        dc->clip = clip;
        ClipChanged(*dc);
        return static_cast<HGDIOBJ>(dc->clipKind);
    }
    }
    return 0;
}

BOOL DeleteObject(HGDIOBJ object) {
    auto& g = Gdi();
    GdiObject* obj = FindObject(object);
    if (obj == nullptr && IsSysColorBrush(object))
        return TRUE; // no object: the system's own
    if (obj != nullptr && obj->stock)
        return TRUE;
    if (obj == nullptr || (obj->everSelected && SelectedAnywhere(object))) {
        ++g.stats.failedDeletes;
        return FALSE;
    }
    --g.stats.objects;
    FreeHandle(object);
    obj->handle = 0;
    g.objects.Give(obj);
    return TRUE;
}

HBRUSH CreateSolidBrush(COLORREF color) {
    GdiObject* obj = AddObject(Kind::Brush);
    if (obj == nullptr)
        return 0;
    obj->color = color & 0x00FFFFFF;
    return obj->handle;
}

HPEN CreatePen(int style, int width, COLORREF color) {
    GdiObject* obj = AddObject(Kind::Pen);
    if (obj == nullptr)
        return 0;
    obj->hollow = style == PS_NULL;
    obj->width = std::max(width, 1);
    obj->color = color & 0x00FFFFFF;
    return obj->handle;
}

HFONT CreateFont(int height, int width, int escapement, int orientation, int weight, BYTE italic,
                 BYTE underline, BYTE strikeOut, BYTE charSet, BYTE outPrecision,
                 BYTE clipPrecision, BYTE quality, BYTE pitchAndFamily, LPCSTR face) {
    LOGFONT lf{};
    lf.lfHeight = static_cast<int16_t>(height);
    lf.lfWidth = static_cast<int16_t>(width);
    lf.lfEscapement = static_cast<int16_t>(escapement);
    lf.lfOrientation = static_cast<int16_t>(orientation);
    lf.lfWeight = static_cast<int16_t>(weight);
    lf.lfItalic = italic;
    lf.lfUnderline = underline;
    lf.lfStrikeOut = strikeOut;
    lf.lfCharSet = charSet;
    lf.lfOutPrecision = outPrecision;
    lf.lfClipPrecision = clipPrecision;
    lf.lfQuality = quality;
    lf.lfPitchAndFamily = pitchAndFamily;
    if (face)
        lstrcpyn(lf.lfFaceName, face, LF_FACESIZE);
    return CreateFontIndirect(&lf);
}

HFONT CreateFontIndirect(const LOGFONT* logFont) {
    if (logFont == nullptr)
        return 0;
    GdiObject* obj = AddObject(Kind::Font);
    if (obj == nullptr)
        return 0;
    obj->logFont = *logFont;
    obj->logFont.lfFaceName[LF_FACESIZE - 1] = 0;
    return obj->handle;
}

// ---- Colours and modes ----------------------------------------------------------------

namespace {
// Replaces one colour of a DC and returns the one it had.
COLORREF ExchangeColor(HDC hdc, COLORREF Dc::*field, COLORREF color) {
    Dc* dc = FindDc(hdc);
    if (dc == nullptr)
        return CLR_INVALID;
    return std::exchange(dc->*field, color & 0x00FFFFFF);
}

COLORREF ReadColor(HDC hdc, COLORREF Dc::*field) {
    Dc* dc = FindDc(hdc);
    return dc ? dc->*field : CLR_INVALID;
}
} // namespace

COLORREF SetTextColor(HDC hdc, COLORREF color) {
    return ExchangeColor(hdc, &Dc::textColor, color);
}
COLORREF GetTextColor(HDC hdc) {
    return ReadColor(hdc, &Dc::textColor);
}
COLORREF SetBkColor(HDC hdc, COLORREF color) {
    return ExchangeColor(hdc, &Dc::bkColor, color);
}
COLORREF GetBkColor(HDC hdc) {
    return ReadColor(hdc, &Dc::bkColor);
}

int SetBkMode(HDC hdc, int mode) {
    Dc* dc = FindDc(hdc);
    if (dc == nullptr || (mode != OPAQUE && mode != TRANSPARENT))
        return 0;
    int old = dc->bkMode;
    dc->bkMode = mode;
    return old;
}

int GetBkMode(HDC hdc) {
    Dc* dc = FindDc(hdc);
    return dc ? dc->bkMode : 0;
}

// ---- Text -----------------------------------------------------------------------------

DWORD GetTextExtent(HDC hdc, LPCSTR text, int count) {
    Dc* dc = FindDc(hdc);
    if (dc == nullptr)
        return 0;
    const std::string_view s =
        text && count > 0 ? std::string_view(text, strnlen(text, count)) : std::string_view();
    const FaceInk& ink = *SelectedFont(*dc).ink;
    const int height = ink.metrics->height;
    return MAKELONG(static_cast<WORD>(TextWidth(ink, s)), static_cast<WORD>(height));
}

BOOL GetTextMetrics(HDC hdc, TEXTMETRIC* tm) {
    Dc* dc = FindDc(hdc);
    if (dc == nullptr || tm == nullptr)
        return FALSE;
    const win::font::Metrics& m = *SelectedFont(*dc).ink->metrics;
    *tm = TEXTMETRIC{};
    tm->tmHeight = static_cast<int16_t>(m.height);
    tm->tmAscent = static_cast<int16_t>(m.ascent);
    tm->tmDescent = static_cast<int16_t>(m.descent);
    tm->tmInternalLeading = static_cast<int16_t>(m.internalLeading);
    tm->tmExternalLeading = static_cast<int16_t>(m.externalLeading);
    tm->tmAveCharWidth = static_cast<int16_t>(m.aveCharWidth);
    tm->tmMaxCharWidth = static_cast<int16_t>(m.maxCharWidth);
    tm->tmOverhang = static_cast<int16_t>(m.overhang);
    tm->tmWeight = static_cast<int16_t>(m.weight);
    tm->tmItalic = m.italic ? 1 : 0;
    tm->tmFirstChar = m.firstChar;
    tm->tmLastChar = m.lastChar;
    tm->tmDefaultChar = m.defaultChar;
    tm->tmBreakChar = m.breakChar;
    tm->tmPitchAndFamily = m.pitchAndFamily;
    tm->tmCharSet = ANSI_CHARSET;
    tm->tmDigitizedAspectX = 96;
    tm->tmDigitizedAspectY = 96;
    return TRUE;
}

BOOL TextOut(HDC hdc, int x, int y, LPCSTR text, int count) {
    Dc* dc = FindDc(hdc);
    if (dc == nullptr || text == nullptr || count < 0)
        return FALSE;
    const std::string_view line(text, strnlen(text, count));
    const TextFont font = SelectedFont(*dc);
    DrawTextLine(*dc, font, x, y, line, Advances(*font.ink, line), -1);
    return TRUE;
}

namespace {

// The lines of a text drawn as more than one: split at CR, LF or CR LF, and with
// DT_WORDBREAK lines wider than the limit broken at blanks (a word wider than it stands
// alone).
std::vector<std::string> SplitLines(std::string_view raw, UINT format, const FaceInk& ink,
                                    int limit) {
    std::vector<std::string> lines;
    std::string line;
    for (size_t i = 0; i < raw.size(); ++i) {
        if (raw[i] == '\r' || raw[i] == '\n') {
            lines.push_back(line);
            line.clear();
            if (raw[i] == '\r' && i + 1 < raw.size() && raw[i + 1] == '\n')
                ++i;
        } else {
            line += raw[i];
        }
    }
    lines.push_back(line);
    if ((format & DT_WORDBREAK) == 0)
        return lines;
    std::vector<std::string> wrapped;
    for (const std::string& unbroken : lines) {
        std::string current;
        size_t i = 0;
        while (i <= unbroken.size()) {
            size_t end = unbroken.find(' ', i);
            if (end == std::string::npos)
                end = unbroken.size();
            std::string word = unbroken.substr(i, end - i);
            std::string candidate = current.empty() ? word : current + " " + word;
            if (!current.empty() && TextWidth(ink, candidate) > limit) {
                wrapped.push_back(current);
                current = word;
            } else {
                current = candidate;
            }
            i = end + 1;
        }
        wrapped.push_back(current);
    }
    return wrapped;
}

// A line with its mnemonic marks taken out: '&' underlines the next character and "&&" is
// a literal ampersand. underlineAt is the underlined character's place, -1 for none.
std::string_view StripPrefixes(std::string_view line, std::string& stripped, int& underlineAt) {
    underlineAt = -1;
    if (line.find('&') == std::string_view::npos)
        return line;
    stripped.clear();
    for (size_t i = 0; i < line.size(); ++i) {
        if (line[i] == '&') {
            if (i + 1 < line.size() && line[i + 1] != '&')
                underlineAt = static_cast<int>(stripped.size());
            if (i + 1 < line.size() && line[i + 1] == '&')
                ++i;
            else
                continue;
        }
        stripped += line[i];
    }
    return stripped;
}

// What DrawText looks for in a text, by byte: line breaks and mnemonic marks.
constexpr unsigned kBreakMark = 1, kPrefixMark = 2;
constexpr std::array<uint8_t, 256> kTextMarks = [] {
    std::array<uint8_t, 256> marks{};
    marks['\r'] = marks['\n'] = kBreakMark;
    marks['&'] = kPrefixMark;
    return marks;
}();

// Where a line of this width starts in the rectangle, as the format aligns it.
int LineX(const RECT& rect, UINT format, int width) {
    if (format & DT_CENTER)
        return rect.left + (rect.right - rect.left - width) / 2;
    if (format & DT_RIGHT)
        return rect.right - width;
    return rect.left;
}

// The general case of DrawText: a text of several lines, with mnemonics, measured, or
// clipped to the rectangle (`limit` in surface coordinates, null when not). Apart from the
// usual text, so that its set-up costs that text nothing.
[[gnu::noinline]] int DrawTextLines(Dc& dc, const TextFont& font, std::string_view raw,
                                    int rawAdvances, bool oneLine, bool prefixes, const Box* limit,
                                    RECT& rect, UINT format, int y) {
    const FaceInk& ink = *font.ink;
    const win::font::Metrics& m = *ink.metrics;
    const int lineHeight = m.height;
    std::vector<std::string> lines;
    if (!oneLine)
        lines = SplitLines(raw, format, ink, rect.right - rect.left);
    const size_t lineCount = oneLine ? 1 : lines.size();
    const int total = lineHeight * static_cast<int>(lineCount);
    int widest = 0;
    Region savedClip;
    if (limit != nullptr) {
        savedClip = dc.clip;
        dc.clip.intersect(Region(*limit));
        ClipChanged(dc);
    }
    std::string stripped;
    for (size_t n = 0; n < lineCount; ++n) {
        const std::string_view line = oneLine ? raw : std::string_view(lines[n]);
        int underlineAt = -1;
        const std::string_view shown = prefixes ? StripPrefixes(line, stripped, underlineAt) : line;
        const int advances =
            oneLine && shown.size() == raw.size() ? rawAdvances : Advances(ink, shown);
        const int width = shown.empty() ? 0 : advances + m.overhang;
        widest = std::max(widest, width);
        if ((format & DT_CALCRECT) == 0)
            DrawTextLine(dc, font, LineX(rect, format, width), y, shown, advances, underlineAt);
        y += lineHeight;
    }
    if (limit != nullptr) {
        dc.clip = std::move(savedClip);
        ClipChanged(dc);
    }
    if (format & DT_CALCRECT) {
        rect.right = static_cast<int16_t>(rect.left + widest);
        rect.bottom = static_cast<int16_t>(rect.top + total);
    }
    return total;
}

} // namespace

int DrawText(HDC hdc, LPCSTR text, int count, LPRECT rect, UINT format) {
    Dc* dc = FindDc(hdc);
    if (dc == nullptr || text == nullptr || rect == nullptr)
        return 0;
    const TextFont font = SelectedFont(*dc);
    const FaceInk& ink = *font.ink;
    const win::font::Metrics& m = *ink.metrics;
    // One pass finds the text's end (at its NUL when count is negative), its line breaks and
    // mnemonic marks, and measures it as one line, which is what a text of one line without
    // marks, the usual one, needs.
    unsigned marks = 0;
    int rawAdvances = 0;
    const char* end = text;
    const auto scan = [&](auto more) {
        for (; more(end); ++end) {
            marks |= kTextMarks[static_cast<uint8_t>(*end)];
            rawAdvances += ink.glyphs[static_cast<uint8_t>(*end)].advance;
        }
    };
    if (count < 0) {
        scan([](const char* p) { return *p != 0; });
    } else {
        const char* const limit = text + strnlen(text, count);
        scan([limit](const char* p) { return p != limit; });
    }
    const std::string_view raw(text, static_cast<size_t>(end - text));
    const bool breaks = (marks & kBreakMark) != 0;
    const bool prefixes = (marks & kPrefixMark) != 0 && (format & DT_NOPREFIX) == 0;
    const bool oneLine = (format & DT_SINGLELINE) || (!breaks && !(format & DT_WORDBREAK));
    const int lineHeight = m.height;
    int y = rect->top;
    if (format & DT_SINGLELINE) {
        if (format & DT_VCENTER)
            y = rect->top + (rect->bottom - rect->top - lineHeight) / 2;
        else if (format & DT_BOTTOM)
            y = rect->bottom - lineHeight;
    }
    // Drawing is clipped to the rectangle unless asked not to be; a clip inside the
    // rectangle stays as it is.
    Box limit;
    bool narrow = false;
    if ((format & (DT_NOCLIP | DT_CALCRECT)) == 0) {
        limit = DeviceBox(*dc, rect->left, rect->top, rect->right, rect->bottom);
        const Box& bounds = dc->clipBounds;
        narrow = !(bounds.empty() || limit.contains(bounds));
    }
    if (oneLine && !prefixes && !narrow && (format & DT_CALCRECT) == 0) { // the usual text
        const int width = raw.empty() ? 0 : rawAdvances + m.overhang;
        DrawTextLine(*dc, font, LineX(*rect, format, width), y, raw, rawAdvances, -1);
        return lineHeight;
    }
    return DrawTextLines(*dc, font, raw, rawAdvances, oneLine, prefixes, narrow ? &limit : nullptr,
                         *rect, format, y);
}

// ---- Rectangles, lines, pixels --------------------------------------------------------

int FillRect(HDC hdc, const RECT* rect, HBRUSH brush) {
    Dc* dc = FindDc(hdc);
    if (dc == nullptr || rect == nullptr)
        return 0;
    std::optional<COLORREF> color = BrushColor(brush);
    if (!color)
        return 0;
    FillBox(*dc, DeviceBox(*dc, rect->left, rect->top, rect->right, rect->bottom), ToPixel(*color));
    return 1;
}

DWORD MoveTo(HDC hdc, int x, int y) {
    Dc* dc = FindDc(hdc);
    if (dc == nullptr)
        return 0;
    DWORD old = MAKELONG(static_cast<WORD>(dc->curX), static_cast<WORD>(dc->curY));
    dc->curX = x;
    dc->curY = y;
    return old;
}

namespace {
// Fills boxes, moved by (dx, dy) into surface coordinates, where they meet the surface and the
// clip, the surface looked up once for them all. With a clip of one box on a surface of one
// block, the usual case, what may be drawn is one box, and each box's part of it is filled
// as FillBox fills it.
void FillBoxes(Dc& dc, std::span<const Box> boxes, int dx, int dy, uint32_t pixel) {
    Surface* s = dc.clip.boxes().size() == 1 ? TargetOf(dc) : nullptr;
    if (s == nullptr || s->blocks.size() != 1) {
        for (const Box& b : boxes)
            FillBox(dc, Box{b.left + dx, b.top + dy, b.right + dx, b.bottom + dy}, pixel);
        return;
    }
    const Box limit = Intersect(dc.clipBounds, s->bounds);
    for (const Box& b : boxes)
        FillRows(*s, Intersect(limit, Box{b.left + dx, b.top + dy, b.right + dx, b.bottom + dy}),
                 pixel);
}
} // namespace

BOOL LineTo(HDC hdc, int x, int y) {
    Dc* dc = FindDc(hdc);
    if (dc == nullptr)
        return FALSE;
    int x0 = dc->curX, y0 = dc->curY;
    dc->curX = x;
    dc->curY = y;
    const GdiObject* pen = FindObject(dc->pen);
    if (pen == nullptr || pen->kind != Kind::Pen || pen->hollow)
        return TRUE;
    const uint32_t ink = ToPixel(pen->color);
    const int width = pen->width, half = (width - 1) / 2;
    if (x0 == x || y0 == y) {
        // Straight across or down: the pen's squares from the first point to the one before
        // the last make one box (none for a line of no length). A line beside the clip ends
        // at its bounds.
        const int first = x0 == x ? y0 : x0, last = x0 == x ? y : x;
        const int low = first < last ? first : last + 1;
        const int high = first < last ? last - 1 : first;
        const Box line =
            x0 == x ? DeviceBox(*dc, x0 - half, low - half, x0 - half + width, high - half + width)
                    : DeviceBox(*dc, low - half, y0 - half, high - half + width, y0 - half + width);
        if (first != last)
            FillBox(*dc, line, ink);
        return TRUE;
    }
    // Bresenham from the current position; the end point itself is not drawn. A line wholly
    // outside the clip draws nothing: its pixels are not visited.
    Surface* s = TargetOf(*dc);
    const Box reach = DeviceBox(*dc, std::min(x0, x) - half, std::min(y0, y) - half,
                                std::max(x0, x) - half + width, std::max(y0, y) - half + width);
    if (s == nullptr || Intersect(reach, dc->clipBounds).empty())
        return TRUE;
    const int dx = std::abs(x - x0), sx = x0 < x ? 1 : -1;
    const int dy = -std::abs(y - y0), sy = y0 < y ? 1 : -1;
    int err = dx + dy;
    while (x0 != x || y0 != y) {
        for (int py = -half; py < width - half; ++py) {
            for (int px = -half; px < width - half; ++px)
                Plot(*dc, *s, x0 + dc->originX + px, y0 + dc->originY + py, ink);
        }
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x0 += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y0 += sy;
        }
    }
    return TRUE;
}

namespace {
// The surface pixel at a logical point, or null outside the surface or the clip.
uint32_t* PixelAt(Dc& dc, int x, int y) {
    Surface* s = TargetOf(dc);
    int dx = x + dc.originX, dy = y + dc.originY;
    if (s == nullptr || !dc.clipBounds.contains(dx, dy) || !dc.clip.contains(dx, dy))
        return nullptr;
    return s->find(dx, dy);
}
} // namespace

COLORREF GetPixel(HDC hdc, int x, int y) {
    Dc* dc = FindDc(hdc);
    uint32_t* pixel = dc ? PixelAt(*dc, x, y) : nullptr;
    return pixel ? ToColorRef(*pixel) : CLR_INVALID;
}

COLORREF SetPixel(HDC hdc, int x, int y, COLORREF color) {
    Dc* dc = FindDc(hdc);
    uint32_t* pixel = dc ? PixelAt(*dc, x, y) : nullptr;
    if (pixel == nullptr)
        return CLR_INVALID;
    *pixel = ToPixel(color);
    return color & 0x00FFFFFF;
}

// ---- Clipping and regions -------------------------------------------------------------

int ExcludeClipRect(HDC hdc, int left, int top, int right, int bottom) {
    Dc* dc = FindDc(hdc);
    if (dc == nullptr)
        return ERROR;
    const Box box = DeviceBox(*dc, left, top, right, bottom);
    if (Intersect(box, dc->clipBounds).empty())
        return dc->clipKind; // nothing of the clip is taken away
    dc->clip.subtract(box);
    ClipChanged(*dc);
    return dc->clipKind;
}

int IntersectClipRect(HDC hdc, int left, int top, int right, int bottom) {
    Dc* dc = FindDc(hdc);
    if (dc == nullptr)
        return ERROR;
    dc->clip.intersect(Region(DeviceBox(*dc, left, top, right, bottom)));
    ClipChanged(*dc);
    return dc->clipKind;
}

int GetClipBox(HDC hdc, LPRECT rect) {
    Dc* dc = FindDc(hdc);
    if (dc == nullptr || rect == nullptr)
        return ERROR;
    *rect = dc->clipBox;
    return dc->clipKind;
}

HRGN CreateRectRgn(int left, int top, int right, int bottom) {
    GdiObject* obj = AddObject(Kind::Region);
    if (obj == nullptr)
        return 0;
    obj->region = Region(Box{std::min(left, right), std::min(top, bottom), std::max(left, right),
                             std::max(top, bottom)});
    return obj->handle;
}

HRGN CreatePolygonRgn(const POINT* points, int count, int fillMode) {
    if (points == nullptr || count < 0 || (fillMode != ALTERNATE && fillMode != WINDING))
        return 0;
    GdiObject* obj = AddObject(Kind::Region);
    if (obj == nullptr)
        return 0;
    obj->region.setPolygon(points, count, fillMode);
    return obj->handle;
}

BOOL FillRgn(HDC hdc, HRGN region, HBRUSH brush) {
    Dc* dc = FindDc(hdc);
    GdiObject* rgn = FindObject(region);
    std::optional<COLORREF> color = BrushColor(brush);
    if (dc == nullptr || rgn == nullptr || rgn->kind != Kind::Region || !color)
        return FALSE;
    const BoxList& boxes = rgn->region.boxes();
    FillBoxes(*dc, {boxes.begin(), boxes.end()}, dc->originX, dc->originY, ToPixel(*color));
    return TRUE;
}

BOOL PtInRegion(HRGN region, int x, int y) {
    GdiObject* rgn = FindObject(region);
    return rgn && rgn->kind == Kind::Region && rgn->region.contains(x, y) ? TRUE : FALSE;
}
