// fontface.h - what the font mapper, the font loader and the strike table share, none of it
// FreeType or fontconfig: the stored face, GDI's simulations, the Windows face names, the
// Windows 3.1 choice of a raster strike, the table the build writes and the loader's seam.
//
// A face is served from the table when the table has it and (where fonts are loaded at run
// time) the table was made from the fonts this machine would load; otherwise the loader finds
// and reads it. Both give the same glyphs and metrics for the same strike.
#pragma once

#include "font.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace win::font {

// Larger requests are clamped, so that a glyph set stays a few megabytes at most.
constexpr int kMaxPixels = 256;
// Height 0: the character height of 8 point at 96 dpi, the X11 strike that stands in for it,
// or the scalable size of that cell.
constexpr int kDefaultCharHeight = 11;
constexpr int kDefaultStrikePixels = 12;
constexpr int kDefaultScalablePixels = 11;

// Every face is built once, in full: the metrics need every advance anyway.
class StoredFace final : public Face {
public:
    StoredFace(std::string family, std::string file, int pixelSize)
        : family_(std::move(family)), file_(std::move(file)), pixelSize_(pixelSize) {}

    const Metrics& metrics() const override { return metrics_; }
    const Glyph& glyph(uint8_t ch) override { return glyphs_[ch]; }
    const std::string& family() const override { return family_; }
    const std::string& file() const override { return file_; }
    int pixelSize() const override { return pixelSize_; }

    Metrics metrics_;
    std::array<Glyph, 256> glyphs_;

private:
    std::string family_;
    std::string file_;
    int pixelSize_;
};

// The families other faces fall back to: X11 bitmap strikes, then a scalable font.
enum class Family { Helvetica, Times, Courier };

struct FamilyNames {
    const char* bitmap;
    const char* scalable;
};
FamilyNames NamesOf(Family family);

// The faces the mapper knows by name, in alphabetical order; any other falls back to Helvetica.
inline constexpr std::pair<const char*, Family> kFaceNames[] = {
    {"Arial", Family::Helvetica},         {"Courier", Family::Courier},
    {"Courier New", Family::Courier},     {"Helv", Family::Helvetica},
    {"MS Sans Serif", Family::Helvetica}, {"System", Family::Helvetica},
    {"Times New Roman", Family::Times},   {"Tms Rmn", Family::Times},
};

std::string Lowercase(std::string text);

// A request reduced to what decides the face.
struct Key {
    std::string raster; // a raster family of the folder (lower case), or empty
    Family family;
    bool bold;
    bool italic;
    int height; // clamped to +-kMaxPixels
    // Spelled out: the web build's C++ library has no <=> for strings.
    bool operator<(const Key& o) const {
        return std::tie(raster, family, bold, italic, height) <
               std::tie(o.raster, o.family, o.bold, o.italic, o.height);
    }
};

// The raster family a Windows face name asks for, in lower case: Helv is MS Sans Serif's old
// name, and a font without a face name gets it too; other names are looked up as they are.
std::string RasterFamilyOf(const std::string& faceName);
// The key of a request, given whether its raster family is one the folder has.
Key KeyOf(const Request& request, bool rasterFamilyKnown);

// One strike of a Windows raster font (FNT) for code page 1252 at 96 dpi.
struct RasterStrike {
    std::string file;
    int index = 0; // the face of the file
    int cell = 0;
    int charHeight = 0;
};

// The raster families of the folder, by lower-case name.
struct RasterFamily {
    std::string name; // as its files name it
    // Western files first (vgasys.fon before the regional svgasys.fon that carries the same
    // strike), then by name, so that the choice never depends on the order of a scan.
    std::vector<RasterStrike> strikes;
};
using RasterFamilies = std::map<std::string, RasterFamily>;

// The strike Windows 3.1 maps the key to: the one whose character height (a negative height)
// or cell height (a positive one) is nearest, of two as near the smaller; null when the
// family has none.
const RasterStrike* NearestRaster(const std::vector<RasterStrike>& strikes, const Key& key);

// Nearer to the target wins; of two as near, the larger (the choice among X11 strikes).
bool Nearer(int candidate, int best, int target);

// What GDI simulates for a raster font that lacks the weight or the slant asked for.
struct Simulation {
    bool bold = false;
    bool italic = false;
    auto operator<=>(const Simulation&) const = default;
};

// The underline and strike-out rows of the metrics' cell.
void PlaceLines(Metrics& m);
// The metrics of a face that is no raster font, from its ascent, descent and advances.
void FinishMetrics(StoredFace& face, bool bold, bool italic);
// Cuts a glyph's bitmap to the box of its ink.
void TrimToInk(Glyph& g);
// A raster strike as GDI draws it with the simulation: bold drawn a second time one pixel to
// the right, italic sheared; strike is the font's own (its glyphs cut to their ink).
std::unique_ptr<StoredFace> Simulate(const StoredFace& strike, Simulation simulation);
// Every glyph an empty box in an 8 x 13 cell: text stays measurable and visible.
std::unique_ptr<StoredFace> BuildBoxFace();

// ---- The strike table -----------------------------------------------------------------
// Written at build time by tools/fontstrikes from the installed fonts; glyph bits packed.

struct TableGlyph {
    int8_t advance, left, top;
    uint8_t width, height;
};

struct TableStrike {
    const char* family; // as Face::family() gives it
    const char* file;
    int index;     // the face of the file
    int fixedSize; // the strike of the face
    int pixelSize;
    Metrics metrics;     // a raster strike's own, before any simulation
    uint32_t firstGlyph; // 256 glyphs of kGlyphs from here
    uint32_t firstBit;   // the glyphs' bits in order, row after row, from this bit of kBits
};

struct TableRasterFamily {
    const char* lower;
    const char* name;
    uint16_t first, count; // of the strikes, in the mapper's order
};

// Requests of a fallback family, weight and slant with heights from..to (as Key::height)
// map to one X11 strike.
struct TableRun {
    uint8_t family; // Family
    bool bold, italic;
    int16_t from, to;
    uint16_t strike;
};

// A font file the table was made from, as it was then.
struct TableFile {
    const char* path;
    int64_t size;
    int64_t mtime; // seconds
};

template <typename T> struct TableSpan {
    const T* data;
    size_t size;
    const T* begin() const { return data; }
    const T* end() const { return data + size; }
};

struct FontTable {
    const char* rasterFolder;  // where the raster strikes were found
    const char* fontconfigEnv; // FONTCONFIG_FILE, _PATH and _SYSROOT then, one a line
    TableSpan<TableRasterFamily> rasterFamilies;
    TableSpan<TableRun> runs;
    TableSpan<TableStrike> strikes;
    TableSpan<TableGlyph> glyphs;
    TableSpan<uint8_t> bits;
    TableSpan<TableFile> rasterFiles;
    TableSpan<TableFile> bitmapFiles;
};

extern const FontTable kFontTable;

// The face of a strike of the table, as the font file gives it.
std::unique_ptr<StoredFace> FaceOf(const FontTable& table, const TableStrike& strike);
// The fontconfig environment, as FontTable::fontconfigEnv records it.
std::string FontconfigEnvironment();

// ---- The loader -----------------------------------------------------------------------

// Finds and reads fonts at run time (FreeType and fontconfig); what the table lacks or was
// not made from comes from here.
class Loader {
public:
    virtual ~Loader() = default;
    // Whether the file is as the table recorded it.
    virtual bool Unchanged(const TableFile& file) = 0;
    virtual const RasterFamilies& ListRaster() = 0;
    // A raster strike of the (lower-case) family as its font gives it, glyphs cut to their
    // ink; null when unreadable.
    virtual std::unique_ptr<StoredFace> ReadRaster(const RasterStrike& strike,
                                                   const std::string& family) = 0;
    // The X11 strike of the key's family, or else its scalable stand-in; null for neither.
    virtual Face* FindBitmap(const Key& key) = 0;
    virtual Face* FindScalable(const Key& key) = 0;
};

// The process's loader; null where fonts come from the table alone (the web build).
Loader* FontLoader();

} // namespace win::font
