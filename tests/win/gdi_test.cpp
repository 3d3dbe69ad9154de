// The raster GDI through a window DC: the rectangle, line and polygon pixel rules, clip
// exclusions, text extents, placement and ink, system-colour brushes and object bookkeeping.
// Pixel tables name each coordinate they check.
#include "font.h"
#include "recorder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Draws through window DCs and compares what GetPixel reads back with a rule worked out from
// coordinates, font bitmaps or a second drawing. The fixture hands a test a white 40 by 30 window
// and its DC; tests that need other sizes, borders or covering windows create their own. After
// drawing through a narrowed clip, a test reads back through a newly obtained DC, since GetPixel
// gives CLR_INVALID outside a DC's own clip. Pixel loops add mismatches into a counter checked
// once at the end, and handle tests compare the statistics with a snapshot taken first.
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kRed = RGB(255, 0, 0);

// Recording starts before the window is made and stops after its DC is given back. The white fill
// gives untouched pixels a known colour, so a test can tell them from painted ones. If no DC comes
// back, the ASSERT in SetUp keeps the test body from running.
class GdiTest : public ::testing::Test {
protected:
    void SetUp() override {
        wintest::StartRecording();
        hwnd = CreateWindow("Recorder", "", WS_POPUP | WS_VISIBLE, 0, 0, 40, 30, 0, 0, 0, nullptr);
        win::PumpMessages();
        hdc = GetDC(hwnd);
        ASSERT_NE(hdc, 0);
        RECT all{0, 0, 40, 30};
        FillRect(hdc, &all, GetStockObject(WHITE_BRUSH));
    }
    void TearDown() override {
        ReleaseDC(hwnd, hdc);
        wintest::StopRecording();
    }
    HWND hwnd = 0;
    HDC hdc = 0;
};

// One expected pixel in client coordinates; the name appears in the trace when the check fails.
struct PixelCase {
    const char* name;
    int x, y;
    COLORREF expected;
};

std::string Describe(const PixelCase& c) {
    return std::string(c.name) + " at (" + std::to_string(c.x) + "," + std::to_string(c.y) + ")";
}

// Uses EXPECT, so one wrong pixel does not hide the ones after it. The DC's clip must contain the
// listed points unless CLR_INVALID is what is expected.
void ExpectPixels(HDC hdc, std::initializer_list<PixelCase> cases) {
    for (const PixelCase& c : cases) {
        SCOPED_TRACE(Describe(c));
        EXPECT_EQ(GetPixel(hdc, c.x, c.y), c.expected);
    }
}

TEST_F(GdiTest, FilledRectangleExcludesRightAndBottomEdges) {
    HBRUSH red = CreateSolidBrush(kRed);
    // Covers columns 2 to 5 and rows 3 to 7. The pixel table probes both sides of these limits.
    RECT rc{2, 3, 6, 8};
    FillRect(hdc, &rc, red);
    DeleteObject(red);
    ExpectPixels(hdc, {{"top-left corner", 2, 3, kRed},
                       {"last column and row", 5, 7, kRed},
                       {"right edge", 6, 7, kWhite},
                       {"bottom edge", 5, 8, kWhite},
                       {"left of it", 1, 3, kWhite},
                       {"above it", 2, 2, kWhite}});
    // Left 6 is greater than right 2, and top 8 greater than bottom 3. A fill that swapped the
    // edges would cover (4,5) and turn it black, so the red left by the first fill shows that
    // nothing was drawn.
    RECT inverted{6, 8, 2, 3};
    HBRUSH black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    FillRect(hdc, &inverted, black);
    ExpectPixels(hdc, {{"inverted rectangle fills nothing", 4, 5, kRed}});
}

// Rows are filled in groups of pixels whose last ones may overlap: every width from 1 to
// 100 covers exactly its pixels, one row and a box of rows alike.
TEST_F(GdiTest, FilledRowsOfEveryWidthCoverExactlyTheirPixels) {
    // The widest box ends before column 103, so seven columns on the right, three on the left and
    // one row above and below remain to catch a fill that runs over.
    constexpr int kWidth = 110;
    HWND wide =
        CreateWindow("Recorder", "", WS_POPUP | WS_VISIBLE, 0, 0, kWidth, 4, 0, 0, 0, nullptr);
    win::PumpMessages();
    HDC dc = GetDC(wide);
    HBRUSH red = CreateSolidBrush(kRed);
    for (int width = 1; width <= 100; ++width) {
        SCOPED_TRACE("width " + std::to_string(width));
        // The cast is there because braces refuse an implicit narrowing from int; the value is at
        // most 103.
        RECT all{0, 0, kWidth, 4}, box{3, 1, static_cast<int16_t>(3 + width), 3};
        // Clearing first matters because widths grow by one: the red of the previous width would
        // otherwise hide pixels that this one misses.
        FillRect(dc, &all, GetStockObject(WHITE_BRUSH));
        FillRect(dc, &box, red);
        // A single check per width replaces 440 separate ones, so a broken fill gives one short
        // failure with its width in the trace.
        int wrong = 0;
        for (int y = 0; y < 4; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                const bool inside = x >= 3 && x < 3 + width && y >= 1 && y < 3;
                wrong += GetPixel(dc, x, y) != (inside ? kRed : kWhite);
            }
        }
        EXPECT_EQ(wrong, 0);
    }
    DeleteObject(red);
    ReleaseDC(wide, dc);
    DestroyWindow(wide);
}

TEST_F(GdiTest, LineLeavesOutItsLastPixel) {
    // MoveTo sets the current position without drawing, and LineTo draws from there with the DC's
    // default black pen.
    MoveTo(hdc, 1, 1);
    LineTo(hdc, 8, 1);
    MoveTo(hdc, 20, 2);
    LineTo(hdc, 20, 9);
    // The diagonal steps one pixel both ways at a time: (30,10), (31,11) and so on to (34,14),
    // five pixels, with (35,15) left out.
    MoveTo(hdc, 30, 10);
    LineTo(hdc, 35, 15);
    ExpectPixels(hdc, {{"horizontal start", 1, 1, kBlack},
                       {"horizontal last drawn", 7, 1, kBlack},
                       {"horizontal end point", 8, 1, kWhite},
                       {"vertical last drawn", 20, 8, kBlack},
                       {"vertical end point", 20, 9, kWhite},
                       {"diagonal middle", 32, 12, kBlack},
                       {"diagonal last drawn", 34, 14, kBlack},
                       {"diagonal end point", 35, 15, kWhite}});
    // MoveTo returns the previous position, x in the low word and y in the high word. It is the
    // end point of the last line although that pixel was not drawn, so a following LineTo would
    // start there.
    EXPECT_EQ(MoveTo(hdc, 0, 0), MAKELONG(35, 15)) << "LineTo moves the current position";
}

// A straight line of a pen w wide covers the w x w squares around its points, from the first
// to the one before the last, either way along it.
TEST_F(GdiTest, StraightLinesOfEveryWidthCoverThePensSquares) {
    struct Line {
        int x0, y0, x1, y1, width;
    };
    // Horizontal and vertical lines, drawn in both directions because the omitted pixel is at the
    // end and so changes sides. The last entry has equal end points and must draw nothing, even
    // with a wide pen.
    const Line lines[] = {{5, 10, 30, 10, 1}, {30, 10, 5, 10, 1}, {8, 4, 8, 25, 2},
                          {8, 25, 8, 4, 2},   {3, 15, 36, 15, 3}, {36, 15, 3, 15, 3},
                          {20, 2, 20, 27, 3}, {20, 27, 20, 2, 4}, {12, 12, 12, 12, 3}};
    RECT all{0, 0, 40, 30};
    for (const Line& line : lines) {
        SCOPED_TRACE("line (" + std::to_string(line.x0) + "," + std::to_string(line.y0) + ") to (" +
                     std::to_string(line.x1) + "," + std::to_string(line.y1) + "), width " +
                     std::to_string(line.width));
        FillRect(hdc, &all, GetStockObject(WHITE_BRUSH));
        HPEN pen = CreatePen(PS_SOLID, line.width, kRed);
        HGDIOBJ old = SelectObject(hdc, pen);
        MoveTo(hdc, line.x0, line.y0);
        LineTo(hdc, line.x1, line.y1);
        // The old pen goes back first, because an object still selected into a DC cannot be
        // deleted.
        SelectObject(hdc, old);
        DeleteObject(pen);
        // Pixels of the pen's square that lie left of and above the point. Odd widths are centred,
        // and even ones reach one further right and down: width 3 covers px-1 to px+1, width 4
        // covers px-1 to px+2, width 2 covers px and px+1.
        const int half = (line.width - 1) / 2;
        // The number of points drawn, which leaves out the last. It is 0 for the line from (12,12)
        // to itself, so no pixel counts as covered.
        const int steps = std::max(std::abs(line.x1 - line.x0), std::abs(line.y1 - line.y0));
        const auto covered = [&](int x, int y) {
            for (int i = 0; i < steps; ++i) {
                // The comparisons act as 0 or 1 and give the direction: from 30 to 5, step 3 is at
                // 27, while a coordinate equal at both ends stays put. This holds for straight
                // lines, not for arbitrary slopes.
                const int px = line.x0 + i * (line.x1 > line.x0) - i * (line.x1 < line.x0);
                const int py = line.y0 + i * (line.y1 > line.y0) - i * (line.y1 < line.y0);
                if (x >= px - half && x < px - half + line.width && y >= py - half &&
                    y < py - half + line.width)
                    return true;
            }
            return false;
        };
        int wrong = 0;
        for (int y = 0; y < 30; ++y) {
            for (int x = 0; x < 40; ++x)
                wrong += GetPixel(hdc, x, y) != (covered(x, y) ? kRed : kWhite);
        }
        EXPECT_EQ(wrong, 0);
    }
}

TEST_F(GdiTest, PolygonRegionFillsExactlyTheTrianglePixels) {
    // The triangle's region takes the record a larger one had, and none of its boxes.
    const POINT wide[] = {{0, 0}, {40, 0}, {40, 30}, {0, 30}};
    ASSERT_TRUE(DeleteObject(CreatePolygonRgn(wide, 4, WINDING)));
    // The apex is at (15,5) and the base runs along y = 10 from x = 10 to x = 20, so both sides
    // slope by one column a row.
    POINT tri[] = {{15, 5}, {10, 10}, {20, 10}};
    HRGN rgn = CreatePolygonRgn(tri, 3, WINDING);
    ASSERT_NE(rgn, 0);
    HBRUSH red = CreateSolidBrush(kRed);
    FillRgn(hdc, rgn, red);
    DeleteObject(red);
    DeleteObject(rgn);
    // The scan reaches past the triangle on all four sides, so pixels filled outside it are found
    // too.
    for (int y = 3; y < 13; ++y) {
        for (int x = 8; x < 23; ++x) {
            int row = y - 5;
            // Row r below the apex holds 2r pixels: y = 8 is row 3 and fills x from 12 to 17. Row
            // 0 has no width at the apex, and the base row y = 10 is outside, as a rectangle's
            // bottom edge is.
            bool inside = row >= 1 && row <= 4 && x >= 15 - row && x < 15 + row;
            SCOPED_TRACE("(" + std::to_string(x) + "," + std::to_string(y) + ")");
            EXPECT_EQ(GetPixel(hdc, x, y), inside ? kRed : kWhite);
        }
    }
}

// A polygon region and two lines drawn into a framed window (its client area away from the
// surface's corner) through a clip with a hole, and while another window covers a corner of
// it (its pixels then kept in more than one block): every pixel is the line, the region or
// untouched, nothing in the hole, and nothing kept under the cover.
TEST_F(GdiTest, RegionsAndLinesFillWhatTheClipAndTheSurfaceKeep) {
    const POINT tri[] = {{20, 1}, {2, 28}, {38, 24}};
    const HRGN rgn = CreatePolygonRgn(tri, 3, ALTERNATE);
    const HBRUSH red = CreateSolidBrush(kRed);
    // Lies inside the triangle's span and across the horizontal line at y = 15, so both the region
    // fill and the line have to respect it.
    const RECT hole{14, 12, 24, 20};
    struct Case {
        const char* name;
        bool hole, covered;
    };
    // The hole and the cover are tried apart and together, so a failure shows which of the two
    // breaks the drawing.
    for (const Case& c : {Case{"whole", false, false}, Case{"a hole in the clip", true, false},
                          Case{"a corner covered", false, true}, Case{"both", true, true}}) {
        SCOPED_TRACE(c.name);
        // The border takes one pixel on each side, so the 42 by 32 window has a 40 by 30 client
        // area whose corner is at screen (51,51).
        HWND framed = CreateWindow("Recorder", "", WS_POPUP | WS_BORDER | WS_VISIBLE, 50, 50, 42,
                                   32, 0, 0, 0, nullptr);
        // Made after the framed window so that it lies above it. It spans screen columns 78 to 107
        // and rows 40 to 61.
        HWND cover = c.covered ? CreateWindow("Recorder", "", WS_POPUP | WS_VISIBLE, 78, 40, 30, 22,
                                              0, 0, 0, nullptr)
                               : 0;
        win::PumpMessages();
        // The cover in client coordinates: it starts at column 78 - 51 = 27 and ends before row 62
        // - 51 = 11. The client's remaining columns all lie under it.
        const auto under = [&](int x, int y) { return c.covered && x >= 27 && y < 11; };
        const auto inHole = [&](int x, int y) {
            return c.hole && x >= hole.left && x < hole.right && y >= hole.top && y < hole.bottom;
        };
        HDC dc = GetDC(framed);
        RECT all{0, 0, 40, 30};
        FillRect(dc, &all, GetStockObject(WHITE_BRUSH));
        if (c.hole)
            ExcludeClipRect(dc, hole.left, hole.top, hole.right, hole.bottom);
        EXPECT_TRUE(FillRgn(dc, rgn, red));
        // The horizontal line covers columns 1 to 38. The vertical one runs upwards and covers
        // rows 29 to 3, passing under the cover's rows when there is one.
        MoveTo(dc, 1, 15);
        LineTo(dc, 39, 15);
        MoveTo(dc, 30, 29);
        LineTo(dc, 30, 2);
        ReleaseDC(framed, dc);

        // A new DC has no hole in its clip, so pixels inside the hole can be read and shown to be
        // still white.
        HDC probe = GetDC(framed);
        int wrong = 0, lit = 0;
        for (int y = 0; y < 30; ++y) {
            for (int x = 0; x < 40; ++x) {
                const bool line = (y == 15 && x >= 1 && x < 39) || (x == 30 && y > 2 && y <= 29);
                // The region's own membership test supplies the expectation, so the fill must
                // agree with PtInRegion. Lines come first because they were drawn over the region.
                COLORREF expected = line ? kBlack : PtInRegion(rgn, x, y) ? kRed : kWhite;
                // These overrides must follow the choice above, since lines and region both reach
                // into the hole and under the cover. Their own order is free: the hole starts at
                // row 12 and the cover ends at row 10.
                if (inHole(x, y))
                    expected = kWhite;
                if (under(x, y))
                    expected = CLR_INVALID;
                // Counts expected red pixels, not drawn ones. It guards against an empty region,
                // with which a fill that did nothing would pass.
                lit += expected == kRed;
                wrong += GetPixel(probe, x, y) != expected;
            }
        }
        ReleaseDC(framed, probe);
        EXPECT_GT(lit, 300) << "the region has pixels to compare";
        EXPECT_EQ(wrong, 0);
        if (cover != 0)
            DestroyWindow(cover);
        DestroyWindow(framed);
    }
    DeleteObject(red);
    DeleteObject(rgn);
}

TEST_F(GdiTest, ExcludedClipRectangleIsNeverPainted) {
    // Cutting a hole out of the middle leaves a clip that is no single rectangle, hence
    // COMPLEXREGION.
    EXPECT_EQ(ExcludeClipRect(hdc, 10, 10, 20, 20), COMPLEXREGION);
    RECT all{0, 0, 40, 30};
    HBRUSH red = CreateSolidBrush(kRed);
    FillRect(hdc, &all, red);
    // Crosses the hole at y = 15. Black must show at column 20 on the far side, so the line has to
    // resume after the gap and not just stop at it.
    MoveTo(hdc, 0, 15);
    LineTo(hdc, 40, 15);
    // Text is opaque by default, so a black cell would show in the hole if text ignored the clip.
    SetBkColor(hdc, kBlack);
    TextOut(hdc, 10, 10, ".", 1); // its whole cell lies in the hole
    DeleteObject(red);
    // Read back through a fresh DC: the excluded pixels are outside this DC's clip.
    HDC probe = GetDC(hwnd);
    ExpectPixels(probe, {{"excluded top-left", 10, 10, kWhite},
                         {"excluded bottom-right", 19, 19, kWhite},
                         {"line through the hole", 15, 15, kWhite},
                         {"right of the hole", 20, 15, kBlack},
                         {"below the hole", 15, 25, kRed}});
    ReleaseDC(hwnd, probe);
    EXPECT_EQ(GetPixel(hdc, 12, 12), CLR_INVALID) << "outside this DC's clip";
}

TEST_F(GdiTest, IntersectClipRectLimitsDrawing) {
    // The intersection of two rectangles is still one rectangle, hence SIMPLEREGION here and from
    // GetClipBox.
    EXPECT_EQ(IntersectClipRect(hdc, 5, 5, 10, 10), SIMPLEREGION);
    RECT clip;
    EXPECT_EQ(GetClipBox(hdc, &clip), SIMPLEREGION);
    EXPECT_EQ(wintest::Corners(clip), (std::array<int, 4>{5, 5, 10, 10}));
    RECT all{0, 0, 40, 30};
    FillRect(hdc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
    HDC probe = GetDC(hwnd);
    // Column 9 is the last inside and column 10 the first outside: clip rectangles leave out their
    // right edge as filled ones do.
    ExpectPixels(probe, {{"inside", 9, 9, kBlack}, {"right edge", 10, 9, kWhite}});
    ReleaseDC(hwnd, probe);
}

TEST_F(GdiTest, TextExtentsAreDeterministicAndNonzeroForEveryLetter) {
    // Starts at 1 because 0 ends a string. The cast to char is needed for bytes above 127, where
    // char may be negative.
    for (int ch = 1; ch < 256; ++ch) {
        if (!IsCharAlpha(static_cast<char>(ch)))
            continue;
        char text[2] = {static_cast<char>(ch), 0};
        DWORD first = GetTextExtent(hdc, text, 1);
        SCOPED_TRACE("byte " + std::to_string(ch));
        EXPECT_GT(LOWORD(first), 0);
        EXPECT_GT(HIWORD(first), 0);
        // Measuring the same text again must give the same result, so the first call may not
        // disturb what later ones return.
        EXPECT_EQ(GetTextExtent(hdc, text, 1), first);
    }
    DWORD w2 = LOWORD(GetTextExtent(hdc, "00", 2));
    EXPECT_EQ(w2, 2u * LOWORD(GetTextExtent(hdc, "0", 1))) << "advances add up";
    // Empty text has no width but keeps the line height, which here equals that of "0".
    EXPECT_EQ(GetTextExtent(hdc, "", 0), MAKELONG(0, HIWORD(GetTextExtent(hdc, "0", 1))));
}

TEST_F(GdiTest, OpaqueTextFillsItsCellAndTransparentTextDoesNot) {
    // The extent packs width into the low word and height into the high word; the cell then covers
    // columns 0 to w - 1 and rows 0 to h - 1.
    DWORD ext = GetTextExtent(hdc, "..", 2);
    int w = LOWORD(ext), h = HIWORD(ext);
    SetBkColor(hdc, kRed);
    TextOut(hdc, 0, 0, "..", 2);
    ExpectPixels(hdc, {{"cell top-left", 0, 0, kRed},
                       {"cell bottom-right", w - 1, h - 1, kRed},
                       {"right of the cell", w, 0, kWhite}});
    SetBkMode(hdc, TRANSPARENT);
    TextOut(hdc, 20, 0, "..", 2);
    // The dot has no ink in its cell's top-left corner, so white there means that the background
    // was left alone.
    ExpectPixels(hdc, {{"transparent cell top-left", 20, 0, kWhite}});
}

TEST_F(GdiTest, DrawTextAlignsAndClipsToItsRectangle) {
    SetBkColor(hdc, kRed);
    int w = LOWORD(GetTextExtent(hdc, "W", 1));
    // Right alignment puts the cell's left column at 30 - w, since the rectangle's right edge is
    // outside it. The column before, 29 - w, must stay white.
    RECT right{0, 0, 30, 14};
    DrawText(hdc, "W", 1, &right, DT_RIGHT | DT_NOCLIP);
    ExpectPixels(hdc, {{"right-aligned cell", 30 - w, 0, kRed}, {"before it", 29 - w, 0, kWhite}});
    // Three columns wide, much less than the text needs. Without DT_NOCLIP the drawing stops after
    // column 2.
    RECT small{0, 16, 3, 30};
    DrawText(hdc, "WWW", 3, &small, DT_LEFT);
    ExpectPixels(hdc,
                 {{"inside the rectangle", 2, 16, kRed}, {"clipped at its edge", 3, 16, kWhite}});
    // DT_CALCRECT writes the measured size into the rectangle. Starting from an empty one away
    // from the origin shows that the width is measured from left, not from 0.
    RECT calc{5, 5, 5, 5};
    DrawText(hdc, "WW", 2, &calc, DT_CALCRECT | DT_SINGLELINE);
    EXPECT_EQ(calc.right - calc.left, 2 * w);
    RECT prefix{0, 0, 0, 0};
    // The length -1 means the text ends at its terminator. The second '&' marks the W after it and
    // takes no width, so the whole measures like "&WW".
    DrawText(hdc, "&&W&W", -1, &prefix, DT_CALCRECT | DT_SINGLELINE);
    EXPECT_EQ(prefix.right, LOWORD(GetTextExtent(hdc, "&WW", 3))) << "'&&' shows one '&'";
}

TEST_F(GdiTest, SystemColourBrushFollowsTheSystemColours) {
    RECT rc{0, 0, 4, 4};
    // A system colour can stand in for a brush as its index plus one; the offset keeps index 0
    // apart from a null brush.
    FillRect(hdc, &rc, COLOR_BTNFACE + 1);
    ExpectPixels(hdc, {{"button face", 1, 1, RGB(192, 192, 192)}});
    int index = COLOR_BTNFACE;
    COLORREF green = RGB(0, 128, 0);
    SetSysColors(1, &index, &green);
    EXPECT_EQ(GetSysColor(COLOR_BTNFACE), green);
    // The same brush value as before now paints green, so the colour is looked up when filling and
    // not fixed earlier.
    FillRect(hdc, &rc, COLOR_BTNFACE + 1);
    ExpectPixels(hdc, {{"new button face", 1, 1, green}});
}

TEST(SysColors, WindowsDefaultScheme) {
    // This test has no fixture, and another test in the process may have changed the button face,
    // so the state is reset before the defaults are read.
    win::Reset();
    struct {
        int index;
        COLORREF color;
    } cases[] = {
        {COLOR_WINDOW, RGB(255, 255, 255)},       {COLOR_WINDOWTEXT, RGB(0, 0, 0)},
        {COLOR_HIGHLIGHT, RGB(0, 0, 128)},        {COLOR_HIGHLIGHTTEXT, RGB(255, 255, 255)},
        {COLOR_BTNFACE, RGB(192, 192, 192)},      {COLOR_BTNSHADOW, RGB(128, 128, 128)},
        {COLOR_GRAYTEXT, RGB(128, 128, 128)},     {COLOR_BTNTEXT, RGB(0, 0, 0)},
        {COLOR_BTNHIGHLIGHT, RGB(255, 255, 255)}, {COLOR_ACTIVECAPTION, RGB(0, 0, 128)}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        EXPECT_EQ(GetSysColor(c.index), c.color);
    }
}

TEST_F(GdiTest, ObjectBookkeepingCatchesLeaksAndDirtyReleases) {
    // The fixture already holds a DC, so the checks below compare differences with this snapshot
    // and not absolute counts.
    win::GdiStats before = win::GetGdiStats();
    HBRUSH brush = CreateSolidBrush(kRed);
    HRGN rgn = CreateRectRgn(0, 0, 5, 5);
    EXPECT_EQ(win::GetGdiStats().objects, before.objects + 2);
    HDC other = GetDC(hwnd);
    EXPECT_EQ(win::GetGdiStats().dcs, before.dcs + 1);
    HGDIOBJ old = SelectObject(other, brush);
    EXPECT_FALSE(DeleteObject(brush)) << "a selected brush cannot be deleted";
    // Putting the old brush back frees the new one for deletion and makes the later release a
    // clean one.
    SelectObject(other, old);
    EXPECT_TRUE(DeleteObject(brush));
    EXPECT_TRUE(DeleteObject(rgn));
    EXPECT_FALSE(DeleteObject(rgn)) << "deleted twice";
    EXPECT_TRUE(DeleteObject(GetStockObject(WHITE_BRUSH))) << "stock objects are ignored";
    ReleaseDC(hwnd, other);
    win::GdiStats after = win::GetGdiStats();
    EXPECT_EQ(after.objects, before.objects);
    EXPECT_EQ(after.dcs, before.dcs);
    EXPECT_EQ(after.dirtyReleases, before.dirtyReleases);
    // The two failures are the delete while selected and the second delete of the region. Deleting
    // the stock brush reports success and is not counted.
    EXPECT_EQ(after.failedDeletes, before.failedDeletes + 2);

    HDC leaky = GetDC(hwnd);
    HPEN pen = CreatePen(PS_SOLID, 1, kRed);
    SelectObject(leaky, pen);
    // The pen is still selected on purpose, which makes this a dirty release. The release also
    // drops the DC's hold on the pen, so the delete below succeeds.
    ReleaseDC(hwnd, leaky);
    EXPECT_EQ(win::GetGdiStats().dirtyReleases, before.dirtyReleases + 1);
    EXPECT_TRUE(DeleteObject(pen));
}

// A DC starts as new, whatever the DC released before it left: its font as text measures
// in it, its colours and mode. The released one here kept a large font selected.
TEST_F(GdiTest, ADcStartsAsNewAfterADirtyRelease) {
    HDC fresh = GetDC(hwnd);
    // Taken from a DC in its starting state; the DC obtained after the dirty release must measure
    // the same.
    const DWORD systemExtent = GetTextExtent(fresh, "Wide", 4);
    ReleaseDC(hwnd, fresh);

    HFONT large = CreateFont(-40, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Arial");
    HDC dirty = GetDC(hwnd);
    SelectObject(dirty, large);
    // If both fonts measured alike, the comparison below could not tell a leftover font from the
    // default one.
    ASSERT_NE(GetTextExtent(dirty, "Wide", 4), systemExtent);
    SetTextColor(dirty, kRed);
    SetBkColor(dirty, kBlack);
    SetBkMode(dirty, TRANSPARENT);
    ReleaseDC(hwnd, dirty);

    HDC next = GetDC(hwnd);
    EXPECT_EQ(GetTextExtent(next, "Wide", 4), systemExtent);
    EXPECT_EQ(GetTextColor(next), kBlack);
    EXPECT_EQ(GetBkColor(next), kWhite);
    EXPECT_EQ(GetBkMode(next), OPAQUE);
    ReleaseDC(hwnd, next);
    EXPECT_TRUE(DeleteObject(large));
}

// A freed handle is handed out again only after every other one: a stale handle names
// nothing while new windows, DCs and objects are made, and no handle names two kinds.
TEST_F(GdiTest, AFreedHandleNamesNothingWhileOthersAreMade) {
    const win::GdiStats before = win::GetGdiStats();
    // One window, one object and one DC are made and freed first, giving three stale handles of
    // different kinds to compare with the new ones.
    HWND gone = CreateWindow("Recorder", "", WS_POPUP, 0, 0, 10, 10, 0, 0, 0, nullptr);
    DestroyWindow(gone);
    HBRUSH deleted = CreateSolidBrush(kRed);
    ASSERT_TRUE(DeleteObject(deleted));
    HDC released = GetDC(hwnd);
    ReleaseDC(hwnd, released);

    HWND window = CreateWindow("Recorder", "", WS_POPUP, 0, 0, 10, 10, 0, 0, 0, nullptr);
    HBRUSH brush = CreateSolidBrush(kBlack);
    HDC dc = GetDC(hwnd);
    // Compares across kinds as well: a new brush may not take the number of the destroyed window,
    // for instance.
    for (HANDLE fresh : {window, brush, dc}) {
        EXPECT_NE(fresh, gone);
        EXPECT_NE(fresh, deleted);
        EXPECT_NE(fresh, released);
    }
    EXPECT_FALSE(IsWindow(gone));
    EXPECT_FALSE(DeleteObject(deleted)) << "deleted twice";
    EXPECT_EQ(SetBkMode(released, TRANSPARENT), 0) << "a released DC";
    EXPECT_FALSE(IsWindow(dc)) << "a DC is no window";
    EXPECT_EQ(SetBkMode(window, TRANSPARENT), 0) << "a window is no DC";
    EXPECT_FALSE(DeleteObject(window)) << "a window is no GDI object";
    // Two failed deletes: the brush deleted again and the window handle passed to DeleteObject.
    // The rejected SetBkMode calls do not count here.
    EXPECT_EQ(win::GetGdiStats().failedDeletes, before.failedDeletes + 2);
    ReleaseDC(hwnd, dc);
    EXPECT_TRUE(DeleteObject(brush));
    DestroyWindow(window);
}

// Glyphs of a large font drawn through a clip of several boxes set exactly their bitmaps'
// ink inside the clip and nothing else (a glyph wider than 64 columns, where the fonts give
// one, takes more than one mask a row).
// A line of large glyphs through clips of one hole (four boxes) and of three holes side by
// side (more boxes than a line keeps to itself), drawn transparent and opaque: every pixel
// is the ink, the background of the cells or untouched, and nothing inside a hole.
TEST_F(GdiTest, LargeGlyphsThroughAClipOfManyBoxesSetTheirBitmapsInk) {
    constexpr int kWidth = 400, kHeight = 200;
    const std::vector<RECT> oneHole{{60, 40, 130, 110}};
    const std::vector<RECT> threeHoles{{60, 40, 130, 110}, {150, 50, 170, 90}, {200, 30, 260, 60}};
    // Holds its holes by reference, so the vectors above must outlive the table.
    struct Case {
        const char* name;
        const std::vector<RECT>& holes;
        bool opaque;
    };
    const Case cases[] = {{"one hole, transparent", oneHole, false},
                          {"one hole, opaque", oneHole, true},
                          {"three holes, transparent", threeHoles, false},
                          {"three holes, opaque", threeHoles, true}};
    const std::string text = "WgM@WgM@WgM@WgM@WgM@";
    const int left = 7, top = 28; // the text runs across the tops of the holes
    // Must describe the same font as the CreateFont call below, since the expected ink comes from
    // this face and the drawn ink from that one.
    win::font::Face& face = win::font::Realize({-150, FW_NORMAL, false, "Arial"});
    // Expected ink, one flag a window pixel, row after row: pixel (50,30) is entry 30 * 400 + 50 =
    // 12050.
    std::vector<bool> ink(kWidth * kHeight);
    int pen = left;
    for (char ch : text) {
        const win::font::Glyph& g = face.glyph(static_cast<uint8_t>(ch));
        for (int y = 0; y < g.height; ++y) {
            for (int x = 0; x < g.width; ++x) {
                // A glyph's bitmap is offset from the pen by its left and from the line's top by
                // its top. Ink that falls outside the window is dropped, because the text may run
                // past its edges.
                const int px = pen + g.left + x, py = top + g.top + y;
                if (g.bits[y * g.width + x] && px >= 0 && px < kWidth && py >= 0 && py < kHeight)
                    ink[py * kWidth + px] = true;
            }
        }
        pen += g.advance;
    }
    // The overhang is added once, after the last advance, and not per glyph. Opaque text fills the
    // background up to there.
    const int cellsRight = pen + face.metrics().overhang, cellsBottom = top + face.metrics().height;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HWND big = CreateWindow("Recorder", "", WS_POPUP | WS_VISIBLE, 0, 0, kWidth, kHeight, 0, 0,
                                0, nullptr);
        win::PumpMessages();
        HDC dc = GetDC(big);
        RECT all{0, 0, kWidth, kHeight};
        FillRect(dc, &all, GetStockObject(WHITE_BRUSH));
        HFONT font =
            CreateFont(-150, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Arial");
        HGDIOBJ oldFont = SelectObject(dc, font);
        // The exclusions add up, and the clip must be complex after the first one already.
        for (const RECT& h : c.holes)
            ASSERT_EQ(ExcludeClipRect(dc, h.left, h.top, h.right, h.bottom), COMPLEXREGION);
        SetBkMode(dc, c.opaque ? OPAQUE : TRANSPARENT);
        SetBkColor(dc, kBlack);
        SetTextColor(dc, kRed);
        TextOut(dc, left, top, text.c_str(), static_cast<int>(text.size()));
        SelectObject(dc, oldFont);
        DeleteObject(font);
        ReleaseDC(big, dc);

        HDC probe = GetDC(big);
        int wrong = 0, set = 0;
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                // Tested against the whole list, so the same loop serves the clips of one and of
                // three holes.
                const bool hole = std::any_of(c.holes.begin(), c.holes.end(), [&](const RECT& h) {
                    return x >= h.left && x < h.right && y >= h.top && y < h.bottom;
                });
                const bool cell = x >= left && x < cellsRight && y >= top && y < cellsBottom;
                const bool red = ink[y * kWidth + x] && !hole;
                set += red;
                // Ink wins over background, and a hole over both. In transparent mode a cell pixel
                // without ink stays white.
                const COLORREF expected =
                    red ? kRed : (c.opaque && cell && !hole ? kBlack : kWhite);
                wrong += GetPixel(probe, x, y) != expected;
            }
        }
        ReleaseDC(big, probe);
        DestroyWindow(big);
        EXPECT_GT(set, 500) << "the text has ink to compare";
        EXPECT_EQ(wrong, 0);
    }
}

// A line through a clip of several boxes draws in each box what it draws without the clip:
// cells, ink, underline and strike-out alike, for the font's lines and a mnemonic's.
TEST_F(GdiTest, TextThroughAHoledClipDrawsWhatItDrawsWithoutIt) {
    constexpr int kWidth = 60, kHeight = 20;
    const RECT hole{9, 4, 17, 12}; // across the text's top half, underline row left out
    // Draws the same text in a new window with or without the hole and returns its pixels row by
    // row. Only the clip differs between two calls with the same underline flag, so their results
    // can be compared directly.
    const auto draw = [&](bool holed, bool underlined) {
        HWND w = CreateWindow("Recorder", "", WS_POPUP | WS_VISIBLE, 0, 0, kWidth, kHeight, 0, 0, 0,
                              nullptr);
        win::PumpMessages();
        HDC dc = GetDC(w);
        RECT all{0, 0, kWidth, kHeight};
        FillRect(dc, &all, GetStockObject(WHITE_BRUSH));
        // Strike-out is on in both runs, while the font's underline follows the argument. With it
        // off, the underline below g comes from the '&' in the text.
        HFONT font = CreateFont(-11, 0, 0, 0, FW_NORMAL, 0, underlined, 1, ANSI_CHARSET, 0, 0, 0, 0,
                                "MS Sans Serif");
        HGDIOBJ old = SelectObject(dc, font);
        if (holed)
            ExcludeClipRect(dc, hole.left, hole.top, hole.right, hole.bottom);
        SetBkColor(dc, kBlack);
        SetTextColor(dc, kRed);
        RECT rc{2, 2, kWidth, kHeight};
        DrawText(dc, "W&g M", -1, &rc, DT_LEFT);
        SelectObject(dc, old);
        DeleteObject(font);
        ReleaseDC(w, dc);
        HDC probe = GetDC(w); // reads the hole too
        std::vector<COLORREF> pixels;
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x)
                pixels.push_back(GetPixel(probe, x, y));
        }
        ReleaseDC(w, probe);
        DestroyWindow(w);
        return pixels;
    };
    for (bool underlined : {false, true}) {
        SCOPED_TRACE(underlined ? "underlined font" : "mnemonic underline only");
        const std::vector<COLORREF> whole = draw(false, underlined), holed = draw(true, underlined);
        int wrong = 0, drawnInHole = 0;
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                const bool inHole =
                    x >= hole.left && x < hole.right && y >= hole.top && y < hole.bottom;
                // Counts pixels the unclipped run painted inside the hole. Without some, a clip
                // that was ignored would go unnoticed.
                drawnInHole += inHole && whole[y * kWidth + x] != kWhite;
                // Inside the hole the surface must still be white; outside it the two runs must
                // match in each pixel.
                wrong += holed[y * kWidth + x] != (inHole ? kWhite : whole[y * kWidth + x]);
            }
        }
        EXPECT_GT(drawnInHole, 10) << "the hole covers drawn pixels";
        EXPECT_EQ(wrong, 0);
    }
}

TEST_F(GdiTest, DrawingIntoADestroyedWindowsDcDoesNothing) {
    HWND gone = CreateWindow("Recorder", "", WS_POPUP | WS_VISIBLE, 0, 0, 10, 10, 0, 0, 0, nullptr);
    HDC stale = GetDC(gone);
    DestroyWindow(gone);
    RECT rc{0, 0, 10, 10};
    // The call still returns 1, so success does not show that anything was painted. The
    // CLR_INVALID below shows that there is no surface left to read.
    EXPECT_EQ(FillRect(stale, &rc, GetStockObject(BLACK_BRUSH)), 1);
    EXPECT_EQ(GetPixel(stale, 1, 1), CLR_INVALID);
    ReleaseDC(gone, stale);
}

} // namespace
