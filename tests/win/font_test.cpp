// Font realisation: which raster strike or other installed strike draws each Windows font
// and size, the simulation it needs, the glyphs it yields, and the fallbacks when the raster
// fonts, the X11 bitmaps or all fonts are missing, seen in fresh processes with a fontconfig
// setup of their own.
#include "bitmapfonts.h"
#include "font.h"
#include "raster_fonts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

using win::font::Face;
using win::font::Glyph;
using win::font::Realize;
using win::font::Request;
using win::font::SystemFace;

const Request kMsSansSerif8{-11, 400, false, "MS Sans Serif"};

std::string FileName(const Face& face) {
    return std::filesystem::path(face.file()).filename().string();
}

int Ink(const Glyph& glyph) {
    return static_cast<int>(std::count(glyph.bits.begin(), glyph.bits.end(), 1));
}

int Width(Face& face, const std::string& text) {
    int width = 0;
    for (const char ch : text)
        width += face.glyph(static_cast<uint8_t>(ch)).advance;
    return width;
}

// Every letter of code page 1252.
std::string Letters() {
    std::string out;
    for (int ch = 0; ch < 256; ++ch) {
        const bool ascii = (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z');
        const bool high = ch == 0x83 || ch == 0x8A || ch == 0x8C || ch == 0x8E || ch == 0x9A ||
                          ch == 0x9C || ch == 0x9E || ch == 0x9F || ch == 0xAA || ch == 0xB5 ||
                          ch == 0xBA || (ch >= 0xC0 && ch != 0xD7 && ch != 0xF7);
        if (ascii || high)
            out += static_cast<char>(ch);
    }
    return out;
}

// The face, the file and the character height of each request, and the simulation it needs.
TEST(FontTest, RasterFontsAreMappedAsWindowsMapsThem) {
    SKIP_WITHOUT_RASTER_FONTS();
    struct Case {
        Request request;
        const char* file;
        int charHeight; // MS Sans Serif: 11, 13 and 16 in cells of 13, 16 and 20
        int weight, overhang;
    };
    const Case cases[] = {
        {kMsSansSerif8, "sserife.fon", 11, 400, 0},
        {{0, 400, false, ""}, "sserife.fon", 11, 400, 0},
        {{-11, 400, false, "helv"}, "sserife.fon", 11, 400, 0},
        // Character heights: the nearest strike, of two as near the smaller.
        {{-12, 400, false, "MS Sans Serif"}, "sserife.fon", 11, 400, 0},
        {{-13, 400, false, "MS Sans Serif"}, "sserife.fon", 13, 400, 0},
        {{-15, 400, false, "MS Sans Serif"}, "sserife.fon", 16, 400, 0},
        {{-1, 400, false, "MS Sans Serif"}, "sserife.fon", 11, 400, 0},
        // Cell heights.
        {{13, 400, false, "MS Sans Serif"}, "sserife.fon", 11, 400, 0},
        {{14, 400, false, "MS Sans Serif"}, "sserife.fon", 11, 400, 0},
        {{15, 400, false, "MS Sans Serif"}, "sserife.fon", 13, 400, 0},
        {{18, 400, false, "MS Sans Serif"}, "sserife.fon", 13, 400, 0},
        {{19, 400, false, "MS Sans Serif"}, "sserife.fon", 16, 400, 0},
        // Out-of-range heights take the largest strike.
        {{INT_MIN, 400, false, ""}, "sserife.fon", 16, 400, 0},
        {{INT_MAX, 400, false, ""}, "sserife.fon", 16, 400, 0},
        // Bold from weight 600 and italic are simulated: one pixel, and (13 - 1) / 2.
        {{-11, 599, false, ""}, "sserife.fon", 11, 400, 0},
        {{-11, 600, false, ""}, "sserife.fon", 11, 700, 1},
        {{-11, 400, true, "MS Sans Serif"}, "sserife.fon", 11, 400, 6},
        {{-11, 700, true, "MS Sans Serif"}, "sserife.fon", 11, 700, 7},
        // The System font is bold already, and has one strike.
        {{0, 400, false, "SYSTEM"}, "vgasys.fon", 13, 700, 0},
        {{-20, 700, false, "System"}, "vgasys.fon", 13, 700, 0},
        // Other raster families of the folder.
        {{-11, 400, false, "Courier"}, "coure.fon", 13, 400, 0},
        {{0, 700, false, "fixedsys"}, "vgafix.fon", 12, 700, 1},
        {{-9, 400, false, "Small Fonts"}, "smalle.fon", 9, 400, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("\"" + c.request.faceName + "\" height " + std::to_string(c.request.height) +
                     " weight " + std::to_string(c.request.weight) +
                     (c.request.italic ? " italic" : ""));
        Face& face = Realize(c.request);
        EXPECT_EQ(FileName(face), c.file);
        EXPECT_EQ(face.pixelSize(), c.charHeight);
        EXPECT_EQ(face.metrics().height - face.metrics().internalLeading, c.charHeight);
        EXPECT_EQ(face.metrics().weight, c.weight);
        EXPECT_EQ(face.metrics().overhang, c.overhang);
        EXPECT_EQ(face.metrics().italic, c.request.italic);
    }
}

// Faces that are no raster font of the folder: the X11 strikes, by em height, of two as near
// the larger, in the weight and slant asked for.
TEST(FontTest, OtherFacesFallBackToTheX11Strikes) {
    if (!testsupport::IsBitmapFontFile(Realize({-11, 400, false, "Arial"}).file()))
        GTEST_SKIP() << "the X11 bitmap fonts (xfonts-75dpi) are missing";
    struct Case {
        Request request;
        const char* family;
        const char* file;
    };
    const Case cases[] = {
        {{-11, 400, false, "Arial"}, "Helvetica", "helvR12.pcf.gz"},
        {{-13, 700, true, "arial"}, "Helvetica", "helvBO14.pcf.gz"},
        {{-16, 400, false, "Wingdings"}, "Helvetica", "helvR18.pcf.gz"},
        {{-11, 400, false, "Times New Roman"}, "Times", "timR12.pcf.gz"},
        {{-11, 400, true, "tms rmn"}, "Times", "timI12.pcf.gz"},
        {{-9, 700, false, "Courier New"}, "Courier", "courB10.pcf.gz"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("\"" + c.request.faceName + "\" height " + std::to_string(c.request.height));
        Face& face = Realize(c.request);
        EXPECT_EQ(face.family(), c.family);
        EXPECT_EQ(FileName(face), c.file);
        EXPECT_EQ(face.metrics().overhang, 0) << "real bold and slanted strikes";
    }
}

TEST(FontTest, SystemFaceIsTheVgaSystemFont) {
    SKIP_WITHOUT_RASTER_FONTS();
    Face& face = SystemFace();
    EXPECT_EQ(face.family(), "System");
    EXPECT_EQ(FileName(face), "vgasys.fon");
    EXPECT_EQ(face.metrics().height, 16);
    EXPECT_EQ(face.metrics().weight, 700);
    EXPECT_EQ(face.metrics().overhang, 0);
    EXPECT_EQ(&face, &Realize({0, 700, false, "System"}));
}

TEST(FontTest, EveryLetterHasInkAndAStableAdvance) {
    const std::string letters = Letters();
    ASSERT_EQ(letters.size(), 52u + 11u + 62u);
    for (const Request& request : {kMsSansSerif8, Request{0, 700, false, "System"},
                                   Request{-11, 400, true, "Times New Roman"}}) {
        SCOPED_TRACE(request.faceName);
        Face& face = Realize(request);
        std::vector<int> advances;
        for (const char ch : letters) {
            const Glyph& glyph = face.glyph(static_cast<uint8_t>(ch));
            SCOPED_TRACE(static_cast<int>(static_cast<uint8_t>(ch)));
            EXPECT_GT(glyph.advance, 0);
            EXPECT_GT(Ink(glyph), 0);
            advances.push_back(glyph.advance);
        }
        const int width = Width(face, letters);
        // Other faces realised in between change nothing; the same request is the same face.
        for (int height = -30; height <= 30; height += 7)
            Realize({height, request.weight, request.italic, request.faceName});
        Face& again = Realize(request);
        EXPECT_EQ(&again, &face);
        EXPECT_EQ(Width(again, letters), width);
        for (size_t i = 0; i < letters.size(); ++i)
            EXPECT_EQ(again.glyph(static_cast<uint8_t>(letters[i])).advance, advances[i]);
    }
}

TEST(FontTest, HighBytesUseTheirWindowsCharacters) {
    Face& face = Realize(kMsSansSerif8);
    // 0x81 is unassigned in code page 1252: it shows the font's default character.
    const Glyph& undefined = face.glyph(0x81);
    for (const uint8_t ch : {0x80, 0x85, 0x8A, 0x92, 0x99, 0x9F}) {
        SCOPED_TRACE(static_cast<int>(ch));
        const Glyph& glyph = face.glyph(ch);
        EXPECT_GT(glyph.advance, 0);
        EXPECT_GT(Ink(glyph), 0);
        EXPECT_NE(glyph.bits, undefined.bits);
    }
}

// The first and the last row of a glyph's ink, from the top of the cell.
std::pair<int, int> InkRows(const Glyph& glyph) {
    int first = INT_MAX, last = INT_MIN;
    for (int y = 0; y < glyph.height; ++y) {
        for (int x = 0; x < glyph.width; ++x) {
            if (glyph.bits[static_cast<size_t>(y) * glyph.width + x]) {
                first = std::min(first, glyph.top + y);
                last = std::max(last, glyph.top + y);
            }
        }
    }
    return {first, last};
}

TEST(FontTest, GlyphsStandOnTheBaseline) {
    Face& face = Realize(kMsSansSerif8);
    const int ascent = face.metrics().ascent;
    const auto [hTop, hBottom] = InkRows(face.glyph('H'));
    EXPECT_EQ(hBottom, ascent - 1); // capitals end on the baseline
    EXPECT_GT(hTop, 0);
    const auto [gTop, gBottom] = InkRows(face.glyph('g'));
    EXPECT_GE(gBottom, ascent); // descenders go below it, within the cell
    EXPECT_LT(gBottom, face.metrics().height);
    const Glyph& space = face.glyph(' ');
    EXPECT_GT(space.advance, 0);
    EXPECT_EQ(Ink(space), 0);
}

// Runs check in a fresh process whose fontconfig reads the given fonts.conf in place of the
// system one and whose raster font folder is missing; check returns what went wrong, or
// nothing, and standard error must be the one note naming the stand-in.
void ExpectInFreshProcess(const std::string& fontsConf, const std::string& standIn,
                          const std::function<std::string()>& check) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            const std::filesystem::path dir = std::filesystem::path(testing::TempDir()) /
                                              ("veskot-font-" + std::to_string(getpid()));
            std::filesystem::create_directories(dir);
            std::ofstream(dir / "fonts.conf") << "<?xml version=\"1.0\"?>\n<fontconfig>\n<cachedir>"
                                              << (dir / "cache").string() << "</cachedir>\n"
                                              << fontsConf << "</fontconfig>\n";
            setenv("FONTCONFIG_PATH", dir.c_str(), 1);
            setenv("VESKOT_RASTER_FONTS", (dir / "raster").c_str(), 1);
            const std::string failure = check();
            std::filesystem::remove_all(dir);
            std::fputs(failure.c_str(), stderr);
            std::exit(failure.empty() ? 0 : 1);
        },
        testing::ExitedWithCode(0),
        "^veskot: no Windows raster fonts in [^\n]*/raster \\(Debian package fonts-wine\\); " +
            standIn + " stands in for MS Sans Serif and System\n$");
}

std::string Describe(Face& face) {
    const win::font::Metrics& m = face.metrics();
    return face.family() + " " + FileName(face) + " " + std::to_string(face.pixelSize()) +
           " px, cell " + std::to_string(m.ascent) + "+" + std::to_string(m.descent) + ", weight " +
           std::to_string(m.weight) + (m.italic ? " italic" : "");
}

// The faces that stand in, as Describe writes them: what differs from the expected one of
// each request and of the system font, a line each.
struct StandIn {
    Request request;
    const char* expected;
};
std::string StandInFailures(const std::vector<StandIn>& cases, const std::string& system) {
    std::string failures;
    for (const StandIn& c : cases) {
        const std::string got = Describe(Realize(c.request));
        if (got != c.expected)
            failures += "expected " + std::string(c.expected) + ", got " + got + "\n";
    }
    const std::string gotSystem = Describe(SystemFace());
    if (gotSystem != system)
        failures += "system font: " + gotSystem + "\n";
    return failures;
}

TEST(FontDeathTest, WithoutBitmapFontsDejaVuStandsIn) {
    ExpectInFreshProcess(
        "<dir>/usr/share/fonts/truetype/dejavu</dir>\n", "DejaVu Sans \\([^)]*/DejaVuSans\\.ttf\\)",
        [] {
            std::string failures = StandInFailures(
                {
                    {kMsSansSerif8, "DejaVu Sans DejaVuSans.ttf 11 px, cell 10+3, weight 400"},
                    {{0, 400, false, ""},
                     "DejaVu Sans DejaVuSans.ttf 11 px, cell 10+3, weight 400"},
                    {{13, 400, false, ""},
                     "DejaVu Sans DejaVuSans.ttf 11 px, cell 10+3, weight 400"},
                    {{12, 400, false, ""},
                     "DejaVu Sans DejaVuSans.ttf 11 px, cell 10+3, weight 400"},
                    {{16, 400, false, ""},
                     "DejaVu Sans DejaVuSans.ttf 14 px, cell 13+3, weight 400"},
                    {{-16, 400, true, "Arial"},
                     "DejaVu Sans DejaVuSans-Oblique.ttf 16 px, cell 15+4, weight 400 italic"},
                    {{-11, 400, false, "Times New Roman"},
                     "DejaVu Serif DejaVuSerif.ttf 11 px, cell 10+3, weight 400"},
                    {{-11, 700, false, "Courier"},
                     "DejaVu Sans Mono DejaVuSansMono-Bold.ttf 11 px, cell 10+3, weight 700"},
                    {{INT_MAX, 400, false, ""},
                     "DejaVu Sans DejaVuSans.ttf 220 px, cell 204+52, weight 400"},
                },
                "DejaVu Sans DejaVuSans-Bold.ttf 11 px, cell 10+3, weight 700");
            Face& face = Realize(kMsSansSerif8);
            for (const char ch : Letters()) {
                if (face.glyph(static_cast<uint8_t>(ch)).advance <= 0 ||
                    Ink(face.glyph(static_cast<uint8_t>(ch))) == 0)
                    failures +=
                        "no glyph for byte " + std::to_string(static_cast<uint8_t>(ch)) + "\n";
            }
            return failures;
        });
}

TEST(FontDeathTest, WithoutRasterFontsHelveticaStandsIn) {
    ExpectInFreshProcess(
        "<dir>/usr/share/fonts/X11/75dpi</dir>\n", "Helvetica \\([^)]*/helvR12\\.pcf\\.gz\\)", [] {
            std::string failures = StandInFailures(
                {
                    {kMsSansSerif8, "Helvetica helvR12.pcf.gz 12 px, cell 11+3, weight 400"},
                    {{0, 400, false, ""}, "Helvetica helvR12.pcf.gz 12 px, cell 11+3, weight 400"},
                    {{-9, 400, false, "Helv"},
                     "Helvetica helvR10.pcf.gz 10 px, cell 10+2, weight 400"},
                    {{16, 400, false, "MS Sans Serif"},
                     "Helvetica helvR14.pcf.gz 14 px, cell 13+3, weight 400"},
                    {{-11, 700, true, "MS Sans Serif"},
                     "Helvetica helvBO12.pcf.gz 12 px, cell 11+3, weight 700 italic"},
                },
                "Helvetica helvB12.pcf.gz 12 px, cell 11+3, weight 700");
            // Metrics of a strike that is no raster font: the advances give the widths.
            Face& face = Realize(kMsSansSerif8);
            const win::font::Metrics& m = face.metrics();
            int widest = 0;
            for (int ch = 0; ch < 256; ++ch)
                widest = std::max(widest, face.glyph(static_cast<uint8_t>(ch)).advance);
            if (m.internalLeading != 2 || m.aveCharWidth != face.glyph('x').advance ||
                m.maxCharWidth != widest || m.overhang != 0)
                failures += "metrics of " + Describe(face) + "\n";
            return failures;
        });
}

TEST(FontDeathTest, WithoutAnyFontTextIsEmptyBoxes) {
    ExpectInFreshProcess("", "empty boxes", [] {
        std::string failures;
        for (Face* face : {&Realize(kMsSansSerif8), &SystemFace()}) {
            const win::font::Metrics& m = face->metrics();
            if (m.height != 13 || m.ascent != 10 || m.aveCharWidth != 8 || m.maxCharWidth != 8)
                failures += "box metrics: " + Describe(*face) + "\n";
            for (int ch = 0; ch < 256; ++ch) {
                const Glyph& glyph = face->glyph(static_cast<uint8_t>(ch));
                if (glyph.advance != 8 || Ink(glyph) == 0 || glyph.top + glyph.height > m.height)
                    failures += "box glyph " + std::to_string(ch) + "\n";
            }
        }
        if (Width(Realize(kMsSansSerif8), "Wednesday") != 72)
            failures += "box text width\n";
        return failures;
    });
}

} // namespace
