// paint_test.cpp - what a hosted control draws and measures: the spin-button arrow colours,
// drawing objects released by every paint, the field rectangles and their alignment, the
// design-mode token boxes and the run-time texts, highlight and background, read back as
// pixels of the control window.
#include "hosted.h"
#include "raster_fonts.h"

#include <algorithm>
#include <functional>
#include <ostream>
#include <string>
#include <vector>

namespace {

constexpr COLORREF kHighlight = RGB(0, 0, 128);
constexpr COLORREF kHighlightText = RGB(255, 255, 255);
constexpr COLORREF kFace = RGB(192, 192, 192);
constexpr COLORREF kBlack = RGB(0, 0, 0);

// The client pixels of a window as they stand now, read through a DC of the window.
struct Snapshot {
    explicit Snapshot(HWND hwnd) {
        GetClientRect(hwnd, &rcClient);
        HDC hdc = GetDC(hwnd);
        for (int y = 0; y < rcClient.bottom; ++y)
            for (int x = 0; x < rcClient.right; ++x)
                pixels.push_back(GetPixel(hdc, x, y));
        ReleaseDC(hwnd, hdc);
    }
    COLORREF At(int x, int y) const { return pixels[static_cast<size_t>(y) * rcClient.right + x]; }
    // Pixels of rc (clipped to the client area) for which the test holds.
    int Count(const RECT& rc, const std::function<bool(COLORREF)>& test) const {
        int c = 0;
        for (int y = std::max<int>(rc.top, 0); y < std::min(rc.bottom, rcClient.bottom); ++y)
            for (int x = std::max<int>(rc.left, 0); x < std::min(rc.right, rcClient.right); ++x)
                c += test(At(x, y)) ? 1 : 0;
        return c;
    }
    int Count(const RECT& rc, COLORREF cr) const {
        return Count(rc, [cr](COLORREF px) { return px == cr; });
    }
    RECT rcClient{};
    std::vector<COLORREF> pixels;
};

// What a paint must give back, as one comparable text.
std::string Held(const win::GdiStats& s) {
    return "objects=" + std::to_string(s.objects) + " dcs=" + std::to_string(s.dcs) +
           " dirtyReleases=" + std::to_string(s.dirtyReleases) +
           " failedDeletes=" + std::to_string(s.failedDeletes);
}

void SetSysColor(int index, COLORREF cr) {
    SetSysColors(1, &index, &cr);
}

class PaintedControl : public HostedControl {
protected:
    // Loads the library again as the design environment does (design mode) and creates the
    // control anew, width x 24 pixels.
    void ReloadInDesignEnvironment(int width) {
        vb::Reset();
        const vb::Library library = {&VeskotResources, VeskotLibMain, VBINITCC, WEP};
        ASSERT_TRUE(vb::LoadLibrary(library, 0x0300, false));
        ASSERT_EQ(vb::GetMode(), vb::MODE_DESIGN);
        std::string strError;
        hctl_ = vb::CreateControl("DateEdit", "Date1", 0, 0, width, 24, &strError);
        ASSERT_NE(hctl_, 0u) << strError;
    }

    void Paint() {
        InvalidateRect(Window(), nullptr, TRUE);
        UpdateWindow(Window());
    }

    // Re-measures at the next paint and paints.
    void MeasureAndPaint() {
        InvalidateLayout(hctl_);
        Paint();
        ASSERT_EQ(int{Data()->fLayoutStale}, 0);
    }

    void Focus() {
        SetFocus(Window());
        win::PumpMessages();
        ASSERT_EQ(int{Data()->fHasFocus}, 1);
    }

    // The width of a text in the control's font.
    int TextWidth(const char* pszText) const {
        HDC hdc = GetDC(Window());
        HGDIOBJ hOld = SelectObject(hdc, Data()->hFont);
        int cx = LOWORD(GetTextExtent(hdc, pszText, lstrlen(pszText)));
        SelectObject(hdc, hOld);
        ReleaseDC(Window(), hdc);
        return cx;
    }
    int WidestText(const std::vector<const char*>& texts) const {
        int cx = 0;
        for (const char* psz : texts)
            cx = std::max(cx, TextWidth(psz));
        return cx;
    }

    const FIELDREC& Field(int i) const { return Data()->aFields[i]; }
    int FieldWidth(int i) const { return Field(i).rc.right - Field(i).rc.left; }
    RECT TextArea() const { return Data()->rcText; }
};

// ---- Spin-button arrow colours -------------------------------------------------------

struct ArrowColourCase {
    const char* pszName;
    COLORREF crGrayText;
    COLORREF crFace;
    BOOL fEnabled;
    COLORREF crArrow;
};
// Test names and messages show the case by its name.
void PrintTo(const ArrowColourCase& c, std::ostream* os) {
    *os << c.pszName;
}

class ArrowColours : public PaintedControl, public testing::WithParamInterface<ArrowColourCase> {};

TEST_P(ArrowColours, ArrowTakesTheColourOfTheButtonState) {
    const ArrowColourCase& c = GetParam();
    SetSysColor(COLOR_GRAYTEXT, c.crGrayText);
    SetSysColor(COLOR_BTNFACE, c.crFace);
    SetSysColor(COLOR_BTNTEXT, RGB(0, 128, 0));
    win::PumpMessages();

    // A button of 17 x 10 at the origin: its arrow is (8,1) (1,8) (15,8).
    HDC hdc = GetDC(Window());
    const RECT rc = {0, 0, 17, 10};
    DrawSpinButton(hdc, &rc, TRUE, FALSE, c.fEnabled);
    EXPECT_EQ(GetPixel(hdc, 8, 5), c.crArrow) << "arrow";
    EXPECT_EQ(GetPixel(hdc, 3, 3), c.crFace) << "the face keeps its own colour";
    ReleaseDC(Window(), hdc);
}

INSTANTIATE_TEST_SUITE_P(
    Paint, ArrowColours,
    testing::Values(
        // Grey text that equals the face would vanish: each byte 20 darker, wrapping at 256.
        ArrowColourCase{"GreyOnEqualFace", RGB(192, 192, 192), RGB(192, 192, 192), FALSE,
                        RGB(172, 172, 172)},
        ArrowColourCase{"GreyOnEqualDarkFace", RGB(10, 10, 10), RGB(10, 10, 10), FALSE,
                        RGB(246, 246, 246)},
        ArrowColourCase{"GreyTextOnOtherFace", RGB(128, 128, 128), RGB(192, 192, 192), FALSE,
                        RGB(128, 128, 128)},
        ArrowColourCase{"EnabledButtonText", RGB(192, 192, 192), RGB(192, 192, 192), TRUE,
                        RGB(0, 128, 0)}),
    [](const testing::TestParamInfo<ArrowColourCase>& info) { return info.param.pszName; });

// ---- Drawing objects -----------------------------------------------------------------

class PaintReleases;

struct ReleaseCase {
    const char* pszName;
    bool fDesign;
    void (*pfnSetUp)(PaintReleases& test);
};
// Test names and messages show the case by its name.
void PrintTo(const ReleaseCase& c, std::ostream* os) {
    *os << c.pszName;
}

class PaintReleases : public PaintedControl, public testing::WithParamInterface<ReleaseCase> {
public:
    void Configure() {
        if (GetParam().fDesign)
            ReloadInDesignEnvironment(200);
        if (HasFatalFailure())
            return;
        SetValue(1995, 1, 1, 21, 5, 7);
        if (GetParam().pfnSetUp)
            GetParam().pfnSetUp(*this);
        win::PumpMessages();
    }
    void Focused() { Focus(); }
    void Disabled() { SetProp("Enabled", false); }
    void WithoutButtons() { SetProp("ShowButtons", false); }
};

TEST_P(PaintReleases, PaintLeavesNoObjectOrDcBehind) {
    Configure();
    if (HasFatalFailure())
        return;
    const std::string strBefore = Held(win::GetGdiStats());
    MeasureAndPaint();
    EXPECT_EQ(Held(win::GetGdiStats()), strBefore);
}

TEST_P(PaintReleases, PaintIntoAGivenDcPutsBackWhatItSelected) {
    Configure();
    if (HasFatalFailure())
        return;
    const std::string strBefore = Held(win::GetGdiStats());
    InvalidateLayout(hctl_);
    HDC hdc = GetDC(Window());
    SendMessage(Window(), WM_PAINT, hdc, 0);
    EXPECT_EQ(int{Data()->fLayoutStale}, 0);
    ReleaseDC(Window(), hdc); // a created object still selected would count as dirty
    EXPECT_EQ(Held(win::GetGdiStats()), strBefore);
}

INSTANTIATE_TEST_SUITE_P(
    Paint, PaintReleases,
    testing::Values(ReleaseCase{"RunTimeWithValue", false, nullptr},
                    ReleaseCase{"Focused", false, [](PaintReleases& t) { t.Focused(); }},
                    ReleaseCase{"Disabled", false, [](PaintReleases& t) { t.Disabled(); }},
                    ReleaseCase{"WithoutButtons", false,
                                [](PaintReleases& t) { t.WithoutButtons(); }},
                    ReleaseCase{"DesignMode", true, nullptr}),
    [](const testing::TestParamInfo<ReleaseCase>& info) { return info.param.pszName; });

// ---- Field rectangles ----------------------------------------------------------------

TEST_F(PaintedControl, NumberFieldsHaveTheWidthOfTwoOrFourDigitsWhateverTheValue) {
    SetFormat("d/yyyy");
    for (int nDay : {5, 25}) {
        SetValue(1995, 1, nDay, 0, 0, 0);
        MeasureAndPaint();
        EXPECT_EQ(FieldWidth(0), TextWidth("00")) << nDay;
        EXPECT_EQ(FieldWidth(2), TextWidth("0000")) << nDay;
        // Side by side from x = 2, top 2, the height of the font.
        EXPECT_EQ(int{Field(0).rc.left}, 2);
        EXPECT_EQ(int{Field(1).rc.left}, int{Field(0).rc.right});
        EXPECT_EQ(int{Field(2).rc.left}, int{Field(1).rc.right});
        EXPECT_EQ(int{Field(0).rc.top}, 2);
        EXPECT_EQ(int{Field(2).rc.bottom}, int{Field(0).rc.bottom});
    }
}

// The default control, in MS Sans Serif 8.25 bold: each field as wide as its widest text in
// the font file's widths, plus the one pixel of the simulated bold, and as high as the 13 px
// cell of the 8 point strike.
TEST_F(PaintedControl, DefaultControlIsMeasuredInMsSansSerifBold) {
    SKIP_WITHOUT_RASTER_FONTS();
    const wintest::FntStrike strike = wintest::StrikeOf("sserife.fon", 8);
    const auto widest = [&](std::vector<const char*> texts) {
        int cx = 0;
        for (const char* psz : texts)
            cx = std::max(cx, strike.Extent(psz));
        return cx + 1;
    };
    const int cxWeekday = widest({"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"});
    const int cxNumber = widest({"00"});
    const int cxAmPm = widest({"AM", "PM"});
    const int cxBlank = widest({" "}), cxSlash = widest({"/"}), cxColon = widest({":"});
    const int aWidths[] = {cxWeekday, cxBlank,  cxNumber, cxSlash,  cxNumber,
                           cxSlash,   cxNumber, cxBlank,  cxNumber, cxColon,
                           cxNumber,  cxColon,  cxNumber, cxBlank,  cxAmPm};
    SetValue(1995, 1, 1, 21, 5, 7);
    MeasureAndPaint();
    ASSERT_EQ(int{Data()->cFields}, static_cast<int>(std::size(aWidths)));
    int x = 2;
    for (size_t i = 0; i < std::size(aWidths); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(int{Field(static_cast<int>(i)).rc.left}, x);
        EXPECT_EQ(int{Field(static_cast<int>(i)).rc.top}, 2);
        EXPECT_EQ(FieldWidth(static_cast<int>(i)), aWidths[i]);
        EXPECT_EQ(int{Field(static_cast<int>(i)).rc.bottom}, 2 + strike.PixelHeight());
        x += aWidths[i];
    }
    // Wed, 3 blanks, 6 numbers, 2 slashes, 2 colons and PM.
    EXPECT_EQ(x, 2 + 24 + 3 * 4 + 6 * 13 + 2 * 6 + 2 * 4 + 17);
}

struct NameWidthCase {
    const char* pszLanguage;
    std::vector<const char*> months;
    std::vector<const char*> days;
};
// Test names and messages show the case by its name.
void PrintTo(const NameWidthCase& c, std::ostream* os) {
    *os << c.pszLanguage;
}

class NameWidths : public PaintedControl, public testing::WithParamInterface<NameWidthCase> {};

TEST_P(NameWidths, NameFieldsHaveTheWidthOfTheWidestNameWhateverTheDate) {
    const NameWidthCase& c = GetParam();
    SetProp("Language", std::string(c.pszLanguage));
    SetFormat("dddd mmmm");
    // A short month on a short weekday, then a long one on another.
    for (int nMonth : {5, 9}) {
        SetValue(1995, nMonth, 1, 0, 0, 0);
        MeasureAndPaint();
        EXPECT_EQ(FieldWidth(0), WidestText(c.days)) << nMonth;
        EXPECT_EQ(FieldWidth(2), WidestText(c.months)) << nMonth;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Paint, NameWidths,
    testing::Values(NameWidthCase{"eng",
                                  {"January", "February", "March", "April", "May", "June", "July",
                                   "August", "September", "October", "November", "December"},
                                  {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday",
                                   "Saturday"}},
                    NameWidthCase{"deu",
                                  {"Januar", "Februar", "M\xE4rz", "April", "Mai", "Juni", "Juli",
                                   "August", "September", "Oktober", "November", "Dezember"},
                                  {"Sonntag", "Montag", "Dienstag", "Mittwoch", "Donnerstag",
                                   "Freitag", "Samstag"}}),
    [](const testing::TestParamInfo<NameWidthCase>& info) { return info.param.pszLanguage; });

TEST_F(PaintedControl, LanguageChangeRemeasuresAtTheNextPaint) {
    SetFormat("dddd");
    SetValue(1995, 1, 1, 0, 0, 0);
    MeasureAndPaint();
    const int cxEnglish = FieldWidth(0);
    const int cxGerman = WidestText(
        {"Sonntag", "Montag", "Dienstag", "Mittwoch", "Donnerstag", "Freitag", "Samstag"});
    ASSERT_NE(cxEnglish, cxGerman);

    SetProp("Language", std::string("deu"));
    EXPECT_EQ(int{Data()->fLayoutStale}, 1);
    Paint();
    EXPECT_EQ(int{Data()->fLayoutStale}, 0);
    EXPECT_EQ(FieldWidth(0), cxGerman);
}

constexpr int kRightEdge = -32768; // the last field ends at rcText.right - 2

struct AlignmentCase {
    const char* pszName;
    int nAlignment;
    int cxFree;   // rcText.right - x for the run, by choosing the window's width; 0: 200 x 24
    int dxExpect; // how far the run moves from its left-aligned place, or kRightEdge
};
// Test names and messages show the case by its name.
void PrintTo(const AlignmentCase& c, std::ostream* os) {
    *os << c.pszName;
}

class Alignments : public PaintedControl, public testing::WithParamInterface<AlignmentCase> {};

TEST_P(Alignments, AlignmentPlacesTheRunAtTheNextPaint) {
    const AlignmentCase& c = GetParam();
    SetFormat("d mmmm yyyy");
    SetValue(1995, 9, 6, 0, 0, 0);
    MeasureAndPaint();
    const int cFields = Data()->cFields;
    std::vector<RECT> left;
    for (int i = 0; i < cFields; ++i)
        left.push_back(Field(i).rc);
    const int xEnd = left.back().right;
    if (c.cxFree != 0) {
        // rcText.right is the client width less the strip (17 for a height of 22) and 1.
        const int cxClient = xEnd + c.cxFree + 17 + 1;
        MoveWindow(Window(), 0, 0, cxClient + 2, 24, TRUE);
        win::PumpMessages();
        ASSERT_EQ(TextArea().right - xEnd, c.cxFree);
    }

    SetProp("Alignment", c.nAlignment);
    EXPECT_EQ(int{Data()->fLayoutStale}, 1);
    Paint();
    EXPECT_EQ(int{Data()->fLayoutStale}, 0);
    const int dx = c.dxExpect == kRightEdge ? TextArea().right - 2 - xEnd : c.dxExpect;
    if (c.dxExpect == kRightEdge) {
        EXPECT_EQ(int{Field(cFields - 1).rc.right}, TextArea().right - 2);
    }
    for (int i = 0; i < cFields; ++i) {
        RECT rcExpect = left[i];
        OffsetRect(&rcExpect, dx, 0);
        EXPECT_EQ(Field(i).rc, rcExpect) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Paint, Alignments,
    testing::Values(AlignmentCase{"Right", 1, 0, kRightEdge},
                    // Past the left edge when the run is wider than the text area.
                    AlignmentCase{"RightOfANarrowArea", 1, -5, -7},
                    AlignmentCase{"CentreOddFreeWidth", 2, 5, 2},
                    // Half of a negative odd width truncates toward zero.
                    AlignmentCase{"CentreOfANarrowArea", 2, -5, -2}),
    [](const testing::TestParamInfo<AlignmentCase>& info) { return info.param.pszName; });

// ---- Design mode ---------------------------------------------------------------------

TEST_F(PaintedControl, DesignModeShowsEveryFieldAsAHighlightedTokenBox) {
    ReloadInDesignEnvironment(700);
    ASSERT_FALSE(HasFatalFailure());
    // Every kind the compiler makes; the 12-hour hours come before a designator.
    SetFormat("dmmyyhnns ddmyyyyhhnss dddmmm ddddmmmm hAM/PM hhAM/PM");
    const std::vector<const char*> tokens = {
        "d",    "mm",    "yy", "h",  "nn",    "s",   nullptr, "dd",    "m",
        "yyyy", "hh",    "n",  "ss", nullptr, "ddd", "mmm",   nullptr, "dddd",
        "mmmm", nullptr, "h",  "am", nullptr, "hh",  "am"};
    ASSERT_EQ(int{Data()->cFields}, static_cast<int>(tokens.size()));

    for (bool fValue : {false, true}) {
        SCOPED_TRACE(fValue ? "with a value" : "without a value");
        if (fValue)
            SetValue(1995, 1, 1, 21, 5, 7);
        MeasureAndPaint();
        const Snapshot shown(Window());
        ASSERT_LT(int{Field(Data()->cFields - 1).rc.right}, int{TextArea().right});

        // The same boxes drawn here with the expected tokens.
        HDC hdc = GetDC(Window());
        HGDIOBJ hOldFont = SelectObject(hdc, Data()->hFont);
        HBRUSH hbr = CreateSolidBrush(kHighlight);
        SetTextColor(hdc, kHighlightText);
        SetBkColor(hdc, kHighlight);
        for (size_t i = 0; i < tokens.size(); ++i) {
            if (tokens[i] == nullptr)
                continue;
            RECT rc = Field(static_cast<int>(i)).rc;
            FillRect(hdc, &rc, hbr);
            DrawText(hdc, tokens[i], -1, &rc, DT_CENTER);
        }
        SelectObject(hdc, hOldFont);
        DeleteObject(hbr);
        ReleaseDC(Window(), hdc);
        const Snapshot expected(Window());

        for (size_t i = 0; i < tokens.size(); ++i) {
            const RECT rc = Field(static_cast<int>(i)).rc;
            if (tokens[i] == nullptr) {
                EXPECT_EQ(int{Field(static_cast<int>(i)).nKind}, int{FLD_LITERAL}) << i;
                EXPECT_EQ(shown.Count(rc, kHighlight), 0) << "literal " << i;
                continue;
            }
            EXPECT_GT(shown.Count(rc, kHighlightText), 0) << "token " << tokens[i];
            EXPECT_EQ(shown.Count(
                          rc, [](COLORREF px) { return px != kHighlight && px != kHighlightText; }),
                      0)
                << "box " << i;
            int cDiffering = 0;
            for (int y = rc.top; y < rc.bottom; ++y)
                for (int x = rc.left; x < rc.right; ++x)
                    cDiffering += shown.At(x, y) != expected.At(x, y) ? 1 : 0;
            EXPECT_EQ(cDiffering, 0) << "token " << tokens[i] << " in field " << i;
        }
    }
}

// ---- Run time ------------------------------------------------------------------------

TEST_F(PaintedControl, WithoutAValueOnlyTheBackgroundIsDrawnEvenWithFocus) {
    SetFormat("dd.mm.yyyy");
    Focus();
    SelectField(hctl_, 2);
    ASSERT_EQ(CurrentField(), 2);
    MeasureAndPaint();
    const Snapshot shown(Window());
    const RECT rcText = TextArea();
    const COLORREF crBack = shown.At(rcText.right - 1, rcText.bottom - 1);
    EXPECT_EQ(shown.Count(rcText, [crBack](COLORREF px) { return px != crBack; }), 0);
}

TEST_F(PaintedControl, WithAValueButWithoutFocusNothingIsHighlighted) {
    SetFormat("dd.mm.yyyy");
    SetValue(1995, 1, 1, 0, 0, 0);
    MeasureAndPaint();
    const Snapshot shown(Window());
    EXPECT_GT(shown.Count(TextArea(), kBlack), 0);
    EXPECT_EQ(shown.Count(TextArea(), kHighlight), 0);
}

struct HighlightCase {
    const char* pszName;
    const char* pszFormat;
    int iField;
    bool fRight; // the text stands at the right of its field
};
// Test names and messages show the case by its name.
void PrintTo(const HighlightCase& c, std::ostream* os) {
    *os << c.pszName;
}

class Highlights : public PaintedControl, public testing::WithParamInterface<HighlightCase> {};

TEST_P(Highlights, FocusedControlHighlightsTheCellsOfTheSelectedText) {
    const HighlightCase& c = GetParam();
    SetFormat(c.pszFormat);
    SetValue(1995, 1, 5, 21, 5, 7); // Thursday 5 January: shorter than the widest texts
    Focus();
    SelectField(hctl_, c.iField);
    MeasureAndPaint();
    const Snapshot shown(Window());

    const FIELDREC& field = Field(c.iField);
    const int cx = TextWidth(field.szText);
    ASSERT_LT(cx, FieldWidth(c.iField));
    RECT rcCells = field.rc;
    if (c.fRight)
        rcCells.left = static_cast<int16_t>(field.rc.right - cx);
    else
        rcCells.right = static_cast<int16_t>(field.rc.left + cx);
    EXPECT_EQ(
        shown.Count(rcCells, [](COLORREF px) { return px != kHighlight && px != kHighlightText; }),
        0)
        << "the text cells are all highlight colours";
    EXPECT_GT(shown.Count(rcCells, kHighlightText), 0);
    EXPECT_EQ(shown.Count(TextArea(), kHighlight), shown.Count(rcCells, kHighlight))
        << "no highlight outside the selected text";
}

INSTANTIATE_TEST_SUITE_P(Paint, Highlights,
                         testing::Values(HighlightCase{"DigitsStandRight", "d mmmm", 0, true},
                                         HighlightCase{"NamesStandLeft", "d mmmm", 2, false},
                                         HighlightCase{"WeekdayStandsLeft", "dddd d", 0, false}),
                         [](const testing::TestParamInfo<HighlightCase>& info) {
                             return info.param.pszName;
                         });

TEST_F(PaintedControl, DisabledControlDrawsItsTextInGreyText) {
    SetSysColor(COLOR_GRAYTEXT, RGB(0, 128, 0));
    SetFormat("dd.mm.yyyy");
    SetValue(1995, 1, 1, 0, 0, 0);
    SetProp("Enabled", false);
    MeasureAndPaint();
    const Snapshot shown(Window());
    EXPECT_GT(shown.Count(TextArea(), RGB(0, 128, 0)), 0);
    EXPECT_EQ(shown.Count(TextArea(), kBlack), 0);
}

// A parent of our own that gives its children no brush.
LRESULT NoBrushParentProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    return msg == WM_CTLCOLOR ? 0 : DefWindowProc(hwnd, msg, wp, lp);
}

TEST_F(PaintedControl, ParentWithoutABrushLeavesTheTextAreaUnfilled) {
    SetFormat("dd.mm.yyyy");
    SetValue(1995, 1, 1, 0, 0, 0);
    MeasureAndPaint();
    WNDCLASS wc = {};
    wc.lpfnWndProc = NoBrushParentProc;
    wc.lpszClassName = "NoBrushParent";
    ASSERT_NE(RegisterClass(&wc), 0);
    HWND hwndParent = CreateWindow("NoBrushParent", "", WS_POPUP, 0, 0, 50, 50, 0, 0, 0, nullptr);
    HWND hwndChild =
        CreateWindow("NoBrushParent", "", WS_CHILD, 0, 0, 10, 10, hwndParent, 0, 0, nullptr);
    ASSERT_NE(hwndChild, 0);

    constexpr COLORREF kMarker = RGB(255, 0, 0);
    HDC hdc = GetDC(Window());
    HBRUSH hbrMarker = CreateSolidBrush(kMarker);
    RECT rcClient;
    GetClientRect(Window(), &rcClient);
    FillRect(hdc, &rcClient, hbrMarker);
    DeleteObject(hbrMarker);
    PaintControl(hctl_, hwndChild, hdc);
    ReleaseDC(Window(), hdc);
    const Snapshot shown(Window());

    const RECT rcText = TextArea();
    EXPECT_EQ(shown.At(rcText.right - 1, rcText.bottom - 1), kMarker) << "text area unfilled";
    EXPECT_GT(shown.Count(rcText, kBlack), 0) << "texts drawn";
    EXPECT_EQ(shown.At(Data()->rcSpinUp.left + 3, Data()->rcSpinUp.top + 3), kFace)
        << "buttons drawn";
    DestroyWindow(hwndParent);
}

} // namespace

// ---- Partial repaints ----------------------------------------------------------------

// A paint of what an action invalidated leaves the pixels a full paint draws, whatever the
// paint leaves undrawn outside its clip; the italic font has glyphs that reach past their
// cells.
TEST_F(PaintedControl, RepaintAfterAnActionMatchesAFullPaint) {
    struct Case {
        const char* pszName;
        std::function<void(HWND)> action;
    };
    const std::vector<Case> cases = {
        {"step", [](HWND hwnd) { SendMessage(hwnd, WM_KEYDOWN, VK_UP, 0); }},
        {"digit", [](HWND hwnd) { SendMessage(hwnd, WM_CHAR, '2', 0); }},
        {"next field", [](HWND hwnd) { SendMessage(hwnd, WM_KEYDOWN, VK_RIGHT, 0); }},
        {"spin button held",
         [this](HWND hwnd) {
             const RECT rc = Data()->rcSpinDown;
             SendMessage(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(rc.left + 2, rc.top + 2));
         }},
        {"spin button let go",
         [this](HWND hwnd) {
             const RECT rc = Data()->rcSpinDown;
             SendMessage(hwnd, WM_LBUTTONUP, 0, MAKELPARAM(rc.left + 2, rc.top + 2));
         }},
    };
    for (bool fItalic : {false, true}) {
        SCOPED_TRACE(fItalic ? "italic" : "upright");
        SetProp("FontItalic", fItalic);
        SetValue(1995, 1, 1, 21, 5, 7);
        Focus();
        Paint();
        for (const Case& c : cases) {
            SCOPED_TRACE(c.pszName);
            c.action(Window());
            UpdateWindow(Window());
            const Snapshot repainted(Window());
            Paint();
            const Snapshot full(Window());
            EXPECT_EQ(repainted.pixels, full.pixels);
        }
    }
}
