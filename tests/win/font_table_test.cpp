// The strike table written at build time against the fonts themselves: every strike of it
// read again with FreeType, glyph by glyph and bit by bit, and a program that has only the
// table (as the web build links it) realising every request as a program that loads every
// font does.
#include "font_digest.h"
#include "fontface.h"
#include "fontload.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <unistd.h>

namespace {

using win::font::FontFiles;
using win::font::Glyph;
using win::font::kFontTable;
using win::font::StoredFace;
using win::font::TableStrike;

// The bytes whose glyphs differ in advance, offsets, size or any bit.
std::string GlyphsThatDiffer(const StoredFace& table, const StoredFace& loaded) {
    std::string out;
    for (int ch = 0; ch < 256; ++ch) {
        const Glyph& a = table.glyphs_[ch];
        const Glyph& b = loaded.glyphs_[ch];
        if (a.advance != b.advance || a.left != b.left || a.top != b.top || a.width != b.width ||
            a.height != b.height || a.bits != b.bits)
            out += " " + std::to_string(ch);
    }
    return out;
}

TEST(FontTableTest, EveryStrikeIsWhatFreeTypeReads) {
    if (kFontTable.strikes.size == 0)
        GTEST_SKIP() << "the table has no strike: no bitmap font was installed at build time";
    std::map<const TableStrike*, std::string> raster; // each raster strike's family
    for (const auto& family : kFontTable.rasterFamilies) {
        for (int i = family.first; i < family.first + family.count; ++i)
            raster.emplace(&kFontTable.strikes.data[i], family.lower);
    }
    FontFiles files;
    for (const TableStrike& strike : kFontTable.strikes) {
        SCOPED_TRACE(std::string(strike.file) + " face " + std::to_string(strike.index) +
                     " strike " + std::to_string(strike.fixedSize));
        const std::unique_ptr<StoredFace> loaded =
            raster.count(&strike) != 0
                ? files.ReadRaster(
                      {strike.file, strike.index, strike.metrics.height, strike.pixelSize},
                      raster.at(&strike))
                : files.ReadBitmap({strike.family, strike.file, strike.index, strike.fixedSize,
                                    strike.pixelSize, strike.metrics.height});
        ASSERT_TRUE(loaded) << "FreeType cannot read it";
        const std::unique_ptr<StoredFace> table = win::font::FaceOf(kFontTable, strike);
        EXPECT_EQ(fontdigest::Line({}, *table), fontdigest::Line({}, *loaded)); // metrics, glyphs
        EXPECT_EQ(GlyphsThatDiffer(*table, *loaded), "");
    }
}

// The first line where two digests differ, or nothing.
std::string FirstDifference(const std::string& a, const std::string& b) {
    std::istringstream inA(a), inB(b);
    std::string lineA, lineB;
    while (true) {
        const bool moreA = static_cast<bool>(std::getline(inA, lineA));
        const bool moreB = static_cast<bool>(std::getline(inB, lineB));
        if (!moreA && !moreB)
            return "";
        if (!moreA || !moreB || lineA != lineB)
            return "\n" + (moreA ? lineA : "(end)") + "\n" + (moreB ? lineB : "(end)") + "\n";
    }
}

// What a program writes on standard output; its standard error goes to error.
std::string Output(const std::string& program, std::string* error) {
    const std::string errorFile =
        testing::TempDir() + "/veskot-fonttable-" + std::to_string(getpid()) + ".err";
    std::string out;
    FILE* pipe = popen((program + " 2>" + errorFile).c_str(), "r");
    if (pipe == nullptr)
        return out;
    char buffer[4096];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        out.append(buffer, n);
    EXPECT_EQ(pclose(pipe), 0) << program;
    std::ifstream in(errorFile);
    error->assign(std::istreambuf_iterator<char>(in), {});
    std::remove(errorFile.c_str());
    return out;
}

// A fresh process whose environment setUp changes, so that the table does not apply and
// every font is loaded, realises what tableOnly lists; its standard error matches error.
void ExpectLoadingRealises(const std::string& tableOnly, const std::function<void()>& setUp,
                           const std::string& error) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            setUp();
            const std::string difference = FirstDifference(fontdigest::Digest(), tableOnly);
            std::fputs(difference.c_str(), stderr);
            std::exit(difference.empty() ? 0 : 1);
        },
        testing::ExitedWithCode(0), error);
}

// The table-only program against a fresh process that loads every font (the table is not
// used when its raster folder is named another way or the fontconfig environment differs,
// though both name the same fonts) and against this process, which takes the table's faces.
TEST(FontTableDeathTest, ATableOnlyProgramRealisesWhatLoadingDoes) {
    std::string error;
    const std::string tableOnly = Output(VESKOT_FONTTABLE_ONLY, &error);
    if (tableOnly.find("\"MS Sans Serif\" -11 400: MS Sans Serif") == std::string::npos)
        GTEST_SKIP() << "the table has no raster fonts (fonts-wine was missing at build time)";
    EXPECT_EQ(error, "");
    ExpectLoadingRealises(
        tableOnly,
        [] {
            setenv("VESKOT_RASTER_FONTS", (win::font::RasterFontFolder() + "/").c_str(), 1);
            setenv("FONTCONFIG_FILE", "fonts.conf", 1);
        },
        "^$");
    // After the fresh process, which runs the test up to here again: its faces are its own.
    EXPECT_EQ(FirstDifference(fontdigest::Digest(), tableOnly), "");
}

// A table written where only the X11 bitmaps were found, no raster folder: the program that
// has it alone says once which font stands in for the raster fonts, and draws what a program
// loading the same fonts draws.
TEST(FontTableDeathTest, ATableWithoutRasterFontsRealisesWhatLoadingDoes) {
    std::string error;
    const std::string tableOnly = Output(VESKOT_FONTTABLE_X11_ONLY, &error);
    EXPECT_TRUE(std::regex_match(
        error, std::regex("veskot: no Windows raster fonts in the program's font table \\(Debian "
                          "package fonts-wine was missing when it was built\\); [^\n]* stands in "
                          "for MS Sans Serif and System\n")))
        << error;
    ExpectLoadingRealises(
        tableOnly,
        [] {
            setenv("FONTCONFIG_PATH", VESKOT_X11_FONTS, 1);
            setenv("VESKOT_RASTER_FONTS", VESKOT_X11_FONTS "/raster", 1);
        },
        "^veskot: no Windows raster fonts in [^\n]*/raster \\(Debian package fonts-wine\\); "
        "[^\n]* stands in for MS Sans Serif and System\n$");
}

} // namespace
