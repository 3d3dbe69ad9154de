// window_test.cpp - what `veskot run` and `veskot demo` read before any window opens: the
// program's own WIN.INI (the United States settings) without --ini, the named one with it,
// and a named one that cannot be read, which stops the program with its name.
#include "vbhost.h"
#include "window.h"
#include "winhost.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

struct Tour {
    int status;
    std::string out, err;
};

Tour RunTour(const std::string& iniPath) {
    std::ostringstream out, err;
    const std::string png = testing::TempDir() + "window_test_tour.png";
    int status = veskot::RunDemoTour(kDemoForm, iniPath, png, out, err);
    std::filesystem::remove(png);
    return {status, out.str(), err.str()};
}

TEST(ProgramIni, WithoutIniTheUnitedStatesSettingsAreRead) {
    for (const char* line :
         {"iCountry=1", "iDate=0", "sShortDate=M/d/yy", "sLongDate=dddd, MMMM dd, yyyy", "iTime=0",
          "iTLZero=0", "s1159=AM", "s2359=PM", "sTime=:", "sDate=/"})
        EXPECT_NE(std::string(kDefaultWinIni).find(std::string("\n") + line + "\n"),
                  std::string::npos)
            << line;
    Tour tour = RunTour("");
    ASSERT_EQ(tour.status, 0) << tour.err;
    // Month first, a 12-hour clock without a leading zero.
    EXPECT_NE(tour.out.find("Date1  \"Mon 12/25/95 9:05:07 PM\""), std::string::npos) << tour.out;
}

TEST(ProgramIni, NamedIniIsReadAndOneThatCannotBeReadIsNamed) {
    const std::string path = testing::TempDir() + "window_test_european.ini";
    std::ofstream(path) << "[intl]\niDate=1\nsShortDate=dd.MM.yy\niTime=1\n";
    Tour tour = RunTour(path);
    ASSERT_EQ(tour.status, 0) << tour.err;
    EXPECT_NE(tour.out.find("Date1  \"Mon 25.12.95 21:05:07\""), std::string::npos) << tour.out;
    std::filesystem::remove(path);

    for (const std::string& bad : {path, testing::TempDir()}) {
        Tour refused = RunTour(bad);
        EXPECT_EQ(refused.status, 1);
        EXPECT_EQ(refused.err.rfind("veskot: cannot read profile file '" + bad + "': ", 0), 0u)
            << refused.err;
        std::ostringstream out, err;
        veskot::WindowOptions options;
        options.formText = kDemoForm;
        options.iniPath = bad;
        EXPECT_EQ(veskot::RunWindow(options, out, err), 1);
        EXPECT_EQ(err.str(), refused.err);
    }
    vb::Reset();
}

} // namespace
