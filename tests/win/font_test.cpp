// Font realisation: which installed strike stands in for each Windows font and size, the
// metrics and glyphs it yields, and the fallbacks when the bitmap fonts (or all fonts) are
// missing, seen in fresh processes with a fontconfig setup of their own.
#include "bitmapfonts.h"
#include "font.h"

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

TEST(FontTest, HelveticaStrikesStandInForTheWindowsFonts) {
    if (!testsupport::BitmapFontsPresent())
        GTEST_SKIP() << testsupport::kNoBitmapFonts;
    struct Case {
        Request request;
        const char* family;
        const char* file;
        int pixels;
    };
    const Case cases[] = {
        {kMsSansSerif8, "Helvetica", "helvR12.pcf.gz", 12},
        {{0, 400, false, ""}, "Helvetica", "helvR12.pcf.gz", 12},
        {{0, 700, false, "SYSTEM"}, "Helvetica", "helvB12.pcf.gz", 12},
        // Em heights: the nearest strike, of two as near the larger.
        {{-9, 400, false, "Helv"}, "Helvetica", "helvR10.pcf.gz", 10},
        {{-13, 400, false, "helvetica"}, "Helvetica", "helvR14.pcf.gz", 14},
        {{-16, 400, false, "Arial"}, "Helvetica", "helvR18.pcf.gz", 18},
        // Cell heights (8/10/12/14/18 px strikes have cells 10/12/14/16/21).
        {{13, 400, false, "MS Sans Serif"}, "Helvetica", "helvR12.pcf.gz", 12},
        {{16, 400, false, "MS Sans Serif"}, "Helvetica", "helvR14.pcf.gz", 14},
        {{19, 400, false, "MS Sans Serif"}, "Helvetica", "helvR18.pcf.gz", 18},
        {{9, 400, false, "MS Sans Serif"}, "Helvetica", "helvR08.pcf.gz", 8},
        // Out-of-range heights take the largest strike.
        {{INT_MIN, 400, false, ""}, "Helvetica", "helvR24.pcf.gz", 24},
        {{INT_MAX, 400, false, ""}, "Helvetica", "helvR24.pcf.gz", 24},
        // Weight and slant; 600 is the first bold weight.
        {{-11, 599, false, ""}, "Helvetica", "helvR12.pcf.gz", 12},
        {{-11, 600, false, ""}, "Helvetica", "helvB12.pcf.gz", 12},
        {{-11, 400, true, "MS Sans Serif"}, "Helvetica", "helvO12.pcf.gz", 12},
        {{-11, 700, true, "MS Sans Serif"}, "Helvetica", "helvBO12.pcf.gz", 12},
        // Other families, and an unknown face that gets the default.
        {{-11, 400, false, "Times New Roman"}, "Times", "timR12.pcf.gz", 12},
        {{-11, 400, true, "tms rmn"}, "Times", "timI12.pcf.gz", 12},
        {{-11, 700, false, "Times"}, "Times", "timB12.pcf.gz", 12},
        {{-11, 400, false, "Courier New"}, "Courier", "courR12.pcf.gz", 12},
        {{-11, 700, false, "COURIER"}, "Courier", "courB12.pcf.gz", 12},
        {{-11, 400, false, "Wingdings"}, "Helvetica", "helvR12.pcf.gz", 12},
        {{-11, 400, false, "MS Sans Serif "}, "Helvetica", "helvR12.pcf.gz", 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("\"" + c.request.faceName + "\" height " + std::to_string(c.request.height) +
                     " weight " + std::to_string(c.request.weight) +
                     (c.request.italic ? " italic" : ""));
        Face& face = Realize(c.request);
        EXPECT_EQ(face.family(), c.family);
        EXPECT_EQ(FileName(face), c.file);
        EXPECT_EQ(face.pixelSize(), c.pixels);
        EXPECT_EQ(face.metrics().weight, c.request.weight >= 600 ? 700 : 400);
        EXPECT_EQ(face.metrics().italic, c.request.italic);
    }
}

TEST(FontTest, SystemFaceIsHelveticaBold12) {
    if (!testsupport::BitmapFontsPresent())
        GTEST_SKIP() << testsupport::kNoBitmapFonts;
    Face& face = SystemFace();
    EXPECT_EQ(face.family(), "Helvetica");
    EXPECT_EQ(FileName(face), "helvB12.pcf.gz");
    EXPECT_EQ(face.pixelSize(), 12);
    EXPECT_EQ(face.metrics().weight, 700);
    EXPECT_EQ(&face, &Realize({0, 700, false, "System"}));
}

TEST(FontTest, MetricsComeFromTheStrikeAndTheAdvances) {
    if (!testsupport::BitmapFontsPresent())
        GTEST_SKIP() << testsupport::kNoBitmapFonts;
    for (Face* face : {&Realize(kMsSansSerif8), &SystemFace()}) {
        SCOPED_TRACE(face->file());
        const win::font::Metrics& m = face->metrics();
        EXPECT_EQ(m.ascent, 11);
        EXPECT_EQ(m.descent, 3);
        EXPECT_EQ(m.height, 14);
        EXPECT_EQ(m.internalLeading, 2);
        EXPECT_EQ(m.externalLeading, 0);
        EXPECT_EQ(m.aveCharWidth, face->glyph('x').advance);
        int widest = 0;
        for (int ch = 0; ch < 256; ++ch)
            widest = std::max(widest, face->glyph(static_cast<uint8_t>(ch)).advance);
        EXPECT_EQ(m.maxCharWidth, widest);
        EXPECT_GT(m.maxCharWidth, m.aveCharWidth);
    }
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

TEST(FontTest, GlyphsStandOnTheBaseline) {
    Face& face = Realize(kMsSansSerif8);
    const int ascent = face.metrics().ascent;
    const Glyph& h = face.glyph('H');
    EXPECT_EQ(h.top + h.height, ascent); // capitals end on the baseline
    EXPECT_GT(h.top, 0);
    const Glyph& g = face.glyph('g');
    EXPECT_GT(g.top + g.height, ascent); // descenders go below it, within the cell
    EXPECT_LE(g.top + g.height, face.metrics().height);
    const Glyph& space = face.glyph(' ');
    EXPECT_GT(space.advance, 0);
    EXPECT_EQ(Ink(space), 0);
}

// Runs check in a fresh process whose fontconfig reads the given fonts.conf in place of the
// system one; check returns what went wrong, or nothing.
void ExpectInFreshProcess(const std::string& fontsConf, const std::function<std::string()>& check) {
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
            const std::string failure = check();
            std::filesystem::remove_all(dir);
            std::fputs(failure.c_str(), stderr);
            std::exit(failure.empty() ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

std::string Describe(Face& face) {
    const win::font::Metrics& m = face.metrics();
    return face.family() + " " + FileName(face) + " " + std::to_string(face.pixelSize()) +
           " px, cell " + std::to_string(m.ascent) + "+" + std::to_string(m.descent) + ", weight " +
           std::to_string(m.weight) + (m.italic ? " italic" : "");
}

TEST(FontDeathTest, WithoutBitmapFontsDejaVuStandsIn) {
    ExpectInFreshProcess("<dir>/usr/share/fonts/truetype/dejavu</dir>\n", [] {
        struct Case {
            Request request;
            const char* expected;
        };
        const Case cases[] = {
            {kMsSansSerif8, "DejaVu Sans DejaVuSans.ttf 11 px, cell 10+3, weight 400"},
            {{0, 400, false, ""}, "DejaVu Sans DejaVuSans.ttf 11 px, cell 10+3, weight 400"},
            {{13, 400, false, ""}, "DejaVu Sans DejaVuSans.ttf 11 px, cell 10+3, weight 400"},
            {{12, 400, false, ""}, "DejaVu Sans DejaVuSans.ttf 11 px, cell 10+3, weight 400"},
            {{16, 400, false, ""}, "DejaVu Sans DejaVuSans.ttf 14 px, cell 13+3, weight 400"},
            {{-16, 400, true, "Arial"},
             "DejaVu Sans DejaVuSans-Oblique.ttf 16 px, cell 15+4, weight 400 italic"},
            {{-11, 400, false, "Times New Roman"},
             "DejaVu Serif DejaVuSerif.ttf 11 px, cell 10+3, weight 400"},
            {{-11, 700, false, "Courier"},
             "DejaVu Sans Mono DejaVuSansMono-Bold.ttf 11 px, cell 10+3, weight 700"},
            {{INT_MAX, 400, false, ""},
             "DejaVu Sans DejaVuSans.ttf 220 px, cell 204+52, weight 400"},
        };
        std::string failures;
        for (const Case& c : cases) {
            const std::string got = Describe(Realize(c.request));
            if (got != c.expected)
                failures += "expected " + std::string(c.expected) + ", got " + got + "\n";
        }
        const std::string system = Describe(SystemFace());
        if (system != "DejaVu Sans DejaVuSans-Bold.ttf 11 px, cell 10+3, weight 700")
            failures += "system font: " + system + "\n";
        Face& face = Realize(kMsSansSerif8);
        for (const char ch : Letters()) {
            if (face.glyph(static_cast<uint8_t>(ch)).advance <= 0 ||
                Ink(face.glyph(static_cast<uint8_t>(ch))) == 0)
                failures += "no glyph for byte " + std::to_string(static_cast<uint8_t>(ch)) + "\n";
        }
        return failures;
    });
}

TEST(FontDeathTest, WithoutAnyFontTextIsEmptyBoxes) {
    ExpectInFreshProcess("", [] {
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
