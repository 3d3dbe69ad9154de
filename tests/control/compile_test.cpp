// compile_test.cpp - the format compiler: format texts to field lists, the minute and
// 12-hour rules, the WIN.INI composites, and the 32-field and 32-character limits.
#include "dateedit.h"
#include "rowname.h"
#include "winhost.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

// A kind's name without its "FLD_".
const char* KindName(int nKind) {
    // The range test comes first, so a bad kind prints as "?" instead of being looked up.
    return nKind >= 0 && nKind <= FLD_LITERAL ? FieldKindOf(nKind).pszName + 4 : "?";
}

// The field list as text: kinds by name, literals in double quotes.
std::string Describe(const DATEEDITDATA& data) {
    // The quotes keep a literal of spaces, or an empty one, apart from the single space between
    // fields: "h m" gives HOUR " " MINUTE.
    std::string s;
    for (int i = 0; i < data.cFields; ++i) {
        const FIELDREC& field = data.aFields[i];
        if (!s.empty())
            s += ' ';
        if (field.nKind == FLD_LITERAL)
            s += '"' + std::string(field.szText) + '"';
        else
            s += KindName(field.nKind);
    }
    return s;
}

// Works out from the finished list what fNoSeconds should say, so the flag is checked against the
// fields and not against itself.
bool HasSecondsField(const DATEEDITDATA& data) {
    for (int i = 0; i < data.cFields; ++i) {
        if (data.aFields[i].nKind == FLD_SECOND || data.aFields[i].nKind == FLD_SECOND2)
            return true;
    }
    return false;
}

// Holds one control's data and compiles into it; the tests then read the field list from there.
class FormatCompiler : public testing::Test {
protected:
    void SetUp() override { win::Reset(); }

    // Compiles as a fresh compile does: fNoSeconds set, the list emptied.
    const DATEEDITDATA& Compile(const char* pszFormat, int nTimeResolution = 0) {
        // The returned reference is to this member, so the next Compile overwrites an earlier
        // result; copy it to keep it.
        data_ = {};
        data_.nTimeResolution = static_cast<int16_t>(nTimeResolution);
        // Compiling clears this flag on storing a seconds field, so it has to start at 1 for a
        // format without seconds to end at 1.
        data_.fNoSeconds = 1;
        CompileText(&data_, pszFormat);
        return data_;
    }

    DATEEDITDATA data_ = {};
};

// With resolution 0 the time composite includes seconds, with 1 it leaves them out. An empty aIntl
// leaves the defaults in force. strFields is in the notation of Describe.
struct FormatCase {
    std::vector<std::pair<std::string, std::string>> aIntl; // WIN.INI "intl" keys
    int nTimeResolution;
    std::string strFormat;
    std::string strFields;
};

// Adds the keys and a non-zero resolution because many rows share the format "ttttt" and differ in
// nothing else.
void PrintTo(const FormatCase& c, std::ostream* os) {
    *os << c.strFormat;
    for (const auto& [strKey, strValue] : c.aIntl)
        *os << ' ' << strKey << ' ' << strValue;
    if (c.nTimeResolution != 0)
        *os << " resolution " << c.nTimeResolution;
}

class FormatCases : public FormatCompiler, public testing::WithParamInterface<FormatCase> {};

TEST_P(FormatCases, CompileToFields) {
    const FormatCase& c = GetParam();
    // The keys have to be written before the compile, which reads them when it expands a
    // composite.
    for (const auto& [strKey, strValue] : c.aIntl)
        ASSERT_TRUE(WriteProfileString("intl", strKey.c_str(), strValue.c_str()));
    const DATEEDITDATA& data = Compile(c.strFormat.c_str(), c.nTimeResolution);
    EXPECT_EQ(Describe(data), c.strFields) << "format \"" << c.strFormat << "\"";
    // Holds for composites too: "ttttt" at resolution 1 drops its seconds and leaves the flag at
    // 1, while an added "ss" clears it.
    EXPECT_EQ(int{data.fNoSeconds}, HasSecondsField(data) ? 0 : 1);
}

// What "ttttt" expands to at resolution 0 with no "intl" keys written.
const std::string kDefaultTime = R"(HOUR12 ":" MINUTE2 ":" SECOND2 " " AMPM)";

// The longest token wins and the rest is scanned again: "yyyyy" is "yyyy" and "y", and seven d's
// are the long date and a day. An m or mm is the minute when the field before it, literals aside,
// is an hour, so "h:m" has a minute but "h/d m" a month. A designator turns the nearest hour
// before it into a 12-hour field: "hh h pm" changes just the second hour, and "AMPM h" changes
// none. Four t's, a lone "a" and bytes above 127 are literal text.
INSTANTIATE_TEST_SUITE_P(
    Tokens, FormatCases,
    testing::Values(
        FormatCase{{}, 0, "", ""}, FormatCase{{}, 0, "hh:mm", R"(HOUR2 ":" MINUTE2)"},
        FormatCase{{}, 0, "h:m", R"(HOUR ":" MINUTE)"},
        FormatCase{{}, 0, "mm:ss", R"(MONTH2 ":" SECOND2)"},
        FormatCase{{}, 0, "h/d m", R"(HOUR "/" DAY " " MONTH)"},
        FormatCase{{}, 0, "h mmm", R"(HOUR " " MONTH_ABBR)"},
        FormatCase{{}, 0, "dd.mm.yyyy", R"(DAY2 "." MONTH2 "." YEAR4)"},
        FormatCase{{}, 0, "DD.MM.YY HH:MM", R"(DAY2 "." MONTH2 "." YEAR2 " " HOUR2 ":" MINUTE2)"},
        FormatCase{{}, 0, "h:nn AM/PM", R"(HOUR12 ":" MINUTE2 " " AMPM)"},
        FormatCase{{}, 0, "AMPM h", R"(AMPM " " HOUR)"},
        FormatCase{{}, 0, "hh h pm", R"(HOUR2 " " HOUR12 " " AMPM)"},
        FormatCase{{}, 0, "AM PM", R"(AMPM " " AMPM)"},
        FormatCase{{}, 0, "am/pm Pm", R"(AMPM " " AMPM)"}, FormatCase{{}, 0, "y", "YEAR2"},
        FormatCase{{}, 0, "yyy", "YEAR2 YEAR2"}, FormatCase{{}, 0, "yyyyy", "YEAR4 YEAR2"},
        FormatCase{{}, 0, "hhh", "HOUR2 HOUR"}, FormatCase{{}, 0, "mmmmm", "MONTH_NAME MONTH"},
        FormatCase{{}, 0, "ddddddd", R"(DAY "/" MONTH2 "/" YEAR2 DAY)"},
        FormatCase{{}, 0, "tttt", R"("tttt")"}, FormatCase{{}, 0, "TTTTT", kDefaultTime},
        FormatCase{{}, 0, "tttttt", kDefaultTime + R"( "t")"}, FormatCase{{}, 0, "at", R"("at")"},
        FormatCase{{}, 0, "Sam", "SECOND AMPM"},
        FormatCase{{}, 0, "d\xE9m\xC4", "DAY \"\xE9\" MONTH \"\xC4\""},
        FormatCase{{}, 0, "ddd, d mmm yyyy", R"(WDAY_ABBR ", " DAY " " MONTH_ABBR " " YEAR4)"},
        FormatCase{{},
                   0,
                   "ddd ddddd ttttt",
                   R"(WDAY_ABBR " " DAY "/" MONTH2 "/" YEAR2 " " )" + kDefaultTime}),
    testsupport::RowName());

// These rows cover what WIN.INI can put into a composite. iTime 1 or 2 gives a 24-hour time
// without AMPM, and iTlzero 1 a two-digit hour. An empty sTime still yields literal fields, and
// ten colons are cut to seven. Quotes in a date format do not protect their text: in ' de ' the d
// becomes a day. An ignored nested composite still ends the literal before it, so "dd.ddddd.yy"
// has two separate dots.
INSTANTIATE_TEST_SUITE_P(
    Composites, FormatCases,
    testing::Values(
        FormatCase{{}, 1, "ttttt", R"(HOUR12 ":" MINUTE2 " " AMPM)"},
        FormatCase{{}, 1, "ttttt ss", R"(HOUR12 ":" MINUTE2 " " AMPM " " SECOND2)"},
        FormatCase{{{"iTime", "1"}, {"iTlzero", "1"}}, 1, "ttttt", R"(HOUR2 ":" MINUTE2)"},
        FormatCase{{{"iTime", "2"}}, 0, "ttttt", R"(HOUR ":" MINUTE2 ":" SECOND2)"},
        FormatCase{{{"sTime", "."}}, 0, "ttttt", R"(HOUR12 "." MINUTE2 "." SECOND2 " " AMPM)"},
        FormatCase{{{"sTime", ""}}, 0, "ttttt", R"(HOUR12 "" MINUTE2 "" SECOND2 " " AMPM)"},
        FormatCase{{{"sTime", "::::::::::"}}, 1, "ttttt", R"(HOUR12 ":::::::" MINUTE2 " " AMPM)"},
        FormatCase{{{"sShortDate", "yyyy-MM-dd"}}, 0, "ddddd", R"(YEAR4 "-" MONTH2 "-" DAY2)"},
        // Cut to 31 characters.
        FormatCase{{{"sShortDate", "d" + std::string(39, '-')}},
                   0,
                   "ddddd",
                   "DAY \"" + std::string(30, '-') + "\""},
        FormatCase{{{"sLongDate", "dddd, MMMM dd, yyyy"}},
                   0,
                   "dddddd",
                   R"(WDAY_NAME ", " MONTH_NAME " " DAY2 ", " YEAR4)"},
        FormatCase{
            {{"sLongDate", "dddd' de 'MMMM"}}, 0, "dddddd", R"(WDAY_NAME " " DAY "e " MONTH_NAME)"},
        FormatCase{{{"sShortDate", "h AM"}}, 0, "ddddd", R"(HOUR12 " " AMPM)"},
        // Date composites inside the WIN.INI date formats add nothing; the time one expands.
        FormatCase{{{"sShortDate", "dd.ddddd.yy"}}, 0, "ddddd", R"(DAY2 "." "." YEAR2)"},
        FormatCase{{{"sShortDate", "dddddd"}, {"sLongDate", "ddddd"}}, 0, "ddddd dddddd", R"(" ")"},
        FormatCase{
            {{"sLongDate", "d ttttt"}}, 1, "dddddd", R"(DAY " " HOUR12 ":" MINUTE2 " " AMPM)"}),
    testsupport::RowName());

TEST_F(FormatCompiler, ListEndsAtThirtyTwoFieldsAndIgnoresWhatFollows) {
    // 32 fields, then a designator that would make the hour a 12-hour field and a seconds
    // field that would clear fNoSeconds.
    std::string strFormat = "h";
    // The hour and fifteen pairs make 31 fields, and the slash added after the loop is the 32nd,
    // so AM and ss find the list full.
    for (int i = 0; i < 15; ++i)
        strFormat += "/d";
    strFormat += "/AMss";
    const DATEEDITDATA& data = Compile(strFormat.c_str());
    // Fatal, because the checks below index the last slot.
    ASSERT_EQ(int{data.cFields}, MAX_FIELDS);
    EXPECT_EQ(int{data.aFields[0].nKind}, FLD_HOUR);
    EXPECT_EQ(int{data.aFields[MAX_FIELDS - 1].nKind}, FLD_LITERAL);
    EXPECT_EQ(int{data.fNoSeconds}, 1);

    // Appending to a full list changes nothing.
    DATEEDITDATA full = data;
    // Works on a copy, as data refers to the fixture's own record. The three calls enter below the
    // scanner, so the limit has to hold in the append functions themselves.
    AppendField(&full, FLD_DAY);
    AppendLiteral(&full, "x", -1);
    ExpandTimeFormat(&full);
    EXPECT_EQ(int{full.cFields}, MAX_FIELDS);
    EXPECT_EQ(Describe(full), Describe(data));
}

TEST_F(FormatCompiler, LiteralKeepsItsFirstThirtyTwoCharacters) {
    // Forty commas exceed the limit by eight. The excess is dropped rather than started as a
    // second literal, and scanning resumes at the d after it.
    const std::string strCommas(40, ',');
    EXPECT_EQ(Describe(Compile(("d" + strCommas + "d").c_str())),
              "DAY \"" + std::string(32, ',') + "\" DAY");

    DATEEDITDATA data = {};
    // A length of -1 takes the text up to its terminating zero.
    AppendLiteral(&data, strCommas.c_str(), -1);
    AppendLiteral(&data, "abc", 10); // a length beyond the text stops at its end
    AppendLiteral(&data, "abcdef", 2);
    EXPECT_EQ(Describe(data), "\"" + std::string(32, ',') + R"(" "abc" "ab")");
}

TEST_F(FormatCompiler, KindsOutsideTheNumberingAppendNothing) {
    DATEEDITDATA data = {};
    // The cast gives the braced list a single element type, int, which the loop needs to deduce
    // it.
    for (int nKind : {static_cast<int>(FLD_END), -1, FLD_LITERAL + 1, 1000})
        AppendField(&data, nKind);
    EXPECT_EQ(int{data.cFields}, 0);
}

TEST_F(FormatCompiler, ScannerReportsTheEndOfTheText) {
    // Starts as a real kind, so finding FLD_END below proves that the scanner wrote it.
    int16_t nKind = FLD_DAY;
    const char* pRest = nullptr;
    EXPECT_EQ(ScanFormatToken("", &nKind, &pRest), 0);
    EXPECT_EQ(nKind, FLD_END);
    // A null text counts as an empty one.
    EXPECT_EQ(ScanFormatToken(nullptr, &nKind, &pRest), 0);

    // Kept in a variable so that pRest can be compared with it. Two of the three y's are taken,
    // and pRest points at the third for the next call.
    const char* pszYears = "yyy";
    ASSERT_EQ(ScanFormatToken(pszYears, &nKind, &pRest), 1);
    EXPECT_EQ(nKind, FLD_YEAR2);
    EXPECT_EQ(pRest, pszYears + 2);
}

TEST(FieldKindToken, NamesTheTokenOfEveryStoredKind) {
    const std::pair<int, const char*> aCases[] = {
        {FLD_DAY, "d"},          {FLD_WDAY_NAME, "dddd"},
        {FLD_MONTH_ABBR, "mmm"}, {FLD_YEAR2, "yy"},
        {FLD_YEAR4, "yyyy"},     {FLD_HOUR12, "h"},
        {FLD_HOUR12_2, "hh"},    {FLD_MINUTE2, "nn"},
        {FLD_SECOND, "s"},       {FLD_AMPM, "am"},
        {FLD_LITERAL, "??"},     {FLD_TIME, "??"},
        {FLD_YEAR_UNUSED, "??"}, {-1, "??"},
        {FLD_LITERAL + 1, "??"},
    };
    for (const auto& [nKind, pszToken] : aCases)
        EXPECT_STREQ(FieldKindToken(nKind), pszToken) << nKind;
}

} // namespace
