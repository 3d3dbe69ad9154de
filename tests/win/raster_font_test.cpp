// The Windows raster fonts through the GDI: text metrics, extents and glyph pixels against
// what a small reader of this file takes from the FNT font files themselves, for the plain
// strikes and for GDI's bold and italic simulations.
#include "raster_fonts.h"
#include "recorder.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace {

using wintest::FntStrike;
using wintest::StrikeOf;

constexpr char kLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
constexpr char kDateText[] = "Sun 1/01/95 9:05:07 PM";

class RasterFontTest : public testing::Test {
protected:
    void SetUp() override {
        SKIP_WITHOUT_RASTER_FONTS();
        wintest::StartRecording();
        hwnd = CreateWindow("Recorder", "", WS_POPUP | WS_VISIBLE, 0, 0, 60, 30, 0, 0, 0, nullptr);
        win::PumpMessages();
        hdc = GetDC(hwnd);
        ASSERT_NE(hdc, 0);
    }
    void TearDown() override {
        if (hdc != 0)
            ReleaseDC(hwnd, hdc);
        if (font != 0) {
            EXPECT_TRUE(DeleteObject(font));
        }
        wintest::StopRecording();
    }
    void Select(int height, int weight, BYTE italic, const char* face) {
        font = CreateFont(height, 0, 0, 0, weight, italic, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, face);
        SelectObject(hdc, font);
    }
    HWND hwnd = 0;
    HDC hdc = 0;
    HFONT font = 0;
};

TEST_F(RasterFontTest, MetricsAndExtentsAreTheFontFilesOwn) {
    struct Case {
        const char* face; // nullptr: the stock system font
        int height, weight;
        const char* file;
        int points;
        int overhang;
        int weightSeen;
    };
    const Case cases[] = {
        {"MS Sans Serif", -11, FW_NORMAL, "sserife.fon", 8, 0, 400},
        {"MS Sans Serif", -11, FW_BOLD, "sserife.fon", 8, 1, 700},
        {"MS Sans Serif", 16, FW_NORMAL, "sserife.fon", 10, 0, 400},
        {nullptr, 0, 0, "vgasys.fon", 10, 0, 700},
        {"Courier", -13, FW_NORMAL, "coure.fon", 10, 0, 400}, // fixed pitch
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " " + std::to_string(c.points) + " point weight " +
                     std::to_string(c.weight));
        const FntStrike strike = StrikeOf(c.file, c.points);
        if (c.face == nullptr)
            SelectObject(hdc, GetStockObject(SYSTEM_FONT));
        else
            Select(c.height, c.weight, 0, c.face);
        TEXTMETRIC tm;
        ASSERT_TRUE(GetTextMetrics(hdc, &tm));
        EXPECT_EQ(tm.tmHeight, strike.PixelHeight());
        EXPECT_EQ(tm.tmAscent, strike.Ascent());
        EXPECT_EQ(tm.tmDescent, strike.PixelHeight() - strike.Ascent());
        EXPECT_EQ(tm.tmInternalLeading, strike.InternalLeading());
        EXPECT_EQ(tm.tmAveCharWidth, strike.AverageWidth());
        EXPECT_EQ(tm.tmOverhang, c.overhang);
        EXPECT_EQ(tm.tmWeight, c.weightSeen);
        EXPECT_EQ(tm.tmPitchAndFamily, strike.PitchAndFamily());
        EXPECT_EQ(tm.tmFirstChar, strike.First());
        EXPECT_EQ(tm.tmDefaultChar, strike.First() + strike.Default());
        for (const char* text : {kDateText, kLetters}) {
            const DWORD extent = GetTextExtent(hdc, text, lstrlen(text));
            EXPECT_EQ(LOWORD(extent), strike.Extent(text) + c.overhang) << text;
            EXPECT_EQ(HIWORD(extent), strike.PixelHeight()) << text;
        }
        SelectObject(hdc, GetStockObject(SYSTEM_FONT));
        if (font != 0)
            DeleteObject(std::exchange(font, 0));
    }
}

// Draws one character black on white at (1, 1) and returns its ink, row after row, as "#"
// and "." over the given width.
std::vector<std::string> Drawn(HDC hdc, char ch, int width, int height) {
    RECT all{0, 0, 60, 30};
    FillRect(hdc, &all, GetStockObject(WHITE_BRUSH));
    SetBkMode(hdc, TRANSPARENT);
    SetTextColor(hdc, RGB(0, 0, 0));
    TextOut(hdc, 1, 1, &ch, 1);
    std::vector<std::string> rows;
    for (int y = 0; y < height; ++y) {
        std::string row;
        for (int x = 0; x < width; ++x)
            row += GetPixel(hdc, 1 + x, 1 + y) == RGB(0, 0, 0) ? '#' : '.';
        rows.push_back(row);
    }
    return rows;
}

// Bold is the glyph drawn again one pixel to the right; italic moves each row right by one
// pixel for every two rows it lies above the bottom of the cell.
TEST_F(RasterFontTest, BoldAndItalicAreGdisSimulationsOfTheFilesGlyph) {
    const FntStrike strike = StrikeOf("sserife.fon", 8);
    const int height = strike.PixelHeight();
    struct Case {
        int weight;
        BYTE italic;
    };
    for (const Case c :
         {Case{FW_NORMAL, 0}, Case{FW_BOLD, 0}, Case{FW_NORMAL, 1}, Case{FW_BOLD, 1}}) {
        for (const char ch : {'A', 'g', 'W'}) {
            SCOPED_TRACE(std::string(1, ch) + (c.weight == FW_BOLD ? " bold" : "") +
                         (c.italic ? " italic" : ""));
            Select(-11, c.weight, c.italic, "MS Sans Serif");
            const int width = strike.Width(static_cast<uint8_t>(ch)) + 8;
            std::vector<std::string> expected;
            for (int y = 0; y < height; ++y) {
                const int shift = c.italic ? (height - 1 - y) / 2 : 0;
                std::string row;
                for (int x = 0; x < width; ++x) {
                    const bool ink = strike.Ink(ch, x - shift, y) ||
                                     (c.weight == FW_BOLD && strike.Ink(ch, x - shift - 1, y));
                    row += ink ? '#' : '.';
                }
                expected.push_back(row);
            }
            EXPECT_EQ(Drawn(hdc, ch, width, height), expected);
            SelectObject(hdc, GetStockObject(SYSTEM_FONT));
            DeleteObject(std::exchange(font, 0));
        }
    }
}

// Opaque text fills the cell of its extent, overhang included; a simulated italic fills the
// cell sheared as its glyphs are.
TEST_F(RasterFontTest, OpaqueTextFillsItsCellShearedWithTheItalic) {
    const FntStrike strike = StrikeOf("sserife.fon", 8);
    const int height = strike.PixelHeight();
    const int advance = strike.Width(' ');
    struct Case {
        int weight;
        BYTE italic;
    };
    for (const Case c : {Case{FW_NORMAL, 0}, Case{FW_BOLD, 0}, Case{FW_BOLD, 1}}) {
        SCOPED_TRACE(std::string(c.weight == FW_BOLD ? "bold" : "normal") +
                     (c.italic ? " italic" : ""));
        Select(-11, c.weight, c.italic, "MS Sans Serif");
        RECT all{0, 0, 60, 30};
        FillRect(hdc, &all, GetStockObject(WHITE_BRUSH));
        SetBkMode(hdc, OPAQUE);
        SetBkColor(hdc, RGB(255, 0, 0));
        TextOut(hdc, 1, 1, " ", 1);
        const int bold = c.weight == FW_BOLD ? 1 : 0;
        for (int y = 0; y < height + 1; ++y) {
            const int shift = c.italic ? (height - 1 - y) / 2 : 0;
            std::string expected, row;
            for (int x = 0; x < 16; ++x) {
                const bool inside = y < height && x >= shift && x < shift + advance + bold;
                expected += inside ? '#' : '.';
                row += GetPixel(hdc, 1 + x, 1 + y) == RGB(255, 0, 0) ? '#' : '.';
            }
            EXPECT_EQ(row, expected) << "row " << y;
        }
        SelectObject(hdc, GetStockObject(SYSTEM_FONT));
        DeleteObject(std::exchange(font, 0));
    }
}

// The underline lies on the row under the baseline and the strike-out a third of the ascent
// above it, both as wide as the advances.
TEST_F(RasterFontTest, UnderlineAndStrikeOutLieOnTheFontsRows) {
    const FntStrike strike = StrikeOf("sserife.fon", 8);
    font = CreateFont(-11, 0, 0, 0, FW_NORMAL, 0, 1, 1, ANSI_CHARSET, 0, 0, 0, 0, "MS Sans Serif");
    SelectObject(hdc, font);
    const std::vector<std::string> rows = Drawn(hdc, ' ', 8, strike.PixelHeight());
    const int advance = strike.Width(' ');
    for (int y = 0; y < strike.PixelHeight(); ++y) {
        const bool line = y == strike.Ascent() + 1 || y == strike.Ascent() - strike.Ascent() / 3;
        EXPECT_EQ(rows[y],
                  std::string(line ? advance : 0, '#') + std::string(8 - (line ? advance : 0), '.'))
            << "row " << y;
    }
    SelectObject(hdc, GetStockObject(SYSTEM_FONT));
}

} // namespace
