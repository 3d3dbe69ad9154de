// fontload.cpp - finds fonts with fontconfig and reads them with FreeType (native only).
//
// Offers win::font::FontFiles (fontload.h) and the process's loader, FontLoader: the Windows
// raster fonts (FNT files) of the raster folder, the X11 Helvetica, Times and Courier bitmap
// strikes and the scalable DejaVu faces, found through a fontconfig configuration of the
// project's own that is read the first time a font is looked for.

#include "fontload.h"

#include "winhost.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_WINFONTS_H

#include <sys/stat.h>

#include <algorithm>
#include <cstddef>
#include <cstdlib>
#include <optional>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <vector>

namespace win::font {
namespace {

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

// One load mode for every glyph, so that advances never depend on how a glyph was asked for.
constexpr FT_Int32 kLoadFlags = FT_LOAD_RENDER | FT_LOAD_TARGET_MONO | FT_LOAD_MONOCHROME;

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

// A face that is no raster font, at the size selected in it; glyphs by Unicode character.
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

// A strike of a Windows raster font as the font has it: metrics from its header, glyphs and
// advances from its bitmaps and width table, looked up by the code page 1252 byte itself,
// each cut to its ink.
std::unique_ptr<StoredFace> BuildRasterFace(FT_Face face, const FT_WinFNT_HeaderRec& header,
                                            std::string family, std::string file) {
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
    m.weight = header.weight;
    m.italic = header.italic != 0;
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
        TrimToInk(g);
    }
    return out;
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

// The pixel size whose cell height is nearest to the wanted one, ties to the larger;
// the search starts from the cell the design metrics promise.
int PixelsForCell(FT_Face face, int cell) {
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

} // namespace

struct FontFiles::Handles {
    FT_Library ft = nullptr;
    FcConfig* config = nullptr;
    FcCharSet* cp1252 = nullptr;

    FtFacePtr Open(const std::string& file, int index) const {
        FT_Face face = nullptr;
        if (FT_New_Face(ft, file.c_str(), index, &face) != 0)
            return nullptr;
        return FtFacePtr(face);
    }
};

FontFiles::FontFiles() : handles_(std::make_unique<Handles>()) {}

FontFiles::~FontFiles() {
    Release();
}

void FontFiles::Release() {
    opened_ = true; // never again
    Handles& h = *handles_;
    if (h.cp1252 != nullptr)
        FcCharSetDestroy(h.cp1252);
    h.cp1252 = nullptr;
    if (h.config != nullptr)
        FcConfigDestroy(h.config);
    h.config = nullptr;
    if (h.ft != nullptr)
        FT_Done_FreeType(h.ft);
    h.ft = nullptr;
}

// The first look for a font reads the configuration: the system's fonts.conf (a few
// megainstructions of XML) and the caches of the font folders.
bool FontFiles::Open() {
    Handles& h = *handles_;
    if (!opened_) {
        opened_ = true;
        if (FT_Init_FreeType(&h.ft) != 0)
            h.ft = nullptr;
        h.config = FcConfigCreate();
        if (h.config != nullptr &&
            (!FcConfigParseAndLoadFromMemory(
                 h.config, reinterpret_cast<const FcChar8*>(kFontConfig), FcFalse) ||
             !FcConfigBuildFonts(h.config))) {
            FcConfigDestroy(h.config);
            h.config = nullptr;
        }
        // A missing folder adds nothing; the first request that needs it says so.
        if (h.config != nullptr)
            FcConfigAppFontAddDir(h.config,
                                  reinterpret_cast<const FcChar8*>(RasterFontFolder().c_str()));
        h.cp1252 = FcCharSetCreate();
        for (int ch = 0x20; ch < 256 && h.cp1252 != nullptr; ++ch) {
            const char32_t u = Cp1252ToUnicode(static_cast<uint8_t>(ch));
            if (u != 0x7F && (u < 0x80 || u > 0x9F)) // the five unassigned bytes stay out
                FcCharSetAddChar(h.cp1252, u);
        }
    }
    return h.ft != nullptr && h.config != nullptr && h.cp1252 != nullptr;
}

TableFile FontFiles::Describe(const std::string& path) {
    struct stat info {};
    if (stat(path.c_str(), &info) != 0)
        return {nullptr, -1, -1};
    return {nullptr, static_cast<int64_t>(info.st_size), static_cast<int64_t>(info.st_mtime)};
}

bool FontFiles::Unchanged(const TableFile& file) {
    const TableFile now = Describe(file.path);
    return now.size == file.size && now.mtime == file.mtime;
}

// Every strike of the raster font folder for code page 1252 (ANSI_CHARSET) at 96 dpi, by
// family, in the order RasterFamily gives.
const RasterFamilies& FontFiles::ListRaster() {
    if (rasterListed_ || !Open())
        return raster_;
    rasterListed_ = true;
    const Handles& h = *handles_;
    const FcPatternPtr pattern(FcPatternCreate());
    FcPatternAddString(pattern.get(), FC_FONTFORMAT,
                       reinterpret_cast<const FcChar8*>("Windows FNT"));
    FcObjectSet* objects = FcObjectSetBuild(FC_FAMILY, FC_FILE, FC_INDEX, nullptr);
    const FcFontSetPtr fonts(FcFontList(h.config, pattern.get(), objects));
    FcObjectSetDestroy(objects);
    for (int i = 0; fonts && i < fonts->nfont; ++i) {
        RasterStrike strike{StringOf(fonts->fonts[i], FC_FILE),
                            IntegerOf(fonts->fonts[i], FC_INDEX), 0, 0};
        const FtFacePtr face = h.Open(strike.file, strike.index);
        FT_WinFNT_HeaderRec header;
        if (!face || FT_Get_WinFNT_Header(face.get(), &header) != 0 ||
            header.charset != FT_WinFNT_ID_CP1252 || header.vertical_resolution != 96 ||
            header.horizontal_resolution != 96)
            continue;
        strike.cell = header.pixel_height;
        strike.charHeight = header.pixel_height - header.internal_leading;
        const std::string family = StringOf(fonts->fonts[i], FC_FAMILY);
        RasterFamily& entry = raster_[Lowercase(family)];
        if (entry.name.empty())
            entry.name = family;
        entry.strikes.push_back(std::move(strike));
    }
    for (auto& [lower, family] : raster_) {
        std::sort(family.strikes.begin(), family.strikes.end(), [](const auto& a, const auto& b) {
            return std::make_tuple(a.file.size(), a.file, a.index) <
                   std::make_tuple(b.file.size(), b.file, b.index);
        });
    }
    return raster_;
}

std::unique_ptr<StoredFace> FontFiles::ReadRaster(const RasterStrike& strike,
                                                  const std::string& family) {
    if (!Open())
        return nullptr;
    const FtFacePtr face = handles_->Open(strike.file, strike.index);
    FT_WinFNT_HeaderRec header;
    if (!face || face->num_charmaps < 1 || FT_Set_Charmap(face.get(), face->charmaps[0]) != 0 ||
        FT_Select_Size(face.get(), 0) != 0 || FT_Get_WinFNT_Header(face.get(), &header) != 0)
        return nullptr;
    return BuildRasterFace(face.get(), header,
                           face->family_name != nullptr ? face->family_name : family, strike.file);
}

std::vector<BitmapStrike> FontFiles::BitmapCandidates(const Key& key) {
    std::vector<BitmapStrike> out;
    if (!Open())
        return out;
    const Handles& h = *handles_;
    const char* family = NamesOf(key.family).bitmap;
    FcPatternPtr pattern = PatternFor(family, key);
    FcPatternAddCharSet(pattern.get(), FC_CHARSET, h.cp1252);
    if (key.height <= 0)
        FcPatternAddDouble(pattern.get(), FC_PIXEL_SIZE,
                           key.height == 0 ? kDefaultStrikePixels : -key.height);
    FcConfigSubstitute(h.config, pattern.get(), FcMatchPattern);
    FcDefaultSubstitute(pattern.get());
    FcResult result = FcResultNoMatch;
    const FcFontSetPtr fonts(FcFontSort(h.config, pattern.get(), FcFalse, nullptr, &result));
    if (!fonts)
        return out;
    std::optional<std::tuple<int, int, int, std::string>> style;
    for (int i = 0; i < fonts->nfont; ++i) {
        FcPattern* font = fonts->fonts[i];
        FcCharSet* charset = nullptr;
        if (!SameFamily(font, family) || IsTrue(font, FC_SCALABLE) ||
            FcPatternGetCharSet(font, FC_CHARSET, 0, &charset) != FcResultMatch ||
            !FcCharSetIsSubset(h.cp1252, charset))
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
        // Reading a strike's sizes inflates a gzipped file: once a file.
        auto [sizes, added] = fileStrikes_.try_emplace({file, index});
        if (added) {
            const FtFacePtr face = h.Open(file, index);
            for (int s = 0; face && !FT_IS_SCALABLE(face) && s < face->num_fixed_sizes; ++s) {
                if (FT_Select_Size(face.get(), s) != 0)
                    continue;
                const auto [ascent, descent] = CellOf(face.get());
                sizes->second.push_back(BitmapStrike{family, file, index, s,
                                                     RoundPixels(face->available_sizes[s].y_ppem),
                                                     ascent + descent});
            }
        }
        out.insert(out.end(), sizes->second.begin(), sizes->second.end());
    }
    return out;
}

const BitmapStrike* FontFiles::NearestBitmap(const std::vector<BitmapStrike>& strikes,
                                             const Key& key) {
    const bool byCell = key.height > 0;
    const int target = key.height == 0 ? kDefaultStrikePixels : std::abs(key.height);
    const BitmapStrike* best = nullptr;
    for (const BitmapStrike& strike : strikes) {
        if (best == nullptr || Nearer(byCell ? strike.cell : strike.pixels,
                                      byCell ? best->cell : best->pixels, target))
            best = &strike;
    }
    return best;
}

std::unique_ptr<StoredFace> FontFiles::ReadBitmap(const BitmapStrike& strike) {
    if (!Open())
        return nullptr;
    const FtFacePtr face = handles_->Open(strike.file, strike.index);
    if (!face || FT_Select_Size(face.get(), strike.strike) != 0)
        return nullptr;
    return BuildFace(face.get(), strike.family, strike.file, strike.pixels);
}

Face* FontFiles::FindBitmap(const Key& key) {
    const std::vector<BitmapStrike> strikes = BitmapCandidates(key);
    const BitmapStrike* best = NearestBitmap(strikes, key);
    if (best == nullptr)
        return nullptr;
    auto& slot = faces_[std::make_tuple(best->file, best->index, best->pixels)];
    if (!slot)
        slot = ReadBitmap(*best);
    return slot.get();
}

// The scalable stand-in of the family at the requested size.
Face* FontFiles::FindScalable(const Key& key) {
    if (!Open())
        return nullptr;
    const Handles& h = *handles_;
    const char* family = NamesOf(key.family).scalable;
    FcPatternPtr pattern = PatternFor(family, key);
    FcConfigSubstitute(h.config, pattern.get(), FcMatchPattern);
    FcDefaultSubstitute(pattern.get());
    FcResult result = FcResultNoMatch;
    const FcPatternPtr font(FcFontMatch(h.config, pattern.get(), &result));
    if (!font || !SameFamily(font.get(), family) || !IsTrue(font.get(), FC_SCALABLE))
        return nullptr;
    const std::string file = StringOf(font.get(), FC_FILE);
    const int index = IntegerOf(font.get(), FC_INDEX);
    const FtFacePtr face = h.Open(file, index);
    if (!face || !FT_IS_SCALABLE(face))
        return nullptr;
    const int pixels = key.height < 0    ? -key.height
                       : key.height == 0 ? kDefaultScalablePixels
                                         : PixelsForCell(face.get(), key.height);
    if (FT_Set_Pixel_Sizes(face.get(), 0, static_cast<FT_UInt>(pixels)) != 0)
        return nullptr;
    auto& slot = faces_[std::make_tuple(file, index, pixels)];
    if (!slot)
        slot = BuildFace(face.get(), family, file, pixels);
    return slot.get();
}

// The loader is never destroyed, so faces it handed out stay valid while other modules shut
// down. Its FreeType and fontconfig handles are released at exit: fontconfig links its
// objects by offsets, which LeakSanitizer cannot follow.
Loader* FontLoader() {
    static FontFiles* const loader = new FontFiles();
    static const struct Release {
        ~Release() { loader->Release(); }
    } release;
    return loader;
}

} // namespace win::font
