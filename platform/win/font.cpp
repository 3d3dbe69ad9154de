// font.cpp - realises logical fonts with fontconfig and FreeType.
//
// Offers win::font::Realize and SystemFace: the X11 Helvetica, Times and Courier bitmap
// strikes stand in for the Windows 3.1 fonts, DejaVu at a matching size when those are
// missing, and a face of empty boxes when no font can be loaded at all.

#include "font.h"

#include "winhost.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>

namespace win::font {
namespace {

// The system configuration plus one rule: bitmap fonts are accepted, whatever the system
// rejects (an acceptfont overrides every rejectfont).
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
// Height 0: the bitmap strike of MS Sans Serif 8 point, or the scalable size of that cell.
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

// A request reduced to what decides the face.
struct Key {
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

void FinishMetrics(StoredFace& face, bool bold, bool italic) {
    Metrics& m = face.metrics_;
    m.height = m.ascent + m.descent;
    m.internalLeading = std::max(0, m.height - face.pixelSize());
    m.aveCharWidth = face.glyphs_['x'].advance;
    for (const Glyph& g : face.glyphs_)
        m.maxCharWidth = std::max(m.maxCharWidth, g.advance);
    m.weight = bold ? 700 : 400;
    m.italic = italic;
}

Glyph RenderGlyph(FT_Face face, uint8_t ch, int ascent) {
    Glyph out;
    const FT_UInt index = FT_Get_Char_Index(face, Cp1252ToUnicode(ch));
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
        out->glyphs_[ch] = RenderGlyph(face, static_cast<uint8_t>(ch), out->metrics_.ascent);
    FinishMetrics(*out, (face->style_flags & FT_STYLE_FLAG_BOLD) != 0,
                  (face->style_flags & FT_STYLE_FLAG_ITALIC) != 0);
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

    Face& Realize(const Request& request) {
        const Key key{FamilyOf(request.faceName), request.weight >= 600, request.italic,
                      std::clamp(request.height, -kMaxPixels, kMaxPixels)};
        if (const auto it = requests_.find(key); it != requests_.end())
            return *it->second;
        Face* face = nullptr;
        if (ft_ != nullptr && config_ != nullptr && cp1252_ != nullptr) {
            face = FindBitmap(key);
            if (face == nullptr)
                face = FindScalable(key);
        }
        if (face == nullptr) {
            if (!box_)
                box_ = BuildBoxFace();
            face = box_.get();
        }
        requests_.emplace(key, face);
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
    std::map<Key, Face*> requests_;
    std::unique_ptr<StoredFace> box_;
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
    std::vector<std::string> faces;
    for (const auto& entry : font::kFaceNames)
        faces.emplace_back(entry.first);
    return faces;
}

} // namespace win
