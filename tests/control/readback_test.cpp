// readback_test.cpp - the control reads back what it shows: under each language's usual
// settings with either clock, for the three FormatOption formats and the long date (with
// and without the time), at either TimeResolution, over values from one end of the calendar
// to the other, Text = Text keeps the value, or the units shown when the display holds less.
#include "hosted.h"
#include "readback.h"

#include <chrono>
#include <cstdio>

namespace {

struct Moment {
    int year, month, day, hour, minute, second;
};

// Month ends, 29 February, both ends of the calendar and of the two-digit years' window,
// noon and midnight, and a value in every month.
std::vector<Moment> Moments() {
    std::vector<Moment> moments = {
        {1900, 1, 1, 0, 0, 0},      {2099, 12, 31, 23, 59, 59}, {1900, 2, 28, 12, 0, 0},
        {1904, 2, 29, 0, 0, 0},     {2000, 2, 29, 12, 0, 0},    {2096, 2, 29, 23, 0, 0},
        {1949, 12, 31, 23, 59, 59}, {1950, 1, 1, 0, 0, 0},      {2049, 12, 31, 12, 59, 59},
        {2050, 1, 1, 0, 0, 1},      {1995, 2, 1, 10, 11, 12},   {1995, 12, 24, 18, 30, 0},
    };
    const Moment times[] = {{0, 0, 0, 0, 0, 0},    {0, 0, 0, 12, 0, 0},   {0, 0, 0, 23, 59, 59},
                            {0, 0, 0, 1, 2, 3},    {0, 0, 0, 11, 59, 59}, {0, 0, 0, 13, 0, 0},
                            {0, 0, 0, 12, 30, 45}, {0, 0, 0, 0, 59, 1}};
    constexpr int kMonthEnds[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    for (int m = 1; m <= 12; ++m) {
        const Moment& t = times[m % 8];
        const Moment& u = times[(m + 3) % 8];
        moments.push_back({1900 + m * 17 % 200, m, kMonthEnds[m - 1], t.hour, t.minute, t.second});
        moments.push_back({1923 + m * 13, m, 1 + m * 2, u.hour, u.minute, u.second});
    }
    return moments;
}

// Settings are consistent when the date order reads the short date's fields in the order
// it writes them; an empty WIN.INI's defaults ("d/MM/yy", date order 0) are not.
TEST(ConsistentSettings, TheDateOrderAgreesWithTheShortDate) {
    struct {
        const char* pszShortDate;
        int iOrder;
    } cases[] = {{"d/MM/yy", 1},    {"M/d/yy", 0}, {"yyyy-MM-dd", 2},
                 {"dd.MM.yyyy", 1}, {"MM/yy", -1}, {"yy/dd/MM", -1}};
    for (const auto& c : cases)
        EXPECT_EQ(readback::DateOrderOf(c.pszShortDate), c.iOrder) << c.pszShortDate;
    EXPECT_FALSE(readback::IsConsistent({"enu", "d/MM/yy", "d/MM/yy", 0, ":", 0, 0, "AM", "PM"}));
}

TEST_F(HostedControl, TheDisplayTextReadsBackUnderConsistentSettings) {
    win::UseVirtualClock(true);
    ASSERT_TRUE(win::SetLocalDateTime({2026, 12, 22, 12, 34, 56}));
    const std::vector<Moment> moments = Moments();
    const auto start = std::chrono::steady_clock::now();
    int cCombinations = 0;
    for (const readback::IntlSettings& settings : readback::ConsistentSettings()) {
        ASSERT_TRUE(readback::IsConsistent(settings)) << readback::Describe(settings);
        readback::Apply(hctl_, settings);
        for (const char* pszFormat : {"0", "1", "2", "dddddd ttttt", "dddddd"}) {
            for (int nResolution : {0, 1}) {
                if (pszFormat[1] == 0)
                    SetProp("FormatOption", pszFormat[0] - '0');
                else
                    SetFormat(pszFormat);
                SetProp("TimeResolution", nResolution);
                for (const Moment& m : moments) {
                    SetValue(m.year, m.month, m.day, m.hour, m.minute, m.second);
                    ++cCombinations;
                    const std::string strFault = readback::ReadBackFault(hctl_);
                    ASSERT_EQ(strFault, "") << readback::Describe(settings) << ", "
                                            << (pszFormat[1] == 0 ? "FormatOption " : "Format ")
                                            << pszFormat << ", TimeResolution " << nResolution;
                }
            }
        }
    }
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - start);
    std::printf("%d combinations read back in %lld ms\n", cCombinations,
                static_cast<long long>(ms.count()));
}

} // namespace
