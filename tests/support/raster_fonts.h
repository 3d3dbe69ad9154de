// raster_fonts.h - the Windows raster fonts (fonts-wine) for the tests whose expected values
// are theirs: where the files are, a small reader of their FNT strikes that is independent
// of the stand-in's font code, and the skip of such a test when the fonts are missing.
#pragma once

#include "bitmapfonts.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace wintest {

// A file of the folder the stand-in reads the raster fonts from.
inline std::string RasterFontFile(const char* name) {
    return (std::filesystem::path(win::font::RasterFontFolder()) / name).string();
}

// One FNT resource of a .fon file (an NE executable whose resource table lists them).
struct FntStrike {
    std::vector<uint8_t> bytes; // the resource, from its version word on

    int Word(size_t at) const { return bytes.at(at) | bytes.at(at + 1) << 8; }
    int Byte(size_t at) const { return bytes.at(at); }
    int Points() const { return Word(0x44); }
    int Ascent() const { return Word(0x4A); }
    int InternalLeading() const { return Word(0x4C); }
    int PixelHeight() const { return Word(0x58); }
    int AverageWidth() const { return Word(0x5B); }
    int Charset() const { return Byte(0x55); }
    int VerticalDpi() const { return Word(0x46); }
    int PitchAndFamily() const { return Byte(0x5A); }
    int First() const { return Byte(0x5F); }
    int Last() const { return Byte(0x60); }
    int Default() const { return Byte(0x61); }

    // Version 3 keeps a width word and an offset double word per character, version 2 a
    // width word and an offset word.
    size_t Entry(uint8_t ch) const {
        const int index = ch >= First() && ch <= Last() ? ch - First() : Default();
        return Word(0) == 0x300 ? 0x94 + 6 * index : 0x76 + 4 * index;
    }
    int Width(uint8_t ch) const { return Word(Entry(ch)); }
    // A glyph is stored a column of 8 pixels at a time, each column all its rows.
    bool Ink(uint8_t ch, int x, int y) const {
        if (x < 0 || x >= Width(ch))
            return false;
        const size_t at = Entry(ch) + 2;
        const size_t offset = Word(0) == 0x300 ? Word(at) | Word(at + 2) << 16 : Word(at);
        return (Byte(offset + (x / 8) * PixelHeight() + y) & (0x80 >> (x % 8))) != 0;
    }
    int Extent(const std::string& text) const {
        int width = 0;
        for (const char ch : text)
            width += Width(static_cast<uint8_t>(ch));
        return width;
    }
};

inline std::vector<FntStrike> ReadFon(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> file{std::istreambuf_iterator<char>(in), {}};
    const auto word = [&](size_t at) { return file.at(at) | file.at(at + 1) << 8; };
    const size_t ne = word(0x3C);
    const size_t table = ne + word(ne + 0x24);
    const int shift = word(table);
    std::vector<FntStrike> strikes;
    for (size_t at = table + 2; word(at) != 0;) {
        const int type = word(at);
        const int count = word(at + 2);
        at += 8;
        for (int i = 0; i < count; ++i, at += 12) {
            const size_t offset = static_cast<size_t>(word(at)) << shift;
            const size_t length = static_cast<size_t>(word(at + 2)) << shift;
            if (type == 0x8008 && offset + length <= file.size())
                strikes.push_back({{file.begin() + offset, file.begin() + offset + length}});
        }
    }
    return strikes;
}

// The strike of a file for code page 1252 at 96 dpi with the given point size.
inline FntStrike StrikeOf(const char* file, int points) {
    for (FntStrike& strike : ReadFon(RasterFontFile(file))) {
        if (strike.Points() == points && strike.Charset() == 0 && strike.VerticalDpi() == 96)
            return strike;
    }
    ADD_FAILURE() << "no " << points << " point strike in " << file;
    return {};
}

} // namespace wintest

// Skips the current test when the raster fonts are missing (fonts.bitmap_present says so).
#define SKIP_WITHOUT_RASTER_FONTS()                                                                \
    do {                                                                                           \
        if (!testsupport::BitmapFontsPresent())                                                    \
            GTEST_SKIP() << testsupport::kNoBitmapFonts;                                           \
    } while (0)
