// render_test.cpp - field texts of a hosted control: every kind of field for a value, the
// display text and its limits, repainting only what changed, and Change raised once a pass.
#include "hosted.h"
#include "rowname.h"

#include <cstring>

namespace {

struct RenderCase {
    const char* pszLanguage;
    const char* pszFormat;
    int nYear, nMonth, nDay, nHour, nMinute, nSecond;
    const char* pszText;
};

void PrintTo(const RenderCase& c, std::ostream* os) {
    *os << c.pszLanguage << ' ' << c.pszFormat;
}

class RenderCases : public HostedControl, public testing::WithParamInterface<RenderCase> {};

TEST_P(RenderCases, FieldsShowTheValue) {
    const RenderCase& c = GetParam();
    SetProp("Language", std::string(c.pszLanguage));
    SetFormat(c.pszFormat);
    SetValue(c.nYear, c.nMonth, c.nDay, c.nHour, c.nMinute, c.nSecond);
    EXPECT_EQ(DisplayText(), c.pszText) << c.pszFormat;
}

INSTANTIATE_TEST_SUITE_P(
    Render, RenderCases,
    testing::Values(
        RenderCase{"default", "d|dd|ddd|dddd|m|mm|mmm|mmmm|yy|yyyy", 1995, 1, 1, 21, 5, 7,
                   "1|01|Sun|Sunday|1|01|Jan|January|95|1995"},
        RenderCase{"default", "h|hh|n|nn|s|ss", 1995, 1, 1, 21, 5, 7, "21|21|5|05|7|07"},
        // Only the nearest hour before the designator is a 12-hour field.
        RenderCase{"default", "h|hh AM/PM", 1995, 1, 1, 21, 5, 7, "21|09 PM"},
        RenderCase{"default", "h AM", 1995, 1, 1, 0, 30, 0, "12 AM"},
        RenderCase{"default", "h AM", 1995, 1, 1, 12, 0, 0, "12 PM"},
        RenderCase{"default", "yy yyyy", 2005, 6, 1, 0, 0, 0, "05 2005"},
        RenderCase{"default", "yy yyyy", 1900, 1, 1, 0, 0, 0, "00 1900"},
        RenderCase{"default", "ddd ddddd ttttt", 1995, 1, 1, 21, 5, 7, "Sun 1/01/95 9:05:07 PM"},
        RenderCase{"deu", "dddd mmmm", 1995, 1, 1, 21, 5, 7, "Sonntag Januar"},
        RenderCase{"esp", "dddd d mmmm mmm", 1995, 9, 6, 0, 0, 0, "Mi\xE9rcoles 6 Septiembre Sep"}),
    testsupport::RowName());

TEST_F(HostedControl, DisplayTextIsEmptyWithoutAValueAndCutToTheBuffer) {
    SetFormat("dd.mm.yyyy");
    EXPECT_EQ(DisplayText(), "");
    SetValue(1995, 1, 1, 0, 0, 0);
    ASSERT_EQ(DisplayText(), "01.01.1995");

    char szText[16];
    std::memset(szText, 'x', sizeof szText);
    GetDisplayText(hctl_, szText, 5);
    EXPECT_STREQ(szText, "01.0");
    EXPECT_EQ(szText[5], 'x'); // nothing written beyond the buffer
    GetDisplayText(hctl_, szText, 1);
    EXPECT_STREQ(szText, "");

    // The rest of the buffer is zeros.
    std::memset(szText, 'x', sizeof szText);
    GetDisplayText(hctl_, szText, sizeof szText);
    for (size_t i = std::strlen(szText); i < sizeof szText; ++i)
        EXPECT_EQ(szText[i], '\0') << i;
}

TEST_F(HostedControl, DisplayTextStopsAtEightyOneCharacters) {
    std::string strFormat = "dddd mmmm";
    std::string strShown = "Wednesday September";
    for (int i = 0; i < 4; ++i) {
        strFormat += " dddd mmmm";
        strShown += " Wednesday September";
    }
    SetFormat(strFormat); // 99 characters shown
    SetValue(1995, 9, 6, 0, 0, 0);
    char szText[128];
    GetDisplayText(hctl_, szText, sizeof szText);
    EXPECT_EQ(std::string(szText), strShown.substr(0, 81));
}

TEST_F(HostedControl, OnlyFieldsWhoseTextChangedAreRepainted) {
    SetFormat("hh:nn:ss");
    SetValue(1995, 1, 1, 21, 5, 7);
    PlaceFields();
    Data()->dtValue.nMinute = 6;
    RenderFields(hctl_);
    EXPECT_EQ(UpdateRect(), (RECT{20, 0, 28, 10})); // the minutes, field 2

    ValidateRect(Window(), nullptr);
    RenderFields(hctl_);
    RECT rcNone = UpdateRect();
    EXPECT_TRUE(IsRectEmpty(&rcNone)) << rcNone;
}

TEST_F(HostedControl, EveryPassRaisesChangeOnceAndMarksTheDataChanged) {
    SetFormat("hh:nn");
    SetValue(1995, 1, 1, 21, 5, 7);
    SetProp("DataChanged", false);
    cChanges_ = 0;
    RenderFields(hctl_); // nothing to change
    EXPECT_EQ(cChanges_, 1);
    vb::Value changed;
    ASSERT_EQ(vb::GetProperty(hctl_, "DataChanged", &changed), 0);
    EXPECT_EQ(changed, vb::Value(true));
}

TEST_F(HostedControl, ChangeHandlerThatRendersAgainRaisesNoSecondChange) {
    SetFormat("hh:nn");
    SetValue(1995, 1, 1, 21, 5, 7);
    cChanges_ = 0;
    int cNested = 0;
    onChange_ = [&] {
        ++cNested;
        Data()->dtValue.nMinute = 30;
        RenderFields(hctl_); // the host moves the record meanwhile
        SetFormat("nn:hh");
    };
    RenderFields(hctl_);
    onChange_ = nullptr;
    EXPECT_EQ(cChanges_, 1);
    EXPECT_EQ(cNested, 1);
    EXPECT_EQ(int{Data()->fInChange}, 0);
    EXPECT_EQ(DisplayText(), "30:21");
}

TEST_F(HostedControl, ChangeHandlerSettingFormatOrLanguageGetsNoNestedChange) {
    struct Case {
        const char* pszProperty;
        const char* pszValue;
        const char* pszShown;
    } cases[] = {{"Format", "dddd", "Sunday"}, {"Language", "deu", "So"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pszProperty);
        SetProp("Language", std::string("English"));
        SetFormat("ddd");
        SetValue(1995, 1, 1, 0, 0, 0);
        SetProp("DataChanged", false);
        cChanges_ = 0;
        onChange_ = [&] { SetProp(c.pszProperty, std::string(c.pszValue)); };
        SetProp("Text", std::string("1/1/1995"));
        onChange_ = nullptr;
        EXPECT_EQ(cChanges_, 1);
        EXPECT_EQ(DisplayText(), c.pszShown);
        EXPECT_EQ(int{Data()->fInChange}, 0);
        vb::Value changed;
        ASSERT_EQ(vb::GetProperty(hctl_, "DataChanged", &changed), 0);
        EXPECT_EQ(changed, vb::Value(true));
    }
}

// After an edit, a full render finds nothing to change: the edit rendered every field whose
// text the new value changes, and the window waits for no other repaint.
class EditedControl : public HostedControl {
protected:
    void Edit(HCTL hctl, const char* pszKeys) {
        HWND hwnd = vb::ControlWindow(hctl);
        for (const char* p = pszKeys; *p; ++p) {
            if (*p == '+' || *p == '-')
                SendMessage(hwnd, WM_KEYDOWN, *p == '+' ? VK_UP : VK_DOWN, 0);
            else
                SendMessage(hwnd, WM_CHAR, static_cast<BYTE>(*p), 0);
        }
    }
    void ExpectFullyRendered(HCTL hctl) {
        HWND hwnd = vb::ControlWindow(hctl);
        char szBefore[128];
        GetDisplayText(hctl, szBefore, sizeof szBefore);
        ValidateRect(hwnd, nullptr);
        RenderFields(hctl);
        RECT rc = {};
        GetUpdateRect(hwnd, &rc, FALSE);
        EXPECT_TRUE(IsRectEmpty(&rc)) << "a full render repainted " << rc;
        char szAfter[128];
        GetDisplayText(hctl, szAfter, sizeof szAfter);
        EXPECT_STREQ(szBefore, szAfter);
    }
};

TEST_F(EditedControl, StepsAndKeystrokesRenderEveryFieldTheyChange) {
    // Keys: + and - step, others are typed; each run crosses days, months, years and noon.
    const char* const aszFormats[] = {"d|dd|ddd|dddd|m|mm|mmm|mmmm|yy|yyyy",
                                      "h|hh|n|nn|s|ss|h AM/PM|hh", "ddd ddddd ttttt"};
    const char* const aszRuns[] = {"+", "-", "++-", "1", "12", "31", "9", "0", "s", "mar", "p"};
    for (const char* pszFormat : aszFormats) {
        for (bool fWrap : {false, true}) {
            SetFormat(pszFormat);
            SetProp("WrapAround", fWrap);
            for (int iField = 0; iField < Data()->cFields; ++iField) {
                if (Data()->aFields[iField].nKind == FLD_LITERAL)
                    continue;
                for (const char* pszRun : aszRuns) {
                    SCOPED_TRACE(std::string(pszFormat) + (fWrap ? " wrap" : " carry") + " field " +
                                 std::to_string(iField) + " keys " + pszRun);
                    SetValue(1999, 12, 31, 11, 59, 59);
                    SelectField(hctl_, iField);
                    Edit(hctl_, pszRun);
                    Edit(hctl_, pszRun); // once more: an edit after an edit
                    ExpectFullyRendered(hctl_);
                }
            }
        }
    }
}

TEST_F(EditedControl, AnEditAfterAnotherControlsOrAChangedValueRendersWhatChanged) {
    std::string strError;
    HCTL hctlOther = vb::CreateControl("DateEdit", "Date2", 0, 30, 200, 24, &strError);
    ASSERT_NE(hctlOther, 0u) << strError;
    for (HCTL hctl : {hctl_, hctlOther}) {
        ASSERT_EQ(vb::SetProperty(hctl, "Text", std::string("31/1/1995 10:00:00")), 0);
        SelectField(hctl, 2); // the day
    }
    // Edits of the two controls take turns.
    for (const char* pszKeys : {"+", "+", "-", "2", "2", "+"}) {
        SCOPED_TRACE(pszKeys);
        Edit(hctl_, pszKeys);
        Edit(hctlOther, pszKeys);
        ExpectFullyRendered(hctl_);
        ExpectFullyRendered(hctlOther);
    }
    // A value changed without a render (as a test or a debugger may): the next edit renders
    // the fields of the units that differ from what the fields show.
    Data()->dtValue.nMonth = 5;
    Data()->dtValue.nYear = 110;
    Edit(hctl_, "+");
    ExpectFullyRendered(hctl_);
    EXPECT_EQ(DisplayText(), "Thu 24/06/10 10:00:00 AM");
}

TEST_F(EditedControl, AnEditAfterTheListIsCompiledAgainRendersEveryField) {
    ASSERT_EQ(vb::SetProperty(hctl_, "Text", std::string("31/1/1995 10:00:00")), 0);
    SelectField(hctl_, 2); // the day
    Edit(hctl_, "+");
    // The same list compiled again, not rendered: its fields have no texts yet.
    ClearFields(Data());
    char szFormat[80];
    GetFormatText(hctl_, szFormat, sizeof szFormat);
    CompileText(Data(), szFormat);
    Edit(hctl_, "+");
    ExpectFullyRendered(hctl_);
    EXPECT_EQ(DisplayText(), "Thu 2/02/95 10:00:00 AM");
}

} // namespace
