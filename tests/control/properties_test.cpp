// properties_test.cpp - the DateEdit properties as Basic code sets and reads them through the
// host: every accepted set with its follow-up work and every refusal leaving the record as it
// was, in run mode and in design mode; the value reads, the Text errors, re-entry from Change.
#include "hosted.h"
#include "rowname.h"

#include <cstring>
#include <sstream>
#include <string>
#include <tuple>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

using namespace std::string_literals;

namespace {

// The hosted control with helpers that observe what one property set does.
class PropertyControl : public HostedControl {
protected:
    // Starts again in the design environment, which opens in design mode.
    void ReloadInDesignEnvironment() {
        vb::SetEventSink(nullptr);
        vb::Reset();
        const vb::Library library = {&VeskotResources, VeskotLibMain, VBINITCC, WEP};
        ASSERT_TRUE(vb::LoadLibrary(library, 0x0300, false));
        ASSERT_EQ(vb::GetMode(), vb::MODE_DESIGN);
        std::string strError;
        hctl_ = vb::CreateControl("DateEdit", "Date1", 0, 0, 200, 24, &strError);
        ASSERT_NE(hctl_, 0u) << strError;
        vb::SetEventSink([this](HCTL, const std::string& strEvent) {
            if (strEvent == "Change")
                ++cChanges_;
        });
    }

    vb::Value Get(const char* pszName) {
        vb::Value value;
        EXPECT_EQ(vb::GetProperty(hctl_, pszName, &value), 0) << pszName;
        return value;
    }

    std::vector<unsigned char> RecordBytes() const {
        const auto* p = static_cast<const unsigned char*>(vb::ControlRecord(hctl_));
        return std::vector<unsigned char>(p, p + vb::ControlRecordSize(hctl_));
    }

    // Forgets pending repaints, the stale-layout mark and the Change count, so that what the
    // next set does can be read back.
    void StartObserving() {
        Data()->fLayoutStale = 0;
        ValidateRect(Window(), nullptr);
        cChanges_ = 0;
    }
    bool LayoutMarkedStale() const { return Data()->fLayoutStale != 0; }
    bool RepaintPending() const {
        RECT rc = UpdateRect();
        return !IsRectEmpty(&rc);
    }
};

// A table of cases run once in the run mode of a finished program and once in the design
// mode of the design environment: the handlers and the host's flags give the same result.
template <typename Case>
class InEitherMode : public PropertyControl,
                     public testing::WithParamInterface<std::tuple<WORD, Case>> {
protected:
    void SetUp() override {
        PropertyControl::SetUp();
        if (!HasFatalFailure() && std::get<0>(this->GetParam()) == vb::MODE_DESIGN)
            ReloadInDesignEnvironment();
    }
    const Case& TestCase() const { return std::get<1>(this->GetParam()); }
};

template <typename Case>
std::string ModeAndRow(const testing::TestParamInfo<std::tuple<WORD, Case>>& info) {
    return (std::get<0>(info.param) == vb::MODE_DESIGN ? "Design_"s : "Run_"s) +
           testsupport::NameOfRow(testing::PrintToString(std::get<1>(info.param)), info.index);
}

constexpr WORD kModes[] = {vb::MODE_RUN, vb::MODE_DESIGN};

// ---- Sets that are taken ----------------------------------------------------------------

// A value as Basic code would write it.
std::string ValueText(const vb::Value& value) {
    std::ostringstream os;
    std::visit(
        [&os](const auto& v) {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, bool>)
                os << (v ? "True" : "False");
            else if constexpr (std::is_same_v<T, std::string>)
                os << '"' << v << '"';
            else
                os << v;
        },
        value);
    return os.str();
}

struct SetCase {
    const char* pszProperty;
    vb::Value value;
    ERR err;
    const char* pszReadBack; // the property read afterwards
    vb::Value readBack;
    int cChanges;
    bool fRelayout; // the layout is marked for re-measuring (a new layout or a compilation)
    bool fRepaint;
};

void PrintTo(const SetCase& c, std::ostream* os) {
    *os << c.pszProperty << " = " << ValueText(c.value);
}

using PropertySet = InEitherMode<SetCase>;

// From a new control: no value, Format "ddd ddddd ttttt" by FormatOption 0, Alignment 0,
// TimeResolution 0, ShowButtons 1, Language "default".
TEST_P(PropertySet, TakesTheValueAndDoesItsFollowUpWork) {
    const SetCase& c = TestCase();
    StartObserving();
    EXPECT_EQ(vb::SetProperty(hctl_, c.pszProperty, c.value), c.err);
    EXPECT_EQ(Get(c.pszReadBack), c.readBack) << c.pszReadBack;
    // The control raises Change in either mode; in design mode the host runs no code for it.
    const bool fDesign = std::get<0>(GetParam()) == vb::MODE_DESIGN;
    EXPECT_EQ(cChanges_, fDesign ? 0 : c.cChanges) << "Change events";
    EXPECT_EQ(LayoutMarkedStale(), c.fRelayout) << "layout marked stale";
    EXPECT_EQ(RepaintPending(), c.fRepaint) << "repaint pending";
}

INSTANTIATE_TEST_SUITE_P(
    PropertySets, PropertySet,
    testing::Combine(
        testing::ValuesIn(kModes),
        testing::Values(
            SetCase{"Text", "1/1/2000"s, 0, "DateSerial", 36526, 1, false, true},
            SetCase{"Text", ""s, 0, "Text", ""s, 0, false, false}, // empty stays empty
            // Unreadable text clears the value (there was none) and still raises Change.
            SetCase{"Text", "no date"s, 26500, "Text", ""s, 1, false, true},
            SetCase{"Alignment", 2, 0, "Alignment", 2, 0, true, true},
            SetCase{"Alignment", 0, 0, "Alignment", 0, 0, false, false}, // the current one
            SetCase{"FormatOption", 1, 0, "Format", "ddd ddddd"s, 1, true, true},
            SetCase{"FormatOption", 2, 0, "Format", "ttttt"s, 1, true, true},
            // The current option compiles again all the same.
            SetCase{"FormatOption", 0, 0, "Format", "ddd ddddd ttttt"s, 1, true, true},
            SetCase{"TimeResolution", 1, 0, "TimeResolution", 1, 1, true, true},
            SetCase{"TimeResolution", 0, 0, "TimeResolution", 0, 0, false, false},
            SetCase{"Format", "hh:nn"s, 0, "Format", "hh:nn"s, 1, true, true},
            SetCase{"Language", "deu"s, 0, "Language", "deu"s, 1, true, true},
            SetCase{"Language", "DEFAULT"s, 0, "Language", "DEFAULT"s, 0, false, false},
            SetCase{"ShowButtons", false, 0, "ShowButtons", false, 0, true, true},
            // True is -1: a change from 1 although both show the buttons.
            SetCase{"ShowButtons", true, 0, "ShowButtons", true, 0, true, true},
            SetCase{"ShowButtons", 1, 0, "ShowButtons", true, 0, false, false},
            // Kept by the host in the record: the control hears nothing of them.
            SetCase{"TimeStep", 15, 0, "TimeStep", 15, 0, false, false},
            SetCase{"KeyboardEntry", false, 0, "KeyboardEntry", false, 0, false, false},
            SetCase{"WrapAround", true, 0, "WrapAround", true, 0, false, false},
            SetCase{"(About)", "x"s, 0, "(About)", "Press '...' for information"s, 0, false,
                    false})),
    ModeAndRow<SetCase>);

// ---- Sets that are refused ----------------------------------------------------------------

struct RefusalCase {
    const char* pszProperty;
    vb::Value value;
    ERR err;
};

void PrintTo(const RefusalCase& c, std::ostream* os) {
    *os << c.pszProperty << " = " << ValueText(c.value);
}

using PropertyRefusal = InEitherMode<RefusalCase>;

TEST_P(PropertyRefusal, LeavesTheRecordByteForByteAsItWas) {
    const RefusalCase& c = TestCase();
    SetProp("Text", "3/14/2000 13:05:09"s);
    SetProp("Alignment", 1);
    SetProp("FormatOption", 1);
    StartObserving();
    const std::vector<unsigned char> before = RecordBytes();
    ASSERT_EQ(before.size(), sizeof(DATEEDITDATA));

    EXPECT_EQ(vb::SetProperty(hctl_, c.pszProperty, c.value), c.err);
    const std::vector<unsigned char> after = RecordBytes();
    ASSERT_EQ(after.size(), before.size());
    EXPECT_EQ(std::memcmp(after.data(), before.data(), before.size()), 0);
    EXPECT_EQ(cChanges_, 0);
    EXPECT_FALSE(RepaintPending());
}

INSTANTIATE_TEST_SUITE_P(
    PropertyRefusals, PropertyRefusal,
    testing::Combine(
        testing::ValuesIn(kModes),
        testing::Values(
            // Out of range for the control: 380.
            RefusalCase{"Alignment", 3, ERR_INVPROPVAL},
            RefusalCase{"Alignment", -1, ERR_INVPROPVAL},
            RefusalCase{"FormatOption", 3, ERR_INVPROPVAL},
            RefusalCase{"FormatOption", -1, ERR_INVPROPVAL},
            RefusalCase{"FormatOption", 32767, ERR_INVPROPVAL},
            RefusalCase{"TimeResolution", 2, ERR_INVPROPVAL},
            RefusalCase{"TimeResolution", -1, ERR_INVPROPVAL},
            // Refused by the host before the control sees them: a value that
            // does not fit 16 bits (its low word 2 would be a valid Alignment)
            // and a text that is no number.
            RefusalCase{"Alignment", 65538, 6}, RefusalCase{"Alignment", "right"s, 13},
            // Read-only everywhere: 383, not the run-time refusal 382.
            RefusalCase{"DateSerial", 36526, ERR_NOSETPROP},
            RefusalCase{"TimeSerial", 0.5f, ERR_NOSETPROP},
            RefusalCase{"DayOfWeek", 1, ERR_NOSETPROP}, RefusalCase{"DayOfMonth", 1, ERR_NOSETPROP},
            RefusalCase{"Month", 1, ERR_NOSETPROP}, RefusalCase{"Year", 2000, ERR_NOSETPROP},
            RefusalCase{"Hour", 1, ERR_NOSETPROP}, RefusalCase{"Minute", 1, ERR_NOSETPROP},
            RefusalCase{"Second", 1, ERR_NOSETPROP},
            RefusalCase{"NoSuchProperty", 1, ERR_NOPROPERTY})),
    ModeAndRow<RefusalCase>);

// ---- Reads ------------------------------------------------------------------------------

struct ReadCase {
    const char* pszText; // assigned to Text first; "" leaves the control empty
    std::vector<std::pair<const char*, vb::Value>> reads;
};

void PrintTo(const ReadCase& c, std::ostream* os) {
    *os << "Text = \"" << c.pszText << "\"";
}

class PropertyRead : public PropertyControl, public testing::WithParamInterface<ReadCase> {};

TEST_P(PropertyRead, ReadsTheValue) {
    const ReadCase& c = GetParam();
    SetProp("Text", std::string(c.pszText));
    for (const auto& [pszName, expected] : c.reads)
        EXPECT_EQ(Get(pszName), expected) << pszName;
}

INSTANTIATE_TEST_SUITE_P(
    PropertyReads, PropertyRead,
    testing::Values(ReadCase{"",
                             {{"Text", ""s},
                              {"DateSerial", DAYNUM_EMPTY},
                              {"TimeSerial", -1.0f},
                              {"DayOfWeek", -1},
                              {"DayOfMonth", -1},
                              {"Month", -1},
                              {"Year", -1},
                              {"Hour", -1},
                              {"Minute", -1},
                              {"Second", -1},
                              {"(About)", "Press '...' for information"s}}},
                    ReadCase{"1/1/2000",
                             {{"Year", 2000},
                              {"Month", 1},
                              {"DayOfMonth", 1},
                              {"DayOfWeek", 6},
                              {"DateSerial", 36526},
                              {"TimeSerial", 0.0f},
                              {"Text", "Sat 1/01/00 12:00:00 AM"s}}},
                    ReadCase{"1/1/2000 12:00", {{"TimeSerial", 0.5f}, {"Hour", 12}, {"Minute", 0}}},
                    ReadCase{"1/1/2000 06:00", {{"TimeSerial", 0.25f}, {"Hour", 6}}},
                    ReadCase{"12/31/2099 23:59:59",
                             {{"TimeSerial", 0.99998844f},
                              {"Hour", 23},
                              {"Minute", 59},
                              {"Second", 59},
                              {"DateSerial", 73050},
                              {"DayOfWeek", 4},
                              {"Year", 2099}}},
                    ReadCase{"1/1/1900", {{"DateSerial", 2}, {"DayOfWeek", 1}, {"Year", 1900}}},
                    ReadCase{"2/29/2000", {{"DateSerial", 36585}, {"DayOfWeek", 2}, {"Month", 2}}}),
    testsupport::RowName());

TEST_F(PropertyControl, ReadingDateSerialAfterNowFillsTheDayOfTheYear) {
    win::UseVirtualClock(true);
    ASSERT_TRUE(win::SetLocalDateTime({2000, 3, 1, 8, 30, 0}));
    SetProp("Text", "now"s);
    EXPECT_EQ(int{Data()->dtValue.nYearDay}, 0); // the clock does not give it
    EXPECT_EQ(Get("DateSerial"), vb::Value(36586));
    EXPECT_EQ(int{Data()->dtValue.nYearDay}, 60);
    EXPECT_EQ(Get("DayOfWeek"), vb::Value(3));
}

TEST_F(PropertyControl, TextReadFailsWithOutOfMemoryAndChangesNothing) {
    SetProp("Text", "3/14/2000 13:05:09"s);
    cChanges_ = 0;
    const std::vector<unsigned char> before = RecordBytes();
    vb::Value value = "untouched"s;
    vb::FailNextStringCreation();
    EXPECT_EQ(vb::GetProperty(hctl_, "Text", &value), ERR_OUTOFMEMORY);
    EXPECT_EQ(value, vb::Value("untouched"s));
    EXPECT_EQ(RecordBytes(), before);
    EXPECT_EQ(cChanges_, 0);
    EXPECT_EQ(Get("Text"), vb::Value("Tue 14/03/00 1:05:09 PM"s)); // only the one read failed
}

// The message names the text as the control read it: trimmed, and cut to 79 characters.
TEST_F(PropertyControl, UnreadableTextClearsTheValueRaisesChangeAndFailsWithItsMessage) {
    const std::pair<std::string, std::string> cases[] = {
        {"   31/31/2000 oops  ", "Invalid date/time text: 31/31/2000 oops"},
        {std::string(100, 'x'), "Invalid date/time text: " + std::string(79, 'x')},
    };
    for (const auto& [strText, strMessage] : cases) {
        SetProp("Text", "3/14/2000 13:05:09"s);
        cChanges_ = 0;
        bool fClearedInChange = false;
        onChange_ = [&] {
            fClearedInChange = Data()->fHasValue == 0 && Get("Text") == vb::Value(""s);
        };
        EXPECT_EQ(vb::SetProperty(hctl_, "Text", strText), 26500) << strText;
        onChange_ = nullptr;
        EXPECT_EQ(vb::ErrorMessage(26500), strMessage);
        EXPECT_EQ(cChanges_, 1);
        EXPECT_TRUE(fClearedInChange) << "Change sees the value cleared";
        EXPECT_EQ(Get("DateSerial"), vb::Value(DAYNUM_EMPTY));
    }
}

// ---- Format and its shortcut --------------------------------------------------------------

TEST_F(PropertyControl, FormatOptionRewritesFormatEachTimeAndFormatLeavesFormatOption) {
    SetProp("Text", "1/1/2000"s);
    cChanges_ = 0;
    SetProp("FormatOption", 1);
    EXPECT_EQ(Get("Format"), vb::Value("ddd ddddd"s));
    SetFormat("yyyy");
    EXPECT_EQ(Get("FormatOption"), vb::Value(1));
    EXPECT_EQ(DisplayText(), "2000");
    SetProp("FormatOption", 1); // the same option again writes its Format again
    EXPECT_EQ(Get("Format"), vb::Value("ddd ddddd"s));
    EXPECT_EQ(DisplayText(), "Sat 1/01/00");
    EXPECT_EQ(cChanges_, 3);
}

// Basic code in Change sets Format while FormatOption is being set: the inner set wins and
// no second Change is raised from inside the first.
TEST_F(PropertyControl, ChangeHandlerMaySetFormatWhileFormatOptionIsSet) {
    SetProp("Text", "1/1/2000"s);
    cChanges_ = 0;
    bool fDone = false;
    onChange_ = [&] {
        if (!std::exchange(fDone, true))
            SetFormat("yyyy");
    };
    SetProp("FormatOption", 2);
    onChange_ = nullptr;
    EXPECT_EQ(cChanges_, 1);
    EXPECT_EQ(Get("Format"), vb::Value("yyyy"s));
    EXPECT_EQ(Get("FormatOption"), vb::Value(2));
    EXPECT_EQ(DisplayText(), "2000");
    EXPECT_EQ(int{Data()->fInChange}, 0);
}

// ---- Layout ---------------------------------------------------------------------------

TEST_F(PropertyControl, ShowButtonsLaysTheWindowOutForTheNewValue) {
    RECT rcClient;
    GetClientRect(Window(), &rcClient);
    SetProp("ShowButtons", false);
    EXPECT_EQ(Data()->rcText, rcClient);
    EXPECT_TRUE(IsRectEmpty(&Data()->rcSpinUp));
    SetProp("ShowButtons", true);
    EXPECT_FALSE(IsRectEmpty(&Data()->rcSpinUp));
    EXPECT_LT(Data()->rcText.right, Data()->rcSpinUp.left);
}

} // namespace
