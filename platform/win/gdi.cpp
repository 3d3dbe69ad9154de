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
#include <cstdlib>
#include <cstring>
#include <deque>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace win::detail {
namespace {

enum class Kind { Brush, Pen, Font, Region };

struct GdiObject {
    Kind kind = Kind::Brush;
    bool stock = false;
    bool hollow = false; // NULL_BRUSH, PS_NULL
    COLORREF color = 0;
    int width = 1;
    bool systemFont = false;
    LOGFONT logFont{};
    font::Face* face = nullptr; // realised on first use
    Region region;
    HGDIOBJ handle = 0; // of a created object while it lives (a reset frees it)
};

struct Dc {
    HWND hwnd = 0;
    int originX = 0, originY = 0;
    Region clip; // surface coordinates
    HBRUSH brush = 0;
    HPEN pen = 0;
    HFONT font = 0;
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

GdiState& Gdi() {
    static GdiState state;
    return state;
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

GdiObject* FindObject(HGDIOBJ h) {
    return HandleRecord<GdiObject>(h, HandleKind::Object);
}

Dc* FindDc(HDC hdc) {
    return HandleRecord<Dc>(hdc, HandleKind::Dc);
}

bool IsCreatedObject(HGDIOBJ h) {
    const GdiObject* obj = FindObject(h);
    return obj != nullptr && !obj->stock;
}

HGDIOBJ AddObject(GdiObject obj) {
    GdiObject* record = Gdi().objects.Take();
    *record = std::move(obj);
    HGDIOBJ h = AllocHandle(HandleKind::Object, record);
    if (h == 0) {
        Gdi().objects.Give(record);
        return 0;
    }
    record->handle = h;
    ++Gdi().stats.objects;
    return h;
}

// A brush handle resolved to a colour; system-colour brushes (COLOR_x + 1) follow the
// current system colours. Empty for hollow and unknown brushes.
std::optional<COLORREF> BrushColor(HBRUSH brush) {
    if (brush >= 1 && brush <= COLOR_BTNHIGHLIGHT + 1)
        return GetSysColor(brush - 1);
    GdiObject* obj = FindObject(brush);
    if (obj == nullptr || obj->kind != Kind::Brush || obj->hollow)
        return std::nullopt;
    return obj->color;
}

bool IsBrush(HGDIOBJ h) {
    if (h >= 1 && h <= COLOR_BTNHIGHLIGHT + 1)
        return true;
    GdiObject* obj = FindObject(h);
    return obj != nullptr && obj->kind == Kind::Brush;
}

font::Face& FaceOf(HFONT hfont) {
    GdiObject* obj = FindObject(hfont);
    if (obj == nullptr || obj->kind != Kind::Font || obj->systemFont)
        return font::SystemFace();
    if (obj->face == nullptr) {
        const LOGFONT& lf = obj->logFont;
        font::Request req;
        req.height = lf.lfHeight;
        req.weight = lf.lfWeight;
        req.italic = lf.lfItalic != 0;
        req.faceName.assign(lf.lfFaceName, strnlen(lf.lfFaceName, LF_FACESIZE));
        obj->face = &font::Realize(req);
    }
    return *obj->face;
}

Surface* TargetOf(const Dc& dc) {
    Window* w = FindWindow(dc.hwnd);
    return w ? &w->surface : nullptr;
}

// Sets count pixels, two at a time.
void FillRow(uint32_t* row, int count, uint32_t pixel) {
    const uint64_t two = (static_cast<uint64_t>(pixel) << 32) | pixel;
    int i = 0;
    for (; i + 4 <= count; i += 4) {
        std::memcpy(row + i, &two, sizeof two);
        std::memcpy(row + i + 2, &two, sizeof two);
    }
    for (; i < count; ++i)
        row[i] = pixel;
}

// Fills a box given in surface coordinates, clipped.
void FillBox(Dc& dc, const Box& box, COLORREF color) {
    Surface* s = TargetOf(dc);
    if (s == nullptr)
        return;
    uint32_t pixel = ToPixel(color);
    Box limit = Intersect(box, s->bounds);
    if (limit.empty())
        return;
    const auto fill = [pixel](uint32_t* first, ptrdiff_t stride, const Box part) {
        for (ptrdiff_t row = 0; row < part.bottom - part.top; ++row)
            FillRow(first + row * stride, part.right - part.left, pixel);
    };
    // Read once: the rows written below could alias the surface's fields. A surface of one
    // block (a window nothing overlaps) holds every box within its bounds.
    Surface::Block* const only = s->blocks.size() == 1 ? &s->blocks.front() : nullptr;
    uint32_t* const pixels = only ? only->pixels.data() : nullptr;
    const Box kept = only ? only->box : Box{};
    const ptrdiff_t stride = kept.right - kept.left;
    for (const Box& c : dc.clip.boxes()) {
        Box b = Intersect(limit, c);
        if (b.empty())
            continue;
        if (only != nullptr)
            fill(pixels + (b.top - kept.top) * stride + (b.left - kept.left), stride, b);
        else
            s->forEachKept(b, [&fill](Surface::Block& block, const Box part) {
                fill(block.at(part.left, part.top), block.width(), part);
            });
    }
}

void Plot(Dc& dc, Surface& s, int x, int y, uint32_t pixel) {
    uint32_t* kept = s.find(x, y);
    if (kept == nullptr || !dc.clip.contains(x, y))
        return;
    *kept = pixel;
}

Box DeviceBox(const Dc& dc, int left, int top, int right, int bottom) {
    return Box{left + dc.originX, top + dc.originY, right + dc.originX, bottom + dc.originY};
}

// Draws one line of text with its cell top-left at (x, y) in logical coordinates, the
// character at underlineAt (if any) underlined.
void DrawTextLine(Dc& dc, int x, int y, const std::string& text, int underlineAt) {
    font::Face& face = FaceOf(dc.font);
    const font::Metrics& m = face.metrics();
    int width = 0;
    for (char ch : text)
        width += face.glyph(static_cast<uint8_t>(ch)).advance;
    int dx = x + dc.originX, dy = y + dc.originY;
    if (dc.bkMode == OPAQUE && !text.empty() && !m.sheared) {
        FillBox(dc, Box{dx, dy, dx + width + m.overhang, dy + m.height}, dc.bkColor);
    } else if (dc.bkMode == OPAQUE && !text.empty()) {
        // A simulated italic fills its sheared cell, as GDI does.
        const int bold = m.overhang - font::ShearAt(0, m.height);
        for (int row = 0; row < m.height; ++row) {
            const int shift = font::ShearAt(row, m.height);
            FillBox(dc, Box{dx + shift, dy + row, dx + shift + width + bold, dy + row + 1},
                    dc.bkColor);
        }
    }
    Surface* s = TargetOf(dc);
    if (s == nullptr)
        return;
    uint32_t ink = ToPixel(dc.textColor);
    GdiObject* fontObj = FindObject(dc.font);
    bool underlineAll = fontObj && fontObj->kind == Kind::Font && fontObj->logFont.lfUnderline;
    bool strikeOut = fontObj && fontObj->kind == Kind::Font && fontObj->logFont.lfStrikeOut;
    // A glyph's ink is set where its box meets the surface and a clip box (the boxes are
    // disjoint); glyphs outside the clip's bounds cost one test.
    const Box visible = Intersect(s->bounds, dc.clip.bounds());
    // Read once: the rows written below could alias the surface's fields.
    Surface::Block* const only = s->blocks.size() == 1 ? &s->blocks.front() : nullptr;
    uint32_t* const pixels = only ? only->pixels.data() : nullptr;
    const Box kept = only ? only->box : Box{};
    const ptrdiff_t stride = kept.right - kept.left;
    int pen = dx;
    for (size_t i = 0; i < text.size(); ++i) {
        const font::Glyph& g = face.glyph(static_cast<uint8_t>(text[i]));
        const Box cell{pen + g.left, dy + g.top, pen + g.left + g.width, dy + g.top + g.height};
        const Box target = Intersect(cell, visible);
        const auto inkRows = [&g, cell, ink](uint32_t* row, ptrdiff_t rowStride, const Box part) {
            for (int y = part.top; y < part.bottom; ++y, row += rowStride) {
                const uint8_t* bits = g.bits.data() + static_cast<size_t>(y - cell.top) * g.width;
                for (int x = part.left; x < part.right; ++x) {
                    if (bits[x - cell.left])
                        row[x - part.left] = ink;
                }
            }
        };
        if (!target.empty()) {
            for (const Box& c : dc.clip.boxes()) {
                const Box b = Intersect(target, c);
                if (b.empty())
                    continue;
                if (only != nullptr)
                    inkRows(pixels + (b.top - kept.top) * stride + (b.left - kept.left), stride, b);
                else
                    s->forEachKept(b, [&inkRows](Surface::Block& block, const Box part) {
                        inkRows(block.at(part.left, part.top), block.width(), part);
                    });
            }
        }
        if (underlineAll || static_cast<int>(i) == underlineAt) {
            for (int col = 0; col < g.advance; ++col)
                Plot(dc, *s, pen + col, dy + m.underlineRow, ink);
        }
        if (strikeOut) {
            for (int col = 0; col < g.advance; ++col)
                Plot(dc, *s, pen + col, dy + m.strikeOutRow, ink);
        }
        pen += g.advance;
    }
}

// The extent of a text: its advances, and the overhang of a simulated bold or italic.
int TextWidth(HFONT hfont, const std::string& text) {
    font::Face& face = FaceOf(hfont);
    if (text.empty())
        return 0;
    int width = face.metrics().overhang;
    for (char ch : text)
        width += face.glyph(static_cast<uint8_t>(ch)).advance;
    return width;
}

bool SelectedAnywhere(HGDIOBJ h) {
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
    *dc = Dc{}; // a record given back keeps its clip's storage through this
    dc->hwnd = hwnd;
    dc->originX = originX;
    dc->originY = originY;
    dc->clip = clip;
    dc->brush = GetStockObject(WHITE_BRUSH);
    dc->pen = GetStockObject(BLACK_PEN);
    dc->font = GetStockObject(SYSTEM_FONT);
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
    std::erase(g.liveDcs, hdc);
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
    if (IsBrush(object)) {
        HGDIOBJ old = dc->brush;
        dc->brush = object;
        return old;
    }
    GdiObject* obj = FindObject(object);
    if (obj == nullptr)
        return 0;
    HGDIOBJ old = 0;
    switch (obj->kind) {
    case Kind::Pen:
        old = dc->pen;
        dc->pen = object;
        return old;
    case Kind::Font:
        old = dc->font;
        dc->font = object;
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
        return static_cast<HGDIOBJ>(dc->clip.kind());
    }
    case Kind::Brush: break;
    }
    return 0;
}

BOOL DeleteObject(HGDIOBJ object) {
    auto& g = Gdi();
    GdiObject* obj = FindObject(object);
    if ((obj != nullptr && obj->stock) || (object >= 1 && object <= COLOR_BTNHIGHLIGHT + 1))
        return TRUE;
    if (obj == nullptr || SelectedAnywhere(object)) {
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
    GdiObject obj;
    obj.color = color & 0x00FFFFFF;
    return AddObject(std::move(obj));
}

HPEN CreatePen(int style, int width, COLORREF color) {
    GdiObject obj;
    obj.kind = Kind::Pen;
    obj.hollow = style == PS_NULL;
    obj.width = std::max(width, 1);
    obj.color = color & 0x00FFFFFF;
    return AddObject(std::move(obj));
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
    GdiObject obj;
    obj.kind = Kind::Font;
    obj.logFont = *logFont;
    obj.logFont.lfFaceName[LF_FACESIZE - 1] = 0;
    return AddObject(std::move(obj));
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
    std::string s = text && count > 0 ? std::string(text, strnlen(text, count)) : std::string();
    int height = FaceOf(dc->font).metrics().height;
    return MAKELONG(static_cast<WORD>(TextWidth(dc->font, s)), static_cast<WORD>(height));
}

BOOL GetTextMetrics(HDC hdc, TEXTMETRIC* tm) {
    Dc* dc = FindDc(hdc);
    if (dc == nullptr || tm == nullptr)
        return FALSE;
    const win::font::Metrics& m = FaceOf(dc->font).metrics();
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
    DrawTextLine(*dc, x, y, std::string(text, strnlen(text, count)), -1);
    return TRUE;
}

int DrawText(HDC hdc, LPCSTR text, int count, LPRECT rect, UINT format) {
    Dc* dc = FindDc(hdc);
    if (dc == nullptr || text == nullptr || rect == nullptr)
        return 0;
    std::string raw = count < 0 ? std::string(text) : std::string(text, strnlen(text, count));
    // Lines: the whole text for DT_SINGLELINE, else split at CR, LF or CR LF. A text of one
    // line that is not to be broken is drawn as it is, without a list of lines.
    std::vector<std::string> lines;
    const bool oneLine =
        (format & DT_SINGLELINE) ||
        (raw.find_first_of("\r\n") == std::string::npos && !(format & DT_WORDBREAK));
    if (!oneLine) {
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
    }
    if (!oneLine && (format & DT_WORDBREAK)) {
        // Lines wider than the rectangle break at blanks; a word wider than it stands alone.
        const int limit = rect->right - rect->left;
        std::vector<std::string> wrapped;
        for (const std::string& line : lines) {
            std::string current;
            size_t i = 0;
            while (i <= line.size()) {
                size_t end = line.find(' ', i);
                if (end == std::string::npos)
                    end = line.size();
                std::string word = line.substr(i, end - i);
                std::string candidate = current.empty() ? word : current + " " + word;
                if (!current.empty() && TextWidth(dc->font, candidate) > limit) {
                    wrapped.push_back(current);
                    current = word;
                } else {
                    current = candidate;
                }
                i = end + 1;
            }
            wrapped.push_back(current);
        }
        lines.swap(wrapped);
    }
    const std::string* const firstLine = oneLine ? &raw : lines.data();
    const size_t lineCount = oneLine ? 1 : lines.size();
    const int lineHeight = FaceOf(dc->font).metrics().height;
    const int total = lineHeight * static_cast<int>(lineCount);
    int y = rect->top;
    if (format & DT_SINGLELINE) {
        if (format & DT_VCENTER)
            y = rect->top + (rect->bottom - rect->top - lineHeight) / 2;
        else if (format & DT_BOTTOM)
            y = rect->bottom - lineHeight;
    }
    int widest = 0;
    Region savedClip = dc->clip;
    bool clip = (format & (DT_NOCLIP | DT_CALCRECT)) == 0;
    if (clip)
        dc->clip.intersect(
            Region(DeviceBox(*dc, rect->left, rect->top, rect->right, rect->bottom)));
    for (size_t n = 0; n < lineCount; ++n) {
        const std::string& line = firstLine[n];
        // '&' marks the next character as a mnemonic and "&&" is a literal ampersand.
        std::string shown;
        int underlineAt = -1;
        for (size_t i = 0; i < line.size(); ++i) {
            if (line[i] == '&' && (format & DT_NOPREFIX) == 0) {
                if (i + 1 < line.size() && line[i + 1] != '&')
                    underlineAt = static_cast<int>(shown.size());
                if (i + 1 < line.size() && line[i + 1] == '&')
                    ++i;
                else
                    continue;
            }
            shown += line[i];
        }
        int width = TextWidth(dc->font, shown);
        widest = std::max(widest, width);
        int x = rect->left;
        if (format & DT_CENTER)
            x = rect->left + (rect->right - rect->left - width) / 2;
        else if (format & DT_RIGHT)
            x = rect->right - width;
        if ((format & DT_CALCRECT) == 0)
            DrawTextLine(*dc, x, y, shown, underlineAt);
        y += lineHeight;
    }
    dc->clip = std::move(savedClip);
    if (format & DT_CALCRECT) {
        rect->right = static_cast<int16_t>(rect->left + widest);
        rect->bottom = static_cast<int16_t>(rect->top + total);
    }
    return total;
}

// ---- Rectangles, lines, pixels --------------------------------------------------------

int FillRect(HDC hdc, const RECT* rect, HBRUSH brush) {
    Dc* dc = FindDc(hdc);
    if (dc == nullptr || rect == nullptr)
        return 0;
    std::optional<COLORREF> color = BrushColor(brush);
    if (!color)
        return 0;
    FillBox(*dc, DeviceBox(*dc, rect->left, rect->top, rect->right, rect->bottom), *color);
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

BOOL LineTo(HDC hdc, int x, int y) {
    Dc* dc = FindDc(hdc);
    if (dc == nullptr)
        return FALSE;
    GdiObject* pen = FindObject(dc->pen);
    Surface* s = TargetOf(*dc);
    if (pen && pen->kind == Kind::Pen && !pen->hollow && s) {
        // Bresenham from the current position; the end point itself is not drawn.
        uint32_t ink = ToPixel(pen->color);
        int x0 = dc->curX, y0 = dc->curY;
        int dx = std::abs(x - x0), sx = x0 < x ? 1 : -1;
        int dy = -std::abs(y - y0), sy = y0 < y ? 1 : -1;
        int err = dx + dy;
        int half = (pen->width - 1) / 2;
        // A line wholly outside the clip draws nothing: its pixels are not visited.
        const Box reach =
            DeviceBox(*dc, std::min(x0, x) - half, std::min(y0, y) - half,
                      std::max(x0, x) - half + pen->width, std::max(y0, y) - half + pen->width);
        const bool visible = !Intersect(reach, dc->clip.bounds()).empty();
        while (visible && (x0 != x || y0 != y)) {
            for (int py = -half; py < pen->width - half; ++py) {
                for (int px = -half; px < pen->width - half; ++px)
                    Plot(*dc, *s, x0 + dc->originX + px, y0 + dc->originY + py, ink);
            }
            int e2 = 2 * err;
            if (e2 >= dy) {
                err += dy;
                x0 += sx;
            }
            if (e2 <= dx) {
                err += dx;
                y0 += sy;
            }
        }
    }
    dc->curX = x;
    dc->curY = y;
    return TRUE;
}

namespace {
// The surface pixel at a logical point, or null outside the surface or the clip.
uint32_t* PixelAt(Dc& dc, int x, int y) {
    Surface* s = TargetOf(dc);
    int dx = x + dc.originX, dy = y + dc.originY;
    uint32_t* kept = s != nullptr ? s->find(dx, dy) : nullptr;
    if (kept == nullptr || !dc.clip.contains(dx, dy))
        return nullptr;
    return kept;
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
    dc->clip.subtract(Region(DeviceBox(*dc, left, top, right, bottom)));
    return dc->clip.kind();
}

int IntersectClipRect(HDC hdc, int left, int top, int right, int bottom) {
    Dc* dc = FindDc(hdc);
    if (dc == nullptr)
        return ERROR;
    dc->clip.intersect(Region(DeviceBox(*dc, left, top, right, bottom)));
    return dc->clip.kind();
}

int GetClipBox(HDC hdc, LPRECT rect) {
    Dc* dc = FindDc(hdc);
    if (dc == nullptr || rect == nullptr)
        return ERROR;
    Box b = dc->clip.bounds();
    if (b.empty())
        SetRectEmpty(rect);
    else
        SetRect(rect, b.left - dc->originX, b.top - dc->originY, b.right - dc->originX,
                b.bottom - dc->originY);
    return dc->clip.kind();
}

HRGN CreateRectRgn(int left, int top, int right, int bottom) {
    GdiObject obj;
    obj.kind = Kind::Region;
    obj.region = Region(Box{std::min(left, right), std::min(top, bottom), std::max(left, right),
                            std::max(top, bottom)});
    return AddObject(std::move(obj));
}

HRGN CreatePolygonRgn(const POINT* points, int count, int fillMode) {
    if (points == nullptr || count < 0 || (fillMode != ALTERNATE && fillMode != WINDING))
        return 0;
    GdiObject obj;
    obj.kind = Kind::Region;
    obj.region = Region::FromPolygon(points, count, fillMode);
    return AddObject(std::move(obj));
}

BOOL FillRgn(HDC hdc, HRGN region, HBRUSH brush) {
    Dc* dc = FindDc(hdc);
    GdiObject* rgn = FindObject(region);
    std::optional<COLORREF> color = BrushColor(brush);
    if (dc == nullptr || rgn == nullptr || rgn->kind != Kind::Region || !color)
        return FALSE;
    Region area = rgn->region;
    area.offset(dc->originX, dc->originY);
    for (const Box& b : area.boxes())
        FillBox(*dc, b, *color);
    return TRUE;
}

BOOL PtInRegion(HRGN region, int x, int y) {
    GdiObject* rgn = FindObject(region);
    return rgn && rgn->kind == Kind::Region && rgn->region.contains(x, y) ? TRUE : FALSE;
}
