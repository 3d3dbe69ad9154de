// fontface.cpp - the parts of font realisation that need no font library.
//
// Offers RasterFontFolder, the Windows face names and the key of a request, the Windows 3.1 choice
// of a raster strike, GDI's bold and italic simulations, the metrics of a face, the face of empty
// boxes and the faces of the strike table (fontface.h).

#include "fontface.h"

#include "win16.h"

#include <algorithm>
#include <cstddef>
#include <cstdlib>

namespace win::font {
namespace {

// Where Debian's fonts-wine installs the Windows raster fonts.
constexpr char kRasterFontFolder[] = "/usr/share/wine/fonts";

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

Family FamilyOf(const std::string& faceName) {
    for (const auto& [name, family] : kFaceNames) {
        if (EqualsIgnoreCase(faceName, name))
            return family;
    }
    return EqualsIgnoreCase(faceName, "Times") ? Family::Times : Family::Helvetica;
}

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

// GDI's italic: the rows of the glyph sheared to the right. The top row of the ink shifts
// the most, so the widened bitmap holds every row.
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

} // namespace

std::string RasterFontFolder() {
    const char* folder = std::getenv("VESKOT_RASTER_FONTS");
    return folder != nullptr && folder[0] != '\0' ? folder : kRasterFontFolder;
}

int ShearAt(int row, int cellHeight) {
    return std::max(0, cellHeight - 1 - row) / 2;
}

FamilyNames NamesOf(Family family) {
    switch (family) {
    case Family::Times: return {"Times", "DejaVu Serif"};
    case Family::Courier: return {"Courier", "DejaVu Sans Mono"};
    case Family::Helvetica: break;
    }
    return {"Helvetica", "DejaVu Sans"};
}

std::string Lowercase(std::string text) {
    for (char& ch : text)
        ch = ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch - 'A' + 'a') : ch;
    return text;
}

std::string RasterFamilyOf(const std::string& faceName) {
    if (faceName.empty() || EqualsIgnoreCase(faceName, "Helv"))
        return "ms sans serif";
    return Lowercase(faceName);
}

// Names that are no raster family share one key, so that keys stay few whatever face names
// a program makes up.
Key KeyOf(const Request& request, bool rasterFamilyKnown) {
    return Key{rasterFamilyKnown ? RasterFamilyOf(request.faceName) : std::string(),
               FamilyOf(request.faceName), request.weight >= 600, request.italic,
               std::clamp(request.height, -kMaxPixels, kMaxPixels)};
}

const RasterStrike* NearestRaster(const std::vector<RasterStrike>& strikes, const Key& key) {
    const bool byCell = key.height > 0;
    const int target = key.height == 0 ? kDefaultCharHeight : std::abs(key.height);
    const RasterStrike* best = nullptr;
    int bestValue = 0;
    for (const RasterStrike& strike : strikes) {
        const int value = byCell ? strike.cell : strike.charHeight;
        const int dv = std::abs(value - target);
        const int db = std::abs(bestValue - target);
        if (best == nullptr || dv < db || (dv == db && value < bestValue)) {
            best = &strike;
            bestValue = value;
        }
    }
    return best;
}

bool Nearer(int candidate, int best, int target) {
    const int dc = std::abs(candidate - target);
    const int db = std::abs(best - target);
    return dc < db || (dc == db && candidate > best);
}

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

// A raster font's bitmaps span the whole cell; cut to their ink, drawing visits only pixels
// that may be set.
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

// Bold and italic act on the ink alone, so the strike's glyphs may be cut to it already: the
// result, cut again, is the ink GDI draws.
std::unique_ptr<StoredFace> Simulate(const StoredFace& strike, Simulation simulation) {
    auto out = std::make_unique<StoredFace>(strike);
    Metrics& m = out->metrics_;
    if (simulation.bold)
        m.weight = FW_BOLD;
    m.italic = m.italic || simulation.italic;
    m.overhang = (simulation.bold ? 1 : 0) + (simulation.italic ? ShearAt(0, m.height) : 0);
    m.sheared = simulation.italic;
    if (simulation.bold || simulation.italic) {
        for (Glyph& g : out->glyphs_) {
            if (simulation.bold)
                Embolden(g);
            if (simulation.italic)
                Shear(g, m.height);
            TrimToInk(g);
        }
    }
    return out;
}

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

std::unique_ptr<StoredFace> FaceOf(const FontTable& table, const TableStrike& strike) {
    auto out = std::make_unique<StoredFace>(strike.family, strike.file, strike.pixelSize);
    out->metrics_ = strike.metrics;
    size_t bit = strike.firstBit;
    for (size_t ch = 0; ch < 256; ++ch) {
        const TableGlyph& from = table.glyphs.data[strike.firstGlyph + ch];
        Glyph& g = out->glyphs_[ch];
        g.advance = from.advance;
        g.left = from.left;
        g.top = from.top;
        g.width = from.width;
        g.height = from.height;
        g.bits.resize(static_cast<size_t>(g.width) * g.height);
        for (uint8_t& ink : g.bits) {
            ink = (table.bits.data[bit >> 3] >> (7 - (bit & 7))) & 1;
            ++bit;
        }
    }
    return out;
}

std::string FontconfigEnvironment() {
    std::string out;
    for (const char* name : {"FONTCONFIG_FILE", "FONTCONFIG_PATH", "FONTCONFIG_SYSROOT"}) {
        const char* value = std::getenv(name);
        out += std::string(name) + "=" + (value != nullptr ? value : "") + "\n";
    }
    return out;
}

} // namespace win::font
