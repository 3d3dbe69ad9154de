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
#include <map>
#include <memory>
#include <sstream>
#include <string>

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

// The table-only program against this process, which takes faces from the table too, and
// against a fresh process that loads every font: the table is not used when its raster
// folder is named another way or the fontconfig environment differs, though both name the
// same fonts.
TEST(FontTableDeathTest, ATableOnlyProgramRealisesWhatLoadingDoes) {
    std::string tableOnly;
    {
        FILE* pipe = popen(VESKOT_FONTTABLE_ONLY, "r");
        ASSERT_NE(pipe, nullptr);
        char buffer[4096];
        for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
            tableOnly.append(buffer, n);
        ASSERT_EQ(pclose(pipe), 0);
    }
    if (tableOnly.find("\"MS Sans Serif\" -11 400: MS Sans Serif") == std::string::npos)
        GTEST_SKIP() << "the table has no raster fonts (fonts-wine was missing at build time)";
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            setenv("VESKOT_RASTER_FONTS", (win::font::RasterFontFolder() + "/").c_str(), 1);
            setenv("FONTCONFIG_FILE", "fonts.conf", 1);
            const std::string difference = FirstDifference(fontdigest::Digest(), tableOnly);
            std::fputs(difference.c_str(), stderr);
            std::exit(difference.empty() ? 0 : 1);
        },
        testing::ExitedWithCode(0), "^$");
    // After the fresh process, which runs the test up to here again: its faces are its own.
    EXPECT_EQ(FirstDifference(fontdigest::Digest(), tableOnly), "");
}

} // namespace
