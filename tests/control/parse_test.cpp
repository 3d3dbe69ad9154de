// The Text parser: free text read in each date order, with the clock fixed so that "today"
// and "this year" are known, as a table of text, order and the date and time it yields.
#include "dateedit.h"
#include "parsetext.h"
#include "winhost.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

struct ParseCase {
    const char* text;
    int order; // iDate: 0 month-day-year, 1 day-month-year, 2 year-month-day
    bool ok;
    int year, month, day, hour, minute, second; // month 1-12
    int language = 120; // English; 160 Finnish, 200 French, 280 German, 320 Icelandic
};

// The clock reads Tuesday 22 December 2026 12:34:56 throughout.
constexpr int kYear = 2026, kMonth = 12, kDay = 22;
constexpr ParseCase FAILS(const char* text, int order = 1) {
    return {text, order, false, 0, 0, 0, 0, 0, 0};
}

const ParseCase kCases[] = {
    {"25/12/1995", 1, true, 1995, 12, 25, 0, 0, 0},
    {"12/25/1995", 1, true, 1995, 12, 25, 0, 0, 0},
    {"01/02/1995", 0, true, 1995, 1, 2, 0, 0, 0},
    {"01/02/1995", 1, true, 1995, 2, 1, 0, 0, 0},
    {"01/02/1995", 2, true, 1995, 2, 1, 0, 0, 0},
    {"95-12-25", 0, true, 1995, 12, 25, 0, 0, 0},
    {"25/12", 1, true, kYear, 12, 25, 0, 0, 0},
    {"25/12 1995", 1, true, kYear, 12, 25, 0, 0, 0},
    {"25 12 1995", 1, true, 1995, 12, 25, 0, 0, 0},
    FAILS("25 12"),
    FAILS("25 dec"),
    {"25/dec", 1, true, kYear, 12, 25, 0, 0, 0},
    {"25th December 1995", 1, true, 1995, 12, 25, 0, 0, 0},
    {"25-dec-1995", 1, true, 1995, 12, 25, 0, 0, 0},
    {"25dec1995", 1, true, 1995, 12, 25, 0, 0, 0},
    {"Dec 25 1995", 1, true, 1995, 12, 25, 0, 0, 0},
    {"Monday, Dec 25 1995", 1, true, 1995, 12, 25, 0, 0, 0},
    FAILS("Dec 25, 1995"),
    FAILS("25th of December 1995"),
    {"Friday 25/12/1995", 1, true, 1995, 12, 25, 0, 0, 0},
    FAILS("Sunday"),
    {"Wed Jan 02 02:03:55 1980", 1, true, 1980, 1, 2, 2, 3, 55},
    {"10:30", 1, true, kYear, kMonth, kDay, 10, 30, 0},
    {"10:30 pm", 1, true, kYear, kMonth, kDay, 22, 30, 0},
    {"10:30pm", 1, true, kYear, kMonth, kDay, 22, 30, 0},
    {"10 pm", 1, true, kYear, kMonth, kDay, 22, 0, 0},
    {"10p", 1, true, kYear, kMonth, kDay, 22, 0, 0},
    {"12:15 am", 1, true, kYear, kMonth, kDay, 0, 15, 0},
    {"12:15 pm", 1, true, kYear, kMonth, kDay, 12, 15, 0},
    {"10:30 p.m.", 1, true, kYear, kMonth, kDay, 10, 30, 0},
    FAILS("10", 0),
    FAILS("10", 1),
    FAILS("10", 2),
    {"10.30", 0, true, kYear, 10, 30, 0, 0, 0},
    FAILS("24:00"),
    {"23:59:61", 1, true, kYear, kMonth, kDay + 1, 0, 0, 1},
    {"10:30 25/12/1995", 1, true, 1995, 12, 25, 10, 30, 0},
    {"25/12/1995 10:30", 1, true, 1995, 12, 25, 10, 30, 0},
    {"31/2/1995", 1, true, 1995, 3, 3, 0, 0, 0},
    {"1/1/49", 1, true, 2049, 1, 1, 0, 0, 0},
    {"1/1/50", 1, true, 1950, 1, 1, 0, 0, 0},
    {"1/1/1899", 1, true, 1900, 1, 1, 0, 0, 0},
    {"31/12/2100", 1, true, 2099, 12, 31, 0, 0, 0},
    {"25/12/1995 anything", 1, true, 1995, 12, 25, 0, 0, 0},
    {"1995/12", 2, true, 1995, 12, 1, 0, 0, 0}, // a year and month: its first day
    {"  \t25/12/1995\t", 1, true, 1995, 12, 25, 0, 0, 0},
    FAILS("", 1),
    FAILS("garbage", 1),
    FAILS("25/12/1995", 3), // an unknown date order reads no dates at all
    // Names with letters beyond ASCII, compared as lstrcmpi folds code page 1252.
    {"15 M\xE4rz 1995", 1, true, 1995, 3, 15, 0, 0, 0, 280},
    {"15 M\xC4"
     "RZ 1995",
     1, true, 1995, 3, 15, 0, 0, 0, 280},
    {"1 f\xE9"
     "vrier 1995",
     1, true, 1995, 2, 1, 0, 0, 0, 200},
    {"1 jan\xFA"
     "ar 1995",
     1, true, 1995, 1, 1, 0, 0, 0, 320}, // not "jan" and a stray "úar"
    {"\xDEri\xF0"
     "judagur 3.1.1995",
     1, true, 1995, 1, 3, 0, 0, 0, 320},
    // Long dates as the control shows them: a day number with a '.' (German) or followed by
    // a ',' after a leading day name (United States).
    {"Sonntag, 24. Dezember 1995", 1, true, 1995, 12, 24, 0, 0, 0, 280},
    {"24. Dezember", 1, true, kYear, 12, 24, 0, 0, 0, 280},
    {"24. Dezember 18:30", 1, true, kYear, 12, 24, 18, 30, 0, 280},
    {"Wednesday, February 01, 1995 10:11:12 AM", 0, true, 1995, 2, 1, 10, 11, 12},
    {"Monday, Dec 25, 1995", 1, true, 1995, 12, 25, 0, 0, 0},
    // The longest name wins: Finnish November, though "mar" begins it.
    {"30. Marraskuuta 2087", 1, true, 2087, 11, 30, 0, 0, 0, 160},
};

class ParseTest : public testing::Test {
protected:
    void SetUp() override {
        win::Reset();
        win::UseVirtualClock(true);
        ASSERT_TRUE(win::SetLocalDateTime({2026, 12, 22, 12, 34, 56}));
        g_hInstance = win::LoadModule(&VeskotResources);
    }
    void TearDown() override { win::Reset(); }
};

TEST_F(ParseTest, FreeTextInEachDateOrder) {
    for (const ParseCase& c : kCases) {
        SCOPED_TRACE(std::string("'") + c.text + "' order " + std::to_string(c.order) +
                     " language " + std::to_string(c.language));
        DATETIMEREC dt = {7, 7, 7, 7, 7, 7, 7, 7, 7};
        BOOL ok = ParseDateTimeText(c.text, c.order, c.language, &dt);
        ASSERT_EQ(ok != 0, c.ok);
        if (!c.ok) {
            EXPECT_EQ(dt.nYear, 7) << "a failed parse leaves the result alone";
            continue;
        }
        EXPECT_EQ(dt.nYear + 1900, c.year);
        EXPECT_EQ(dt.nMonth + 1, c.month);
        EXPECT_EQ(dt.nDay, c.day);
        EXPECT_EQ(dt.nHour, c.hour);
        EXPECT_EQ(dt.nMinute, c.minute);
        EXPECT_EQ(dt.nSecond, c.second);
        DATETIMEREC again = dt;
        NormaliseDateTime(&again);
        EXPECT_EQ(again.nWeekday, dt.nWeekday) << "the result is normalised";
    }
}

TEST_F(ParseTest, NamesOfTheLanguageAndDayNamesThatLookLikeMonths) {
    DATETIMEREC dt = {};
    ASSERT_TRUE(ParseDateTimeText("25 Dezember 1995", 1, 280, &dt)); // German
    EXPECT_EQ(dt.nMonth, 11);
    // Dutch: the short day name "ma" begins "maart", so a leading "maart" is a day name.
    ASSERT_FALSE(ParseDateTimeText("maart 5 1995", 0, 80, &dt));
    ASSERT_TRUE(ParseDateTimeText("5 maart 1995", 1, 80, &dt));
    EXPECT_EQ(dt.nMonth, 2);
}

TEST_F(ParseTest, NumbersKeepTheLow16BitsOfTheir32BitValue) {
    DATETIMEREC dt = {};
    // 65561 is 25 in 16 bits; more digits than 32 bits hold give -1, which no day takes.
    ASSERT_TRUE(ParseDateTimeText("65561/12/1995", 1, 120, &dt));
    EXPECT_EQ(dt.nDay, 25);
    EXPECT_FALSE(ParseDateTimeText("99999999999/12/1995", 1, 120, &dt));
}

TEST_F(ParseTest, OnlyTheFirst78CharactersAreRead) {
    std::string text = "25/12/1995" + std::string(68, ' ') + "10:30";
    DATETIMEREC dt = {};
    ASSERT_TRUE(ParseDateTimeText(text.c_str(), 1, 120, &dt));
    EXPECT_EQ(dt.nHour, 0) << "the time lies beyond the working copy";
    std::string longer(500, '9');
    EXPECT_FALSE(ParseDateTimeText(longer.c_str(), 1, 120, &dt));
}

// The parse with its shortcut against the parse that tries every form, over generated texts:
// the table's texts and their mutations, every day and month name of every language with
// its prefixes and variants, and random words, alone and before or after a date.
TEST_F(ParseTest, TheShortcutChangesNoResult) {
    std::vector<std::string> texts;
    for (const ParseCase& c : kCases) {
        const std::string text = c.text;
        texts.push_back(text);
        for (size_t i = 0; i <= text.size(); ++i) {
            for (char ch : std::string(" /:-.,+0159amptdjsx")) {
                texts.push_back(text.substr(0, i) + ch + text.substr(i)); // inserted
                if (i < text.size())
                    texts.push_back(text.substr(0, i) + ch + text.substr(i + 1)); // replaced
            }
            if (i < text.size())
                texts.push_back(text.substr(0, i) + text.substr(i + 1)); // deleted
        }
    }
    std::vector<std::string> words = {"sun", "tue", "jan", "may", "dec", "the", "a", "p", "am"};
    for (int idBase = 40; idBase <= 520; idBase += 40) {
        for (int i = 0; i < 12; ++i) {
            for (LPCSTR pszName : {GetDayName(idBase, i % 7), GetDayAbbr(idBase, i % 7),
                                   GetMonthName(idBase, i), GetMonthAbbr(idBase, i)})
                words.push_back(pszName);
        }
    }
    uint32_t uSeed = 12345;
    for (int i = 0; i < 400; ++i) {
        std::string word;
        for (int n = 1 + static_cast<int>(uSeed % 6); n > 0; --n) {
            uSeed = uSeed * 1103515245u + 12345u;
            word += static_cast<char>('a' + (uSeed >> 16) % 26);
        }
        words.push_back(word);
    }
    for (const std::string& word : words) {
        std::string upper = word;
        for (char& ch : upper)
            ch = static_cast<char>(ch >= 'a' && ch <= 'z' ? ch - 32 : ch);
        std::vector<std::string> variants = {word, upper, word + "x", "x" + word, word + "."};
        for (size_t n = 1; n < word.size(); ++n)
            variants.push_back(word.substr(0, n));
        for (const std::string& v : variants) {
            for (const char* pszTemplate : {"%s", "%s 25 1995", "%s, 12/25/1995", "25 %s 1995",
                                            "%s 10:30 pm", "  %s 1995-12-25"}) {
                std::string text = pszTemplate;
                text.replace(text.find("%s"), 2, v);
                texts.push_back(text);
            }
        }
    }
    ASSERT_GT(texts.size(), 50000u);
    for (const std::string& text : texts) {
        for (int idLanguage : {120, 280, 80, 320}) {
            for (int iDate = 0; iDate <= 2; ++iDate) {
                DATETIMEREC dtFast = {7, 7, 7, 7, 7, 7, 7, 7, 7}, dtFull = dtFast;
                BOOL fFast = ParseDateTimeTextWith(text.c_str(), iDate, idLanguage, &dtFast, TRUE);
                BOOL fFull = ParseDateTimeTextWith(text.c_str(), iDate, idLanguage, &dtFull, FALSE);
                ASSERT_EQ(fFast, fFull)
                    << "'" << text << "' order " << iDate << " language " << idLanguage;
                ASSERT_EQ(std::memcmp(&dtFast, &dtFull, sizeof dtFast), 0) << "'" << text << "'";
            }
        }
    }
}

// Three numbers with date separators, read at once when the shortcut is on: every order of
// in-range and out-of-range days, months and years, with the same or another separator and
// with something after, gives what the forms give.
TEST_F(ParseTest, NumericDatesReadAsTheFormsReadThem) {
    const std::string longNumber = std::string(35, '0') + "12"; // two reach past 78 characters
    const char* const numbers[] = {
        "0",  "1",   "7",  "12",   "13",    "29",          "31",
        "32", "49",  "50", "99",   "100",   "1995",        "65548",
        "00", "012", "-3", "2000", "99999", "99999999999", longNumber.c_str()};
    const char* const tails[] = {"", " ", "\t ", " 9:05 pm", "x", "/1"};
    int numeric = 0;
    for (const char* a : numbers) {
        for (const char* b : numbers) {
            for (const char* c : numbers) {
                for (const char* separators : {"//", "--", "..", "/-", ".."}) {
                    for (const char* tail : tails) {
                        const std::string text =
                            std::string(a) + separators[0] + b + separators[1] + c + tail;
                        for (int iDate = -1; iDate <= 3; ++iDate) {
                            DATETIMEREC dtFast = {7, 7, 7, 7, 7, 7, 7, 7, 7}, dtFull = dtFast;
                            BOOL fFast =
                                ParseDateTimeTextWith(text.c_str(), iDate, 120, &dtFast, TRUE);
                            BOOL fFull =
                                ParseDateTimeTextWith(text.c_str(), iDate, 120, &dtFull, FALSE);
                            ASSERT_EQ(fFast, fFull) << "'" << text << "' order " << iDate;
                            ASSERT_EQ(std::memcmp(&dtFast, &dtFull, sizeof dtFast), 0)
                                << "'" << text << "' order " << iDate;
                            numeric += fFull ? 1 : 0;
                        }
                    }
                }
            }
        }
    }
    EXPECT_GT(numeric, 10000) << "the texts read as dates";
}

// Times of digits, alone and after a numeric date, and lone numbers of any length, read at
// once when the shortcut is on: hours, minutes and seconds in and out of range (16-bit wraps
// included), each designator in either case, written apart or not, and what may follow.
TEST_F(ParseTest, TimesAndLoneNumbersReadAsTheFormsReadThem) {
    const char* const numbers[] = {"0",  "00", "9",  "12",    "23",    "24",         "59",
                                   "60", "61", "62", "65545", "40000", "99999999999"};
    const char* const designators[] = {"",   " ",     "am",   " AM",   "a",  " p",
                                       "Pm", "\tpm ", " pmx", " p.m.", " m", " a 1"};
    const char* const dates[] = {"", "12/25/1995 ", "25.12.1995\t", "1995-12-25  ", "13/13/13 "};
    std::vector<std::string> texts;
    for (const char* h : numbers) {
        for (const char* d : designators) {
            texts.push_back(std::string(h) + d);
            for (const char* m : numbers) {
                texts.push_back(std::string(h) + ":" + m + d);
                for (const char* sec : {"0", "61", "62", "65597"})
                    texts.push_back(std::string(h) + ":" + m + ":" + sec + d);
            }
        }
    }
    for (size_t n : {77, 78, 79, 200}) {
        texts.push_back(std::string(n, '7'));
        texts.push_back(std::string(n, '0') + " pm");
        texts.push_back(std::string(n - 6, '0') + "9:05pm");
        texts.push_back("9:05" + std::string(n - 6, ' ') + "pm");
    }
    int read = 0;
    for (const char* date : dates) {
        for (const std::string& time : texts) {
            const std::string text = date + time;
            for (int iDate = -1; iDate <= 3; ++iDate) {
                DATETIMEREC dtFast = {7, 7, 7, 7, 7, 7, 7, 7, 7}, dtFull = dtFast;
                BOOL fFast = ParseDateTimeTextWith(text.c_str(), iDate, 120, &dtFast, TRUE);
                BOOL fFull = ParseDateTimeTextWith(text.c_str(), iDate, 120, &dtFull, FALSE);
                ASSERT_EQ(fFast, fFull) << "'" << text << "' order " << iDate;
                ASSERT_EQ(std::memcmp(&dtFast, &dtFull, sizeof dtFast), 0)
                    << "'" << text << "' order " << iDate;
                read += fFull ? 1 : 0;
            }
        }
    }
    EXPECT_GT(read, 5000) << "the texts read as times";
}

TEST(TrimBlanks, RemovesLeadingAndTrailingBlanksOnly) {
    struct {
        const char* in;
        const char* out;
    } cases[] = {{"  now  ", "now"}, {"\tnow ", "\tnow"}, {"   ", ""}, {"", ""}, {"a b", "a b"}};
    for (const auto& c : cases) {
        char buf[32];
        lstrcpy(buf, c.in);
        TrimBlanks(buf);
        EXPECT_STREQ(buf, c.out) << "'" << c.in << "'";
    }
}

} // namespace
