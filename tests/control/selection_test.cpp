// selection_test.cpp - the current field of a hosted control: navigation keys with
// wrap-around, the typing buffer, repainting the fields involved, the corrections after a
// recompile, and the language and format choices that recompile.
#include "hosted.h"
#include "rowname.h"

#include <cstring>

namespace {

class Selection : public HostedControl {
protected:
    void Key(int vk) { SendMessage(Window(), WM_KEYDOWN, static_cast<WPARAM>(vk), 0); }
    void SetTyped(const char* psz) { std::strcpy(Data()->achTyped, psz); }
    std::string Typed() const { return std::string(Data()->achTyped, TYPED_SIZE).c_str(); }
};

struct KeyCase {
    int iStart; // -1: none
    int vk;
    int iExpected;
};

void PrintTo(const KeyCase& c, std::ostream* os) {
    const char* key = c.vk == VK_RIGHT  ? "Right"
                      : c.vk == VK_LEFT ? "Left"
                      : c.vk == VK_HOME ? "Home"
                      : c.vk == VK_END  ? "End"
                                        : "another key";
    *os << key << " from field " << (c.iStart < 0 ? "none" : std::to_string(c.iStart));
}

class NavigationKeys : public Selection, public testing::WithParamInterface<KeyCase> {};

TEST_P(NavigationKeys, MoveOverTheNonLiteralFields) {
    const KeyCase& c = GetParam();
    SetFormat("d/m/yy"); // fields 0, 2 and 4; literals at 1 and 3
    SelectField(hctl_, c.iStart);
    Key(c.vk);
    EXPECT_EQ(CurrentField(), c.iExpected);
}

INSTANTIATE_TEST_SUITE_P(Selection, NavigationKeys,
                         testing::Values(KeyCase{-1, VK_RIGHT, 0}, KeyCase{-1, VK_LEFT, 4},
                                         KeyCase{0, VK_RIGHT, 2}, KeyCase{2, VK_LEFT, 0},
                                         KeyCase{4, VK_RIGHT, 0}, KeyCase{0, VK_LEFT, 4},
                                         KeyCase{2, VK_HOME, 0}, KeyCase{2, VK_END, 4},
                                         KeyCase{-1, VK_HOME, 0}, KeyCase{-1, VK_END, 4}),
                         testsupport::RowName());

TEST_F(Selection, HomeAndEndEmptyTheTypingBufferEvenOnTheirOwnField) {
    SetFormat("d/m/yy");
    SelectField(hctl_, 0);
    SetTyped("12");
    SelectField(hctl_, 0); // the same field: the buffer stays
    EXPECT_EQ(Typed(), "12");
    Key(VK_HOME);
    EXPECT_EQ(CurrentField(), 0);
    EXPECT_EQ(Typed(), "");
    SelectField(hctl_, 4);
    SetTyped("9");
    Key(VK_END);
    EXPECT_EQ(CurrentField(), 4);
    EXPECT_EQ(Typed(), "");
}

TEST_F(Selection, LiteralOnlyOrEmptyFormatsLeaveNothingSelected) {
    SetFormat("-:-");
    for (int vk : {VK_HOME, VK_END, VK_LEFT, VK_RIGHT}) {
        Key(vk);
        EXPECT_EQ(CurrentField(), -1) << vk;
    }
    SetFormat("");
    SetTyped("7");
    for (int vk : {VK_HOME, VK_END, VK_LEFT, VK_RIGHT})
        Key(vk);
    EXPECT_EQ(CurrentField(), -1);
    EXPECT_EQ(Typed(), "7"); // nothing happened at all
}

TEST_F(Selection, SelectingRepaintsTheOldAndTheNewField) {
    SetFormat("d/m/yy");
    SelectField(hctl_, 0);
    PlaceFields();
    SelectField(hctl_, 4);
    EXPECT_EQ(UpdateRect(), (RECT{0, 0, 48, 10}));

    ValidateRect(Window(), nullptr);
    SelectField(hctl_, 99); // outside the list: none, and only the old one repainted
    EXPECT_EQ(CurrentField(), -1);
    EXPECT_EQ(UpdateRect(), (RECT{40, 0, 48, 10}));
}

TEST_F(Selection, RecompileWithoutAValueSelectsTheFirstFieldAndRaisesChange) {
    cChanges_ = 0;
    SetFormat(" - hh:nn");
    EXPECT_EQ(cChanges_, 1);
    EXPECT_EQ(CurrentField(), 1);
}

TEST_F(Selection, RecompileKeepsTheSelectionOnAFieldOfTheNewList) {
    SetFormat("d.m.yy hh:nn");
    SetValue(1995, 1, 1, 21, 5, 7);
    Key(VK_END);
    ASSERT_EQ(CurrentField(), 8);
    SetFormat("d.m"); // the list ends before the selection: its last field
    EXPECT_EQ(CurrentField(), 2);

    SetFormat("d.mm.yy");
    SelectField(hctl_, 2);
    SetFormat("ddmm-yy"); // a literal where the selection was: the last field
    EXPECT_EQ(CurrentField(), 3);

    SelectField(hctl_, 1);
    SetFormat("ddmm-yyyy"); // a field again at the selection: it stays
    EXPECT_EQ(CurrentField(), 1);
}

TEST_F(Selection, RecompileEmptiesTheTypingBuffer) {
    SetFormat("d.m.yy");
    SelectField(hctl_, 0);
    SetTyped("3");
    SetProp("TimeResolution", int32_t{1});
    EXPECT_EQ(Typed(), "");
}

TEST_F(Selection, SameLanguageChangesNothingAnotherRecompiles) {
    SetProp("Language", std::string("English"));
    SetFormat("dddd");
    SetValue(1995, 1, 1, 0, 0, 0);
    cChanges_ = 0;
    SetProp("Language", std::string("enu"));
    EXPECT_EQ(cChanges_, 0);
    SetProp("Language", std::string("deu"));
    EXPECT_EQ(cChanges_, 1);
    EXPECT_EQ(DisplayText(), "Sonntag");
}

// WM_WININICHANGE re-reads the settings for the "intl" section in any case of letters, or
// for every section (a null name); any other name leaves the fields as they were.
struct IniChangeCase {
    const char* pszSection; // null: every section
    bool fRereads;
};

void PrintTo(const IniChangeCase& c, std::ostream* os) {
    *os << "section "
        << (c.pszSection == nullptr ? "null"
            : *c.pszSection         ? c.pszSection
                                    : "empty");
}

class IniChange : public Selection, public testing::WithParamInterface<IniChangeCase> {};

TEST_P(IniChange, RereadsTheSettingsForIntlOnly) {
    const IniChangeCase& c = GetParam();
    SetFormat("ddddd");
    SetValue(1995, 1, 2, 0, 0, 0);
    const std::string before = DisplayText();
    ASSERT_TRUE(WriteProfileString("intl", "sShortDate", "yyyy.MM.dd"));
    SendMessage(Window(), WM_WININICHANGE, 0, reinterpret_cast<LPARAM>(c.pszSection));
    EXPECT_EQ(DisplayText(), c.fRereads ? "1995.01.02" : before);
}

INSTANTIATE_TEST_SUITE_P(Selection, IniChange,
                         testing::Values(IniChangeCase{"intl", true}, IniChangeCase{"INTL", true},
                                         IniChangeCase{"Intl", true}, IniChangeCase{nullptr, true},
                                         IniChangeCase{"intlx", false}, IniChangeCase{"int", false},
                                         IniChangeCase{"", false}, IniChangeCase{"windows", false}),
                         testsupport::RowName());

} // namespace
