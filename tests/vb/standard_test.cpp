// standard_test.cpp - the standard properties the host keeps: position and size in twips,
// enabling and visibility, fonts sent with WM_SETFONT, the border, colours answered through
// WM_CTLCOLOR, names, the data-changed flag, tab order and the fixed answers.
#include "fake_control.h"

namespace fake {
namespace {

class Standard : public HostTest {
protected:
    // Unlike the fixture for custom properties, this one keeps the log of the creation: LastFont
    // finds the first font there, and the count of WM_SIZE includes the one sent at creation. A
    // test that resets the host must fetch both hctl and hwnd again.
    void SetUp() override {
        HostTest::SetUp();
        Load();
        hctl = Create("Fake1", 10, 20, 100, 24);
        hwnd = vb::ControlWindow(hctl);
    }
    // Gives the outer rectangle of the control relative to the form's client area, by taking the
    // screen position of that area's origin off both corners.
    RECT WindowRectInForm() const {
        RECT r;
        GetWindowRect(hwnd, &r);
        POINT origin{0, 0};
        ClientToScreen(vb::FormWindow(), &origin);
        OffsetRect(&r, -origin.x, -origin.y);
        return r;
    }
    HCTL hctl = 0;
    HWND hwnd = 0;
};

TEXTMETRIC MetricsOf(HFONT font) {
    HDC hdc = GetDC(vb::FormWindow());
    HGDIOBJ old = SelectObject(hdc, font);
    TEXTMETRIC tm{};
    GetTextMetrics(hdc, &tm);
    // The old font goes back before the context is released, so the font under test is not left
    // selected and can be deleted.
    SelectObject(hdc, old);
    ReleaseDC(vb::FormWindow(), hdc);
    return tm;
}

// The last font the control was given.
HFONT LastFont() {
    // Later entries overwrite earlier ones, and 0 means that no font was sent. The handle belongs
    // to the host, which deletes it when a font property changes, so it is good only until the
    // next such change.
    HFONT font = 0;
    for (const Logged& m : Seen().log) {
        if (m.msg == WM_SETFONT)
            font = static_cast<HFONT>(m.wp);
    }
    return font;
}

// Two fonts made alike still have different handles, so they are compared by their metrics. The
// expected font is deleted here, which means callers pass a newly made one; the actual font stays
// with the host. This also keeps the object counts in the tests undisturbed.
void ExpectSameFace(HFONT actual, HFONT expected) {
    TEXTMETRIC a = MetricsOf(actual), e = MetricsOf(expected);
    EXPECT_EQ(a.tmHeight, e.tmHeight);
    EXPECT_EQ(a.tmWeight, e.tmWeight);
    EXPECT_EQ(a.tmItalic, e.tmItalic);
    EXPECT_EQ(a.tmAveCharWidth, e.tmAveCharWidth);
    DeleteObject(expected);
}

// A negative height asks for the character height in pixels instead of the cell height. At 15
// twips to the pixel an inch has 96 pixels, so 8.25 points are 8.25 * 96 / 72 = 11 pixels and 12
// points are 16.
HFONT Reference(int height, int weight, BYTE italic) {
    return CreateFont(height, 0, 0, 0, weight, italic, 0, 0, ANSI_CHARSET, 0, 0, 0, 0,
                      "MS Sans Serif");
}

TEST_F(Standard, PositionAndSizeAreTwipsOfTheWindow) {
    // One pixel is 15 twips, so the control made at 10, 20 with size 100 by 24 reports 150, 300,
    // 1500 and 360.
    EXPECT_EQ(Get(hctl, "Left"), vb::Value(150.0f));
    EXPECT_EQ(Get(hctl, "Top"), vb::Value(300.0f));
    EXPECT_EQ(Get(hctl, "Width"), vb::Value(1500.0f));
    EXPECT_EQ(Get(hctl, "Height"), vb::Value(360.0f));
    ASSERT_EQ(vb::SetProperty(hctl, "Width", 3000), 0);
    // A string is converted to a number first, and the pixels are then rounded to the nearest, not
    // downwards, which would give -2.
    ASSERT_EQ(vb::SetProperty(hctl, "Left", std::string("-22.4")), 0); // -1.49 pixels
    RECT r = WindowRectInForm();
    EXPECT_EQ(r.left, -1);
    EXPECT_EQ(r.right - r.left, 200);
    EXPECT_EQ(Seen().log.back().msg, WM_MOVE);
    EXPECT_EQ(Messages({WM_SIZE}).size(), 2u) << "created, then resized";
    EXPECT_EQ(vb::SetProperty(hctl, "Height", -15), ERR_INVPROPVAL);
    EXPECT_EQ(vb::SetProperty(hctl, "Height", 1e9f), ERR_INVPROPVAL);
    EXPECT_EQ(vb::SetProperty(hctl, "Top", std::string("up")), 13);
    // The negative and the oversized height were both refused without touching the size.
    EXPECT_EQ(Get(hctl, "Height"), vb::Value(360.0f));
}

TEST_F(Standard, EnabledAndVisibleDriveTheWindow) {
    ASSERT_EQ(vb::SetProperty(hctl, "Enabled", false), 0);
    EXPECT_FALSE(IsWindowEnabled(hwnd));
    EXPECT_FALSE(HostIsControlEnabled(hctl));
    EXPECT_EQ(Messages({WM_ENABLE}).size(), 1u);
    EXPECT_EQ(Get(hctl, "Enabled"), vb::Value(false));
    // Any Basic number can stand for the Boolean: -1 enables here, and 0 hides the control below.
    ASSERT_EQ(vb::SetProperty(hctl, "Enabled", -1), 0);
    EXPECT_TRUE(HostIsControlEnabled(hctl));

    ASSERT_EQ(vb::SetProperty(hctl, "Visible", 0), 0);
    EXPECT_FALSE(IsWindowVisible(hwnd));
    ASSERT_EQ(vb::SetProperty(hctl, "Visible", true), 0);
    EXPECT_TRUE(IsWindowVisible(hwnd));

    ASSERT_EQ(vb::SetProperty(hctl, "TabStop", false), 0);
    EXPECT_EQ(GetWindowLong(hwnd, GWL_STYLE) & WS_TABSTOP, 0);
}

TEST_F(Standard, FontPropertiesMakeTheControlsFont) {
    EXPECT_EQ(Get(hctl, "FontName"), vb::Value(std::string("MS Sans Serif")));
    EXPECT_EQ(Get(hctl, "FontSize"), vb::Value(8.25f));
    EXPECT_EQ(Get(hctl, "FontBold"), vb::Value(true));
    HFONT created = LastFont();
    // This comparison has to come before the size changes, because the host then deletes the font
    // behind this handle.
    ExpectSameFace(created, Reference(-11, FW_BOLD, 0));

    // Counted after ExpectSameFace has deleted its reference font, so only the host's own exchange
    // of fonts can alter the number.
    int objects = win::GetGdiStats().objects;
    Seen().log.clear();
    ASSERT_EQ(vb::SetProperty(hctl, "FontSize", 12), 0);
    ASSERT_EQ(Messages({WM_SETFONT}).size(), 1u);
    HFONT larger = LastFont();
    EXPECT_NE(larger, created);
    ExpectSameFace(larger, Reference(-16, FW_BOLD, 0));
    EXPECT_EQ(win::GetGdiStats().objects, objects) << "the old font is deleted";

    ASSERT_EQ(vb::SetProperty(hctl, "FontBold", false), 0);
    ASSERT_EQ(vb::SetProperty(hctl, "FontItalic", true), 0);
    // Each change builds the font from all the font properties together: the height of 16 pixels
    // set earlier is still there after weight and slant have changed.
    ExpectSameFace(LastFont(), Reference(-16, FW_NORMAL, 1));
    EXPECT_EQ(Messages({WM_SETFONT}).size(), 3u);

    EXPECT_EQ(vb::SetProperty(hctl, "FontSize", 0), ERR_INVPROPVAL);
    EXPECT_EQ(vb::SetProperty(hctl, "FontName", std::string("")), ERR_INVPROPVAL);
    // Still three, so the refused size and the refused empty name sent no font to the control.
    EXPECT_EQ(Messages({WM_SETFONT}).size(), 3u);
}

TEST_F(Standard, BorderStyleChangesTheFrameInDesignModeOnly) {
    EXPECT_EQ(Get(hctl, "BorderStyle"), vb::Value(1));
    EXPECT_EQ(vb::SetProperty(hctl, "BorderStyle", 0), ERR_NORUNTIMESET);

    vb::Reset();
    Load(false);
    // The reset took the first control with it, so the test needs a new one and its window before
    // it goes on in the design environment.
    hctl = Create("Fake1", 10, 20, 100, 24);
    hwnd = vb::ControlWindow(hctl);
    Seen().log.clear();
    ASSERT_EQ(vb::SetProperty(hctl, "BorderStyle", 0), 0);
    EXPECT_EQ(GetWindowLong(hwnd, GWL_STYLE) & WS_BORDER, 0);
    RECT r = WindowRectInForm();
    EXPECT_EQ(r.right - r.left, 100) << "same place and size";
    ASSERT_FALSE(Seen().log.empty());
    EXPECT_EQ(Seen().log.back().msg, WM_SIZE);
    // The outer size stays 100 by 24 while the border takes one pixel on each side. Without it the
    // client area is the full 100 by 24, and with it 98 by 22, as the last line checks.
    EXPECT_EQ(Seen().log.back().lp, MAKELPARAM(100, 24)) << "the client area lost the border";
    EXPECT_EQ(vb::SetProperty(hctl, "BorderStyle", 2), ERR_INVPROPVAL);
    ASSERT_EQ(vb::SetProperty(hctl, "BorderStyle", 1), 0);
    EXPECT_EQ(Seen().log.back().lp, MAKELPARAM(98, 22));
}

TEST_F(Standard, FormAnswersControlColoursWithTheHostsBrush) {
    HDC hdc = GetDC(hwnd);
    // The form's answer has two parts: it returns the brush and also sets the background and text
    // colours of the device context passed in wp.
    auto ctlColor = [&] {
        return static_cast<HBRUSH>(
            SendMessage(vb::FormWindow(), WM_CTLCOLOR, hdc, MAKELPARAM(hwnd, 0)));
    };
    HBRUSH brush = ctlColor();
    ASSERT_NE(brush, 0);
    EXPECT_EQ(GetBkColor(hdc), GetSysColor(COLOR_WINDOW));
    EXPECT_EQ(GetTextColor(hdc), GetSysColor(COLOR_WINDOWTEXT));
    EXPECT_EQ(ctlColor(), brush) << "one brush per control";
    // A brush handle does not tell its colour, so one pixel is filled with it and read back.
    RECT cell{0, 0, 1, 1};
    FillRect(hdc, &cell, brush);
    EXPECT_EQ(GetPixel(hdc, 0, 0), GetSysColor(COLOR_WINDOW));

    int objects = win::GetGdiStats().objects;
    ASSERT_EQ(vb::SetProperty(hctl, "BackColor", 0x0000FF), 0);
    // A colour value keeps red in its lowest byte, so 0x0000FF above is pure red. With the top bit
    // set, the low byte is a system colour index instead; 0x12 is COLOR_BTNTEXT.
    ASSERT_EQ(vb::SetProperty(hctl, "ForeColor", static_cast<int32_t>(0x80000012u)), 0);
    HBRUSH red = ctlColor();
    EXPECT_EQ(GetBkColor(hdc), RGB(255, 0, 0));
    EXPECT_EQ(GetTextColor(hdc), GetSysColor(COLOR_BTNTEXT));
    FillRect(hdc, &cell, red);
    EXPECT_EQ(GetPixel(hdc, 0, 0), RGB(255, 0, 0));
    // Counted only after the form was asked again, when the new brush exists; the total is
    // unchanged because the old one went.
    EXPECT_EQ(win::GetGdiStats().objects, objects) << "the old brush is deleted";
    ReleaseDC(hwnd, hdc);

    // The property returns the system colour value as it was set, not the colour it currently
    // stands for.
    EXPECT_EQ(Get(hctl, "ForeColor"), vb::Value(static_cast<int32_t>(0x80000012u)));
    EXPECT_EQ(vb::SetProperty(hctl, "BackColor", 0x01000000), ERR_INVPROPVAL);
    EXPECT_EQ(vb::SetProperty(hctl, "BackColor", static_cast<int32_t>(0x80000099u)),
              ERR_INVPROPVAL);
}

TEST_F(Standard, DefaultEraseFillsWithTheBackColor) {
    ASSERT_EQ(vb::SetProperty(hctl, "BackColor", 0x00FF00), 0);
    // The pending erase and paint have to run before the window is captured, or the picture would
    // not show the new colour.
    win::PumpMessages();
    win::Image shot = win::CaptureWindow(hwnd);
    // The point is the middle of the 100 by 24 window. Green reads the same whichever end of the
    // value holds red, so the check does not depend on the byte order of the image.
    EXPECT_EQ(shot.at(50, 12), 0x00FF00u) << "inside the border";
}

TEST_F(Standard, NameIsFixedAtRunTimeAndUniqueInDesignMode) {
    EXPECT_EQ(vb::SetProperty(hctl, "Name", std::string("Other")), ERR_NORUNTIMESET);
    vb::Reset();
    Load(false);
    hctl = Create("Fake1");
    Create("Fake2");
    // Names clash regardless of case, so FAKE2 is refused because of the control Fake2.
    EXPECT_EQ(vb::SetProperty(hctl, "Name", std::string("FAKE2")), ERR_INVPROPVAL);
    EXPECT_EQ(vb::SetProperty(hctl, "Name", std::string("9lives")), ERR_INVPROPVAL);
    ASSERT_EQ(vb::SetProperty(hctl, "Name", std::string("Renamed")), 0);
    EXPECT_EQ(vb::FindControl("renamed"), hctl);
    EXPECT_EQ(vb::FindControl("Fake1"), 0u);
}

TEST_F(Standard, DataChangedReadsTheControlsFlag) {
    EXPECT_EQ(Get(hctl, "DataChanged"), vb::Value(false));
    // The same bit is passed for both arguments, which sets this one flag. The property is another
    // view of it and can also clear it.
    HostSetControlFlags(hctl, CTLFLG_DATACHANGED, CTLFLG_DATACHANGED);
    EXPECT_EQ(Get(hctl, "DataChanged"), vb::Value(true));
    ASSERT_EQ(vb::SetProperty(hctl, "DataChanged", false), 0);
    EXPECT_EQ(Get(hctl, "DataChanged"), vb::Value(false));
}

TEST_F(Standard, TabIndexKeepsTheOrderDense) {
    HCTL second = Create("Fake2");
    HCTL third = Create("Fake3");
    // Controls are numbered from 0 in the order of creation. Moving the third to 0 pushes the
    // first to 1 and the second to 2, so the numbers stay without gaps or duplicates.
    EXPECT_EQ(Get(third, "TabIndex"), vb::Value(2));
    ASSERT_EQ(vb::SetProperty(third, "TabIndex", 0), 0);
    EXPECT_EQ(Get(hctl, "TabIndex"), vb::Value(1));
    EXPECT_EQ(Get(second, "TabIndex"), vb::Value(2));
    // Too large an index is cut to the last place, here 2, whereas a negative one is an error.
    ASSERT_EQ(vb::SetProperty(hctl, "TabIndex", 99), 0);
    EXPECT_EQ(Get(hctl, "TabIndex"), vb::Value(2)) << "past the end means last";
    EXPECT_EQ(vb::SetProperty(hctl, "TabIndex", -1), ERR_INVPROPVAL);
}

TEST_F(Standard, RangesAndFixedAnswers) {
    struct Case {
        const char* name;
        vb::Value value;
        ERR err;
    };
    // The pairs of rows sit on the upper limits: 12 and 13 for MousePointer, 1 and 2 for DragMode.
    // 70000 is more than sixteen bits can hold, so HelpContextID has to be kept as a Long.
    for (Case c : {Case{"MousePointer", 12, 0}, Case{"MousePointer", 13, ERR_INVPROPVAL},
                   Case{"DragMode", 1, 0}, Case{"DragMode", 2, ERR_INVPROPVAL},
                   Case{"DragIcon", 0, ERR_INVPROPVAL}, Case{"hWnd", 5, ERR_NOSETPROP},
                   Case{"HelpContextID", 70000, 0}, Case{"Tag", std::string("t"), 0},
                   Case{"DataField", std::string("Due"), 0}}) {
        EXPECT_EQ(vb::SetProperty(hctl, c.name, c.value), c.err) << c.name;
        // Only accepted values are read back; a refused row says nothing about what the property
        // holds.
        if (c.err == 0) {
            EXPECT_EQ(Get(hctl, c.name), c.value) << c.name;
        }
    }
    vb::Value value;
    EXPECT_EQ(vb::GetProperty(hctl, "Index", &value), 343);
    EXPECT_EQ(vb::ErrorMessage(343), "Object not an array");
    EXPECT_EQ(vb::GetProperty(hctl, "Parent", &value), ERR_NOPROPERTY);
    EXPECT_EQ(Get(hctl, "hWnd"), vb::Value(static_cast<int32_t>(hwnd)));
    // DragIcon reads as 0 although assigning that same 0 was refused above.
    EXPECT_EQ(Get(hctl, "DragIcon"), vb::Value(0));
}

} // namespace
} // namespace fake
