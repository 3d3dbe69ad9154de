// font.h - glyphs for the GDI.
//
// A logical font (face name, height, weight, italic) is realised as a Face: a strike of the
// Windows raster fonts (FNT files) when the face is one of them, otherwise the installed free
// font that stands in for it, at a fixed pixel size, with monochrome glyphs for the 256 code
// page 1252 bytes and Windows-style metrics. Faces are cached for the process. The strikes
// come from a table written at build time (fontface.h); what it lacks is loaded with
// FreeType and fontconfig, the only users of those libraries (fontload.cpp).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace win::font {

struct Glyph {
    int advance = 0; // pen movement in pixels
    int left = 0;    // first bitmap column relative to the pen position
    int top = 0;     // first bitmap row relative to the top of the character cell
    int width = 0;
    int height = 0;
    std::vector<uint8_t> bits; // width * height, row after row, 1 = ink
};

struct Metrics {
    int height = 0; // cell height: ascent + descent
    int ascent = 0; // cell top to baseline
    int descent = 0;
    int internalLeading = 0; // cell height less the character height
    int externalLeading = 0;
    int aveCharWidth = 0; // a raster font's own figure, else the advance of 'x'
    int maxCharWidth = 0;
    int weight = 400;
    bool italic = false;
    // Extra width of every string, from the bold and italic simulations (tmOverhang); the
    // glyph bitmaps already carry the simulated ink, the advances stay the font's own.
    int overhang = 0;
    bool sheared = false; // a simulated italic: each row of the cell moves ShearAt pixels right
    int underlineRow = 0; // the rows of the underline and the strike-out, from the cell top
    int strikeOutRow = 0;
    // As TEXTMETRIC has them: the low bit of pitchAndFamily set means variable pitch.
    uint8_t pitchAndFamily = 0x21; // variable pitch, FF_SWISS
    uint8_t firstChar = 0x20, lastChar = 0xFF, defaultChar = 0x80, breakChar = 0x20;
};

class Face {
public:
    virtual ~Face() = default;
    virtual const Metrics& metrics() const = 0;
    // The glyph of a code page 1252 byte; the reference stays valid for the process.
    virtual const Glyph& glyph(uint8_t ch) = 0;
    virtual const std::string& family() const = 0; // as fontconfig names it
    virtual const std::string& file() const = 0;
    virtual int pixelSize() const = 0; // the em height; a raster font's character height
};

struct Request {
    int height = 0; // LOGFONT rule: < 0 em height in pixels, > 0 cell height, 0 default
    int weight = 400;
    bool italic = false;
    std::string faceName; // Windows face name, e.g. "MS Sans Serif"; empty = default
};

// The shift of GDI's simulated italic at a row of a cell: one pixel right for every two rows
// above the bottom row.
int ShearAt(int row, int cellHeight);

// The folder of the Windows raster fonts (VESKOT_RASTER_FONTS, else where Debian's fonts-wine
// puts them).
std::string RasterFontFolder();

// Never fails: a face that cannot be found falls back to the X11 bitmaps, then to the
// scalable default; the first time MS Sans Serif or System has no raster font, standard
// error says which font stands in.
Face& Realize(const Request& request);
// The Windows 3.1 system font (SYSTEM_FONT).
Face& SystemFace();

} // namespace win::font
