// language_test.cpp - the language blocks of the string table, choosing a block from a
// language text or the Windows setting, and the name caches.
#include "dateedit.h"
#include "rowname.h"
#include "winhost.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Gives each test a freshly reset host and the control's resources, loaded as the module behind
// g_hInstance, from which the tests also read strings directly.
class Languages : public testing::Test {
protected:
    void SetUp() override {
        // A "sLanguage" written by one case must not reach the next: a leftover "deu" would turn
        // the rows that expect 120 without a setting into 280.
        win::Reset();
        g_hInstance = win::LoadModule(&VeskotResources);
        ASSERT_NE(g_hInstance, 0);
    }
};

struct LanguageCase {
    const char* pszSetting; // "sLanguage" of WIN.INI, null: absent
    const char* pszLanguage;
    int idExpected;
};

// googletest finds this by argument lookup when it prints a parameter. Null texts are replaced
// because streaming a null char pointer is undefined.
void PrintTo(const LanguageCase& c, std::ostream* os) {
    *os << "language " << (c.pszLanguage ? c.pszLanguage : "null") << " setting "
        << (c.pszSetting ? c.pszSetting : "none");
}

class FindLanguageCases : public Languages, public testing::WithParamInterface<LanguageCase> {};

TEST_P(FindLanguageCases, ChoosesTheBlock) {
    const LanguageCase& c = GetParam();
    // A null setting leaves the key unwritten, which is a different case from the row that writes
    // an empty one.
    if (c.pszSetting != nullptr) {
        ASSERT_TRUE(WriteProfileString("intl", "sLanguage", c.pszSetting));
    }
    EXPECT_EQ(FindLanguage(c.pszLanguage), c.idExpected)
        << "setting " << (c.pszSetting ? c.pszSetting : "(none)") << ", language "
        << (c.pszLanguage ? c.pszLanguage : "(null)");
}

// Block ids lie 40 apart, and several texts may lead to one block, as "esp" and "esn" both do to
// 480. A language that is named wins over the setting: "ita" under "deu" gives 360, not 280.
INSTANTIATE_TEST_SUITE_P(
    Languages, FindLanguageCases,
    testing::Values(LanguageCase{nullptr, "Danish", 40}, LanguageCase{nullptr, "DAN", 40},
                    LanguageCase{nullptr, "dan", 40}, LanguageCase{nullptr, "nld", 80},
                    LanguageCase{nullptr, "ENGLISH", 120}, LanguageCase{nullptr, "Eng", 120},
                    LanguageCase{nullptr, "French", 200},
                    LanguageCase{nullptr, "French Canadian", 240},
                    LanguageCase{nullptr, "FRC", 240}, LanguageCase{nullptr, "deu", 280},
                    LanguageCase{nullptr, "esp", 480}, LanguageCase{nullptr, "esn", 480},
                    LanguageCase{nullptr, "swe", 520}, LanguageCase{nullptr, "sve", 520},
                    // Whole pieces only, blanks included; nothing matched: English.
                    LanguageCase{nullptr, "fr", 120}, LanguageCase{nullptr, "French ", 120},
                    LanguageCase{nullptr, "Danish,dan", 120},
                    LanguageCase{nullptr, "Swedish,", 120},
                    // No text, an empty one or "default": the Windows setting.
                    LanguageCase{nullptr, nullptr, 120}, LanguageCase{nullptr, "", 120},
                    LanguageCase{nullptr, "DEFAULT", 120}, LanguageCase{"deu", nullptr, 280},
                    LanguageCase{"deu", "", 280}, LanguageCase{"deu", "Default", 280},
                    LanguageCase{"deu", "ita", 360}, LanguageCase{"default", "default", 120},
                    LanguageCase{"", "default", 120}),
    testsupport::RowName());

// The names are compared as code page 1252 bytes, where "ø" is one byte but two in a UTF-8
// literal. The result is a std::string, so EXPECT_EQ compares contents and not pointers.
std::string Cp1252(const char* pszUtf8) {
    return win::Utf8ToCp1252(pszUtf8);
}

// Walks the 13 blocks from 40 to 520. In each, offset 0 and offsets 1 to 38 must hold text, and
// offset 39 must stay empty.
TEST_F(Languages, EveryBlockHoldsItsNamesWithinTheirLengths) {
    char szText[256];
    for (int idBase = 40; idBase <= 520; idBase += 40) {
        SCOPED_TRACE(idBase);
        ASSERT_GT(LoadString(g_hInstance, idBase, szText, sizeof szText), 0);
        for (int i = 1; i <= 38; ++i) {
            // LoadString returns the length without the terminator, and 0 for an absent string, so
            // a gap in a block fails the first check below.
            int cch = LoadString(g_hInstance, idBase + i, szText, sizeof szText);
            // Offsets 1 to 7 and 15 to 26 are the 7 day and 12 month names in full, up to 14
            // characters; the other 19 are abbreviations, up to 6.
            bool fLong = (i >= 1 && i <= 7) || (i >= 15 && i <= 26);
            EXPECT_GT(cch, 0) << "id " << idBase + i;
            EXPECT_LE(cch, fLong ? 14 : 6) << "id " << idBase + i << " " << szText;
        }
        EXPECT_EQ(LoadString(g_hInstance, idBase + 39, szText, sizeof szText), 0);
    }
    // 560 is where a block after 520 would start.
    EXPECT_EQ(LoadString(g_hInstance, 560, szText, sizeof szText), 0);
}

// Indexes count from 0, with Sunday and January first, so day 6 is Saturday and month 11 is
// December.
TEST_F(Languages, NamesComeFromTheBlockAskedFor) {
    const int idGerman = FindLanguage("deu");
    EXPECT_STREQ(GetDayName(idGerman, 0), "Sonntag");
    EXPECT_STREQ(GetMonthName(idGerman, 0), "Januar");
    EXPECT_EQ(GetDayName(40, 6), Cp1252("Lørdag"));
    EXPECT_EQ(GetDayAbbr(320, 2), Cp1252("Þri"));
    EXPECT_EQ(GetMonthAbbr(200, 11), Cp1252("déc"));
    EXPECT_STREQ(GetMonthName(520, 7), "augusti");

    // The caches are shared: asking another block in turn reloads them each time.
    for (int i = 0; i < 2; ++i) {
        // Each pair keeps the index and changes only the block, so a cache that ignored the block
        // would return the previous language's name. The second pass also catches one that reloads
        // only once.
        EXPECT_STREQ(GetDayAbbr(120, 1), "Mon");
        EXPECT_STREQ(GetDayAbbr(80, 1), "ma");
        EXPECT_STREQ(GetMonthName(120, 4), "May");
        EXPECT_STREQ(GetMonthName(360, 4), "maggio");
    }
}

TEST_F(Languages, MendedNamesReadAsTheLanguageWritesThem) {
    EXPECT_STREQ(GetMonthName(480, 8), "Septiembre");
    EXPECT_STREQ(GetMonthAbbr(480, 0), "Ene");
    EXPECT_STREQ(GetMonthAbbr(280, 11), "Dez.");
    const char* const apszItalian[] = {"domenica", "lunedì",  "martedì", "mercoledì",
                                       "giovedì",  "venerdì", "sabato"};
    for (int i = 0; i < 7; ++i)
        EXPECT_EQ(GetDayName(360, i), Cp1252(apszItalian[i])) << i;
}

// A negative index is taken as an unsigned 16-bit number: 65535 leaves 1 when divided by 7,
// Monday, and 3 when divided by 12, April.
TEST_F(Languages, IndexWrapsAndABaseWithoutNamesReadsEmpty) {
    EXPECT_STREQ(GetDayName(120, 7), "Sunday");
    EXPECT_STREQ(GetMonthAbbr(120, 12), "Jan");
    EXPECT_STREQ(GetDayName(120, -1), "Monday");  // 65535 modulo 7
    EXPECT_STREQ(GetMonthName(120, -1), "April"); // 65535 modulo 12
    // A base outside the blocks gives an empty string, not a null pointer.
    EXPECT_STREQ(GetDayName(0, 0), "");
    EXPECT_STREQ(GetMonthAbbr(0, 3), "");
    EXPECT_STREQ(GetDayName(600, 0), ""); // no such block in the resources
}

TEST_F(Languages, DesignatorsDefaultToAmAndPm) {
    // This binary never sets "s1159" or "s2359", so whichever test reads them first sees
    // the defaults.
    EXPECT_STREQ(GetAmPmString(FALSE), "AM");
    EXPECT_STREQ(GetAmPmString(TRUE), "PM");
    // Any nonzero flag must select the afternoon text, not just TRUE.
    EXPECT_STREQ(GetAmPmString(2), "PM");
}

} // namespace
