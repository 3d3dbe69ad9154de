// font.cpp - realises logical fonts with fontconfig and FreeType.
//
// Offers win::font::Realize, SystemFace and RasterFontFolder: the Windows raster fonts (FNT
// files: MS Sans Serif, System, Courier, Small Fonts, ...) mapped as Windows 3.1 maps raster
// fonts, with GDI's bold and italic simulations; for other faces the X11 Helvetica, Times
// and Courier bitmap strikes, DejaVu at a matching size when those are missing, and a face
// of empty boxes when no font can be loaded at all.

#include "font.h"

#include "winhost.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_WINFONTS_H

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

namespace win::font {
namespace {

// Where Debian's fonts-wine installs the Windows raster fonts.
constexpr char kRasterFontFolder[] = "/usr/share/wine/fonts";

// The system configuration plus one rule: bitmap fonts are accepted, whatever the system
// rejects (an acceptfont overrides every rejectfont). The raster font folder is added to it
// as the application's fonts, so that no folder name needs to be written as XML.
constexpr char kFontConfig[] = R"(<?xml version="1.0"?>
<!DOCTYPE fontconfig SYSTEM "urn:fontconfig:fonts.dtd">
<fontconfig>
  <include ignore_missing="yes">fonts.conf</include>
  <selectfont>
    <acceptfont>
      <pattern><patelt name="scalable"><bool>false</bool></patelt></pattern>
    </acceptfont>
  </selectfont>
</fontconfig>
)";

// Larger requests are clamped, so that a glyph set stays a few megabytes at most.
constexpr int kMaxPixels = 256;
// Height 0: the character height of 8 point at 96 dpi, the X11 strike that stands in for it,
// or the scalable size of that cell.
constexpr int kDefaultCharHeight = 11;
constexpr int kDefaultStrikePixels = 12;
constexpr int kDefaultScalablePixels = 11;
// One load mode for every glyph, so that advances never depend on how a glyph was asked for.
constexpr FT_Int32 kLoadFlags = FT_LOAD_RENDER | FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME;

enum class Family { Helvetica, Times, Courier };

struct FamilyNames {
    const char* bitmap;
    const char* scalable;
};

FamilyNames NamesOf(Family family) {
    switch (family) {
    case Family::Times: return {"Times", "DejaVu Serif"};
    case Family::Courier: return {"Courier", "DejaVu Sans Mono"};
    case Family::Helvetica: break;
    }
    return {"Helvetica", "DejaVu Sans"};
}

bool EqualsIgnoreCase(const std::string& text, const char* name) {
    const auto lower = [](unsigned char c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; };
    size_t i = 0;
    for (; i < text.size() && name[i] != '\0'; ++i) {
        if (lower(static_cast<unsigned char>(text[i])) !=
            lower(static_cast<unsigned char>(name[i])))
            return false;
    }
    return i == text.size() && name[i] == '\0';
}

// The faces the mapper knows by name, in alphabetical order; any other falls back to Helvetica.
constexpr std::pair<const char*, Family> kFaceNames[] = {
    {"Arial", Family::Helvetica},         {"Courier", Family::Courier},
    {"Courier New", Family::Courier},     {"Helv", Family::Helvetica},
    {"MS Sans Serif", Family::Helvetica}, {"System", Family::Helvetica},
    {"Times New Roman", Family::Times},   {"Tms Rmn", Family::Times},
};

Family FamilyOf(const std::string& faceName) {
    for (const auto& [name, family] : kFaceNames) {
        if (EqualsIgnoreCase(faceName, name))
            return family;
    }
    return EqualsIgnoreCase(faceName, "Times") ? Family::Times : Family::Helvetica;
}

std::string Lowercase(std::string text) {
    for (char& ch : text)
        ch = ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch - 'A' + 'a') : ch;
    return text;
}

// The raster family a Windows face name asks for, in lower case: Helv is MS Sans Serif's old
// name, and a font without a face name gets it too; other names are looked up as they are.
std::string RasterFamilyOf(const std::string& faceName) {
    if (faceName.empty() || EqualsIgnoreCase(faceName, "Helv"))
        return "ms sans serif";
    return Lowercase(faceName);
}

// A request reduced to what decides the face.
struct Key {
    std::string raster; // a raster family of the folder, or empty
    Family family;
    bool bold;
    bool italic;
    int height;
    auto operator<=>(const Key&) const = default;
};

int RoundPixels(FT_Pos value26_6) {
    return static_cast<int>((value26_6 + 32) >> 6);
}

struct FtFaceDone {
    void operator()(FT_Face face) const { FT_Done_Face(face); }
};
using FtFacePtr = std::unique_ptr<std::remove_pointer_t<FT_Face>, FtFaceDone>;
struct FcPatternDone {
    void operator()(FcPattern* pattern) const { FcPatternDestroy(pattern); }
};
using FcPatternPtr = std::unique_ptr<FcPattern, FcPatternDone>;
struct FcFontSetDone {
    void operator()(FcFontSet* set) const { FcFontSetDestroy(set); }
};
using FcFontSetPtr = std::unique_ptr<FcFontSet, FcFontSetDone>;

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

// The underline one row below the baseline (on the last row when the cell has no room), the
// strike-out a third of the ascent above it.
void PlaceLines(Metrics& m) {
    m.underlineRow = std::min(m.ascent + 1, std::max(0, m.height - 1));
    m.strikeOutRow = m.ascent - m.ascent / 3;
}

void FinishMetrics(StoredFace& face, bool bold, bool italic) {
    Metrics& m = face.metrics_;
    m.height = m.ascent + m.descent;
    m.internalLeading = std::max(0, m.height - face.pixelSize());
    m.aveCharWidth = face.glyphs_['x'].advance;
    for (const Glyph& g : face.glyphs_)
        m.maxCharWidth = std::max(m.maxCharWidth, g.advance);
    m.weight = bold ? 700 : 400;
    m.italic = italic;
    PlaceLines(m);
}

Glyph RenderGlyph(FT_Face face, FT_UInt index, int ascent) {
    Glyph out;
    if (FT_Load_Glyph(face, index, kLoadFlags) != 0)
        return out; // nothing drawn, no advance
    const FT_GlyphSlot slot = face->glyph;
    const FT_Bitmap& bitmap = slot->bitmap;
    out.advance = RoundPixels(slot->advance.x);
    out.left = slot->bitmap_left;
    out.top = ascent - slot->bitmap_top;
    if (bitmap.pixel_mode != FT_PIXEL_MODE_MONO && bitmap.pixel_mode != FT_PIXEL_MODE_GRAY)
        return out; // colour strikes have no monochrome form
    out.width = static_cast<int>(bitmap.width);
    out.height = static_cast<int>(bitmap.rows);
    out.bits.resize(static_cast<size_t>(out.width) * out.height);
    const int pitch = std::abs(bitmap.pitch);
    for (int y = 0; y < out.height; ++y) {
        // A negative pitch stores the rows bottom-up.
        const int row = bitmap.pitch < 0 ? out.height - 1 - y : y;
        const unsigned char* src = bitmap.buffer + static_cast<ptrdiff_t>(row) * pitch;
        for (int x = 0; x < out.width; ++x) {
            const bool ink = bitmap.pixel_mode == FT_PIXEL_MODE_MONO
                                 ? (src[x >> 3] & (0x80 >> (x & 7))) != 0
                                 : src[x] >= 128;
            out.bits[static_cast<size_t>(y) * out.width + x] = ink ? 1 : 0;
        }
    }
    return out;
}

// Ascent and descent of the size selected in the face, in whole pixels. A strike states
// its own; for an outline font FreeType rounds them outwards, which makes the cell a pixel
// taller than the design, so they are rounded from the scaled design values instead.
std::pair<int, int> CellOf(FT_Face face) {
    const FT_Size_Metrics& size = face->size->metrics;
    if (!FT_IS_SCALABLE(face))
        return {RoundPixels(size.ascender), RoundPixels(-size.descender)};
    return {RoundPixels(FT_MulFix(face->ascender, size.y_scale)),
            RoundPixels(-FT_MulFix(face->descender, size.y_scale))};
}

std::unique_ptr<StoredFace> BuildFace(FT_Face face, std::string family, std::string file,
                                      int pixelSize) {
    auto out = std::make_unique<StoredFace>(std::move(family), std::move(file), pixelSize);
    std::tie(out->metrics_.ascent, out->metrics_.descent) = CellOf(face);
    for (int ch = 0; ch < 256; ++ch)
        out->glyphs_[ch] =
            RenderGlyph(face, FT_Get_Char_Index(face, Cp1252ToUnicode(static_cast<uint8_t>(ch))),
                        out->metrics_.ascent);
    FinishMetrics(*out, (face->style_flags & FT_STYLE_FLAG_BOLD) != 0,
                  (face->style_flags & FT_STYLE_FLAG_ITALIC) != 0);
    return out;
}

// What GDI simulates for a raster font that lacks the weight or the slant asked for.
struct Simulation {
    bool bold = false;
    bool italic = false;
    auto operator<=>(const Simulation&) const = default;
};

// GDI's bold: the glyph drawn a second time one pixel to the right.
void Embolden(Glyph& g) {
    if (g.width == 0)
        return;
    const int width = g.width + 1;
    std::vector<uint8_t> bits(static_cast<size_t>(width) * g.height);
    for (int y = 0; y < g.height; ++y) {
        const uint8_t* src = g.bits.data() + static_cast<size_t>(y) * g.width;
        uint8_t* dst = bits.data() + static_cast<size_t>(y) * width;
        for (int x = 0; x < g.width; ++x) {
            dst[x] |= src[x];
            dst[x + 1] |= src[x];
        }
    }
    g.width = width;
    g.bits = std::move(bits);
}

// GDI's italic: the rows of the glyph sheared to the right.
void Shear(Glyph& g, int cellHeight) {
    if (g.width == 0)
        return;
    const int width = g.width + ShearAt(g.top, cellHeight);
    std::vector<uint8_t> bits(static_cast<size_t>(width) * g.height);
    for (int y = 0; y < g.height; ++y) {
        const int shift = ShearAt(g.top + y, cellHeight);
        std::copy_n(g.bits.begin() + static_cast<ptrdiff_t>(y) * g.width, g.width,
                    bits.begin() + static_cast<ptrdiff_t>(y) * width + shift);
    }
    g.width = width;
    g.bits = std::move(bits);
}

// Cuts a glyph's bitmap to the box of its ink (a raster font's bitmaps span the whole cell),
// so that drawing visits only pixels that may be set.
void TrimToInk(Glyph& g) {
    int left = g.width, right = -1, top = g.height, bottom = -1;
    for (int y = 0; y < g.height; ++y) {
        for (int x = 0; x < g.width; ++x) {
            if (g.bits[static_cast<size_t>(y) * g.width + x]) {
                left = std::min(left, x);
                right = std::max(right, x);
                top = std::min(top, y);
                bottom = std::max(bottom, y);
            }
        }
    }
    const int width = std::max(0, right - left + 1);
    const int height = std::max(0, bottom - top + 1);
    std::vector<uint8_t> bits(static_cast<size_t>(width) * height);
    for (int y = 0; y < height; ++y)
        std::copy_n(g.bits.begin() + static_cast<ptrdiff_t>(top + y) * g.width + left, width,
                    bits.begin() + static_cast<ptrdiff_t>(y) * width);
    g.left += width > 0 ? left : 0;
    g.top += height > 0 ? top : 0;
    g.width = width;
    g.height = height;
    g.bits = std::move(bits);
}

// A strike of a Windows raster font: metrics from its header, glyphs and advances from its
// bitmaps and width table, looked up by the code page 1252 byte itself.
std::unique_ptr<StoredFace> BuildRasterFace(FT_Face face, const FT_WinFNT_HeaderRec& header,
                                            std::string family, std::string file,
                                            Simulation simulation) {
    const int charHeight = header.pixel_height - header.internal_leading;
    auto out = std::make_unique<StoredFace>(std::move(family), std::move(file), charHeight);
    Metrics& m = out->metrics_;
    m.height = header.pixel_height;
    m.ascent = header.ascent;
    m.descent = header.pixel_height - header.ascent;
    m.internalLeading = header.internal_leading;
    m.externalLeading = header.external_leading;
    m.aveCharWidth = header.avg_width;
    m.maxCharWidth = header.max_width;
    m.weight = simulation.bold ? FW_BOLD : header.weight;
    m.italic = simulation.italic || header.italic != 0;
    m.overhang = (simulation.bold ? 1 : 0) + (simulation.italic ? ShearAt(0, m.height) : 0);
    m.sheared = simulation.italic;
    m.pitchAndFamily = header.pitch_and_family;
    m.firstChar = header.first_char;
    m.lastChar = header.last_char;
    // The header counts the default and the break character from the first one.
    m.defaultChar = static_cast<uint8_t>(header.first_char + header.default_char);
    m.breakChar = static_cast<uint8_t>(header.first_char + header.break_char);
    PlaceLines(m);
    for (int ch = 0; ch < 256; ++ch) {
        Glyph& g = out->glyphs_[ch];
        // Bytes outside the font's range get its glyph 0, the default character.
        g = RenderGlyph(face, FT_Get_Char_Index(face, static_cast<FT_ULong>(ch)), m.ascent);
        if (simulation.bold)
            Embolden(g);
        if (simulation.italic)
            Shear(g, m.height);
        TrimToInk(g);
    }
    return out;
}

// Every glyph an empty box in an 8 x 13 cell: text stays measurable and visible.
std::unique_ptr<StoredFace> BuildBoxFace() {
    auto out = std::make_unique<StoredFace>("", "", 11);
    out->metrics_.ascent = 10;
    out->metrics_.descent = 3;
    Glyph box;
    box.advance = 8;
    box.left = 1;
    box.top = 2;
    box.width = 6;
    box.height = 8;
    box.bits.resize(static_cast<size_t>(box.width) * box.height);
    for (int y = 0; y < box.height; ++y) {
        for (int x = 0; x < box.width; ++x) {
            const bool edge = x == 0 || y == 0 || x == box.width - 1 || y == box.height - 1;
            box.bits[static_cast<size_t>(y) * box.width + x] = edge ? 1 : 0;
        }
    }
    out->glyphs_.fill(box);
    FinishMetrics(*out, false, false);
    return out;
}

// Nearer to the target wins; of two as near, the larger.
bool Nearer(int candidate, int best, int target) {
    const int dc = std::abs(candidate - target);
    const int db = std::abs(best - target);
    return dc < db || (dc == db && candidate > best);
}

FcPatternPtr PatternFor(const char* family, const Key& key) {
    FcPatternPtr pattern(FcPatternCreate());
    FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(family));
    FcPatternAddInteger(pattern.get(), FC_WEIGHT, key.bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern.get(), FC_SLANT, key.italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    return pattern;
}

std::string StringOf(FcPattern* pattern, const char* object) {
    FcChar8* value = nullptr;
    if (FcPatternGetString(pattern, object, 0, &value) != FcResultMatch)
        return {};
    return reinterpret_cast<const char*>(value);
}

int IntegerOf(FcPattern* pattern, const char* object) {
    int value = 0;
    FcPatternGetInteger(pattern, object, 0, &value);
    return value;
}

bool IsTrue(FcPattern* pattern, const char* object) {
    FcBool value = FcFalse;
    return FcPatternGetBool(pattern, object, 0, &value) == FcResultMatch && value;
}

bool SameFamily(FcPattern* font, const char* family) {
    FcChar8* value = nullptr;
    return FcPatternGetString(font, FC_FAMILY, 0, &value) == FcResultMatch &&
           FcStrCmpIgnoreCase(value, reinterpret_cast<const FcChar8*>(family)) == 0;
}

class Library {
public:
    Library() {
        if (FT_Init_FreeType(&ft_) != 0)
            ft_ = nullptr;
        config_ = FcConfigCreate();
        if (config_ != nullptr &&
            (!FcConfigParseAndLoadFromMemory(config_, reinterpret_cast<const FcChar8*>(kFontConfig),
                                             FcFalse) ||
             !FcConfigBuildFonts(config_))) {
            FcConfigDestroy(config_);
            config_ = nullptr;
        }
        // A missing folder adds nothing; the first request that needs it says so.
        if (config_ != nullptr)
            FcConfigAppFontAddDir(config_,
                                  reinterpret_cast<const FcChar8*>(RasterFontFolder().c_str()));
        cp1252_ = FcCharSetCreate();
        for (int ch = 0x20; ch < 256 && cp1252_ != nullptr; ++ch) {
            const char32_t u = Cp1252ToUnicode(static_cast<uint8_t>(ch));
            if (u != 0x7F && (u < 0x80 || u > 0x9F)) // the five unassigned bytes stay out
                FcCharSetAddChar(cp1252_, u);
        }
    }

    // From here on, requests not seen before get the box face.
    void ReleaseHandles() {
        if (cp1252_ != nullptr)
            FcCharSetDestroy(cp1252_);
        cp1252_ = nullptr;
        if (config_ != nullptr)
            FcConfigDestroy(config_);
        config_ = nullptr;
        if (ft_ != nullptr)
            FT_Done_FreeType(ft_);
        ft_ = nullptr;
    }

    // The raster families the folder holds, by lower-case name, as their files name them.
    const std::map<std::string, std::string>& RasterFamilies() {
        if (ft_ != nullptr && config_ != nullptr && cp1252_ != nullptr && !rasterListed_)
            ListRasterStrikes();
        return rasterNames_;
    }

    Face& Realize(const Request& request) {
        const bool ready = ft_ != nullptr && config_ != nullptr && cp1252_ != nullptr;
        if (ready && !rasterListed_)
            ListRasterStrikes();
        // Names that are no raster family share one key, so that requests stay few whatever
        // face names a program makes up.
        const std::string wanted = RasterFamilyOf(request.faceName);
        Key key{rasterStrikes_.count(wanted) != 0 ? wanted : std::string(),
                FamilyOf(request.faceName), request.weight >= 600, request.italic,
                std::clamp(request.height, -kMaxPixels, kMaxPixels)};
        if (const auto it = requests_.find(key); it != requests_.end())
            return *it->second;
        Face* face = nullptr;
        bool missedRaster = false;
        if (ready) {
            face = FindRaster(key);
            missedRaster = face == nullptr && (wanted == "ms sans serif" || wanted == "system");
            if (face == nullptr)
                face = FindBitmap(key);
            if (face == nullptr)
                face = FindScalable(key);
        }
        if (face == nullptr) {
            if (!box_)
                box_ = BuildBoxFace();
            face = box_.get();
            missedRaster = true;
        }
        if (missedRaster && !toldFallback_) {
            toldFallback_ = true;
            const std::string standIn =
                face->file().empty() ? "empty boxes" : face->family() + " (" + face->file() + ")";
            std::fprintf(stderr,
                         "veskot: no Windows raster fonts in %s (Debian package fonts-wine); "
                         "%s stands in for MS Sans Serif and System\n",
                         RasterFontFolder().c_str(), standIn.c_str());
        }
        requests_.emplace(std::move(key), face);
        return *face;
    }

private:
    struct Strike {
        std::string file;
        int index = 0;
        int strike = 0;
        int pixels = 0;
        int value = 0; // what the choice compares: pixel size or cell height
    };

    struct RasterStrike {
        std::string file;
        int index = 0;
        int cell = 0;
        int charHeight = 0;
    };

    // Every strike of the raster font folder for code page 1252 (ANSI_CHARSET) at 96 dpi, by
    // family. The Western files come first (vgasys.fon before the regional svgasys.fon that
    // carries the same ANSI strike), then by name, so the choice never depends on scan order.
    void ListRasterStrikes() {
        rasterListed_ = true;
        const FcPatternPtr pattern(FcPatternCreate());
        FcPatternAddString(pattern.get(), FC_FONTFORMAT,
                           reinterpret_cast<const FcChar8*>("Windows FNT"));
        FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, FC_FILE, FC_INDEX, nullptr);
        const FcFontSetPtr fonts(FcFontList(config_, pattern.get(), objects));
        FcObjectSetDestroy(objects);
        for (int i = 0; fonts && i < fonts->nfont; ++i) {
            RasterStrike strike{StringOf(fonts->fonts[i], FC_FILE),
                                IntegerOf(fonts->fonts[i], FC_INDEX), 0, 0};
            const FtFacePtr face = Open(strike.file, strike.index);
            FT_WinFNT_HeaderRec header;
            if (!face || FT_Get_WinFNT_Header(face.get(), &header) != 0 ||
                header.charset != FT_WinFNT_ID_CP1252 || header.vertical_resolution != 96 ||
                header.horizontal_resolution != 96)
                continue;
            strike.cell = header.pixel_height;
            strike.charHeight = header.pixel_height - header.internal_leading;
            const std::string family = StringOf(fonts->fonts[i], FC_FAMILY);
            rasterNames_.emplace(Lowercase(family), family);
            rasterStrikes_[Lowercase(family)].push_back(std::move(strike));
        }
        for (auto& [family, strikes] : rasterStrikes_) {
            std::sort(strikes.begin(), strikes.end(), [](const auto& a, const auto& b) {
                return std::make_tuple(a.file.size(), a.file, a.index) <
                       std::make_tuple(b.file.size(), b.file, b.index);
            });
        }
    }

    // A strike of the Windows raster family the face names, as Windows 3.1 maps raster fonts:
    // the strike whose character height (a negative height) or cell height (a positive one)
    // is nearest, of two as near the smaller. A weight or slant it lacks is simulated.
    Face* FindRaster(const Key& key) {
        const bool byCell = key.height > 0;
        const int target = key.height == 0 ? kDefaultCharHeight : std::abs(key.height);
        const RasterStrike* best = nullptr;
        int bestValue = 0;
        const auto strikes = rasterStrikes_.find(key.raster);
        if (strikes == rasterStrikes_.end())
            return nullptr;
        for (const RasterStrike& strike : strikes->second) {
            const int value = byCell ? strike.cell : strike.charHeight;
            const int dv = std::abs(value - target);
            const int db = std::abs(bestValue - target);
            if (best == nullptr || dv < db || (dv == db && value < bestValue)) {
                best = &strike;
                bestValue = value;
            }
        }
        if (best == nullptr)
            return nullptr;
        const std::string& file = best->file;
        const int index = best->index;
        const FtFacePtr face = Open(file, index);
        FT_WinFNT_HeaderRec header;
        if (!face || face->num_charmaps < 1 || FT_Set_Charmap(face.get(), face->charmaps[0]) != 0 ||
            FT_Select_Size(face.get(), 0) != 0 || FT_Get_WinFNT_Header(face.get(), &header) != 0)
            return nullptr;
        const Simulation simulation{key.bold && header.weight < 600,
                                    key.italic && header.italic == 0};
        auto& slot = rasterFaces_[std::make_tuple(file, index, simulation)];
        if (!slot)
            slot = BuildRasterFace(face.get(), header,
                                   face->family_name != nullptr ? face->family_name : key.raster,
                                   file, simulation);
        return slot.get();
    }

    // The requested family's bitmap strikes that cover code page 1252, in the weight and
    // slant fontconfig ranks first; of these, the strike nearest to the requested height.
    Face* FindBitmap(const Key& key) {
        const char* family = NamesOf(key.family).bitmap;
        const bool byCell = key.height > 0;
        const int target = key.height == 0 ? kDefaultStrikePixels : std::abs(key.height);
        FcPatternPtr pattern = PatternFor(family, key);
        FcPatternAddCharSet(pattern.get(), FC_CHARSET, cp1252_);
        if (!byCell)
            FcPatternAddDouble(pattern.get(), FC_PIXEL_SIZE, target);
        FcConfigSubstitute(config_, pattern.get(), FcMatchPattern);
        FcDefaultSubstitute(pattern.get());
        FcResult result = FcResultNoMatch;
        const FcFontSetPtr fonts(FcFontSort(config_, pattern.get(), FcFalse, nullptr, &result));
        if (!fonts)
            return nullptr;

        std::optional<std::tuple<int, int, int, std::string>> style;
        std::optional<Strike> best;
        for (int i = 0; i < fonts->nfont; ++i) {
            FcPattern* font = fonts->fonts[i];
            FcCharSet* charset = nullptr;
            if (!SameFamily(font, family) || IsTrue(font, FC_SCALABLE) ||
                FcPatternGetCharSet(font, FC_CHARSET, 0, &charset) != FcResultMatch ||
                !FcCharSetIsSubset(cp1252_, charset))
                continue;
            const auto fontStyle =
                std::make_tuple(IntegerOf(font, FC_WEIGHT), IntegerOf(font, FC_SLANT),
                                IntegerOf(font, FC_WIDTH), StringOf(font, FC_FOUNDRY));
            if (!style)
                style = fontStyle;
            else if (fontStyle != *style)
                continue;
            const std::string file = StringOf(font, FC_FILE);
            const int index = IntegerOf(font, FC_INDEX);
            const FtFacePtr face = Open(file, index);
            if (!face || FT_IS_SCALABLE(face))
                continue;
            for (int s = 0; s < face->num_fixed_sizes; ++s) {
                if (FT_Select_Size(face.get(), s) != 0)
                    continue;
                const auto [ascent, descent] = CellOf(face.get());
                const int pixels = RoundPixels(face->available_sizes[s].y_ppem);
                const int value = byCell ? ascent + descent : pixels;
                if (!best || Nearer(value, best->value, target))
                    best = Strike{file, index, s, pixels, value};
            }
        }
        if (!best)
            return nullptr;
        const FtFacePtr face = Open(best->file, best->index);
        if (!face || FT_Select_Size(face.get(), best->strike) != 0)
            return nullptr;
        return Store(face.get(), family, best->file, best->index, best->pixels);
    }

    FtFacePtr Open(const std::string& file, int index) {
        FT_Face face = nullptr;
        if (FT_New_Face(ft_, file.c_str(), index, &face) != 0)
            return nullptr;
        return FtFacePtr(face);
    }

    // The scalable stand-in of the family at the requested size.
    Face* FindScalable(const Key& key) {
        const char* family = NamesOf(key.family).scalable;
        FcPatternPtr pattern = PatternFor(family, key);
        FcConfigSubstitute(config_, pattern.get(), FcMatchPattern);
        FcDefaultSubstitute(pattern.get());
        FcResult result = FcResultNoMatch;
        const FcPatternPtr font(FcFontMatch(config_, pattern.get(), &result));
        if (!font || !SameFamily(font.get(), family) || !IsTrue(font.get(), FC_SCALABLE))
            return nullptr;
        const std::string file = StringOf(font.get(), FC_FILE);
        const int index = IntegerOf(font.get(), FC_INDEX);
        const FtFacePtr face = Open(file, index);
        if (!face || !FT_IS_SCALABLE(face))
            return nullptr;
        const int pixels = key.height < 0    ? -key.height
                           : key.height == 0 ? kDefaultScalablePixels
                                             : PixelsForCell(face.get(), key.height);
        if (FT_Set_Pixel_Sizes(face.get(), 0, static_cast<FT_UInt>(pixels)) != 0)
            return nullptr;
        return Store(face.get(), family, file, index, pixels);
    }

    // The pixel size whose cell height is nearest to the wanted one, ties to the larger;
    // the search starts from the cell the design metrics promise.
    static int PixelsForCell(FT_Face face, int cell) {
        const int design = face->ascender - face->descender;
        const int estimate = design > 0 ? cell * face->units_per_EM / design : cell;
        int best = 0;
        int bestCell = 0;
        for (int p = std::max(1, estimate - 2); p <= std::min(kMaxPixels, estimate + 2); ++p) {
            if (FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(p)) != 0)
                continue;
            const auto [ascent, descent] = CellOf(face);
            if (best == 0 || Nearer(ascent + descent, bestCell, cell)) {
                best = p;
                bestCell = ascent + descent;
            }
        }
        return best == 0 ? std::clamp(estimate, 1, kMaxPixels) : best;
    }

    Face* Store(FT_Face face, const char* family, const std::string& file, int index, int pixels) {
        auto& slot = faces_[std::make_tuple(file, index, pixels)];
        if (!slot)
            slot = BuildFace(face, family, file, pixels);
        return slot.get();
    }

    FT_Library ft_ = nullptr;
    FcConfig* config_ = nullptr;
    FcCharSet* cp1252_ = nullptr;
    std::map<std::tuple<std::string, int, int>, std::unique_ptr<StoredFace>> faces_;
    bool rasterListed_ = false;
    std::map<std::string, std::vector<RasterStrike>> rasterStrikes_; // by lower-case family
    std::map<std::string, std::string> rasterNames_; // each family as its files name it
    std::map<std::tuple<std::string, int, Simulation>, std::unique_ptr<StoredFace>> rasterFaces_;
    std::map<Key, Face*> requests_;
    std::unique_ptr<StoredFace> box_;
    bool toldFallback_ = false;
};

// The faces are never destroyed, so references handed out stay valid while other modules
// shut down. The FreeType and fontconfig handles are released at exit: fontconfig links its
// objects by offsets, which LeakSanitizer cannot follow.
Library& TheLibrary() {
    static Library* const library = new Library();
    static const struct Release {
        ~Release() { library->ReleaseHandles(); }
    } release;
    return *library;
}

} // namespace

int ShearAt(int row, int cellHeight) {
    return std::max(0, cellHeight - 1 - row) / 2;
}

std::string RasterFontFolder() {
    const char* folder = std::getenv("VESKOT_RASTER_FONTS");
    return folder != nullptr && folder[0] != '\0' ? folder : kRasterFontFolder;
}

Face& Realize(const Request& request) {
    return TheLibrary().Realize(request);
}

Face& SystemFace() {
    static Face& face = Realize(Request{0, 700, false, "System"});
    return face;
}

} // namespace win::font

namespace win {

std::vector<std::string> FontFaces() {
    std::map<std::string, std::string> faces = font::TheLibrary().RasterFamilies();
    for (const auto& entry : font::kFaceNames)
        faces.emplace(font::Lowercase(entry.first), entry.first);
    std::vector<std::string> names;
    for (const auto& [lower, name] : faces)
        names.push_back(name);
    return names;
}

} // namespace win
