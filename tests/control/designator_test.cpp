// designator_test.cpp - the AM/PM designators as WIN.INI gives them. They are read once per
// process, so this binary holds the one test that sets them before the first read.
#include "dateedit.h"
#include "winhost.h"

#include <gtest/gtest.h>

namespace {

TEST(Designators, ReadOnceFromWinIniWithEmptyTextsMeaningTheDefaults) {
    win::Reset();
    ASSERT_TRUE(WriteProfileString("intl", "s1159", ""));
    ASSERT_TRUE(WriteProfileString("intl", "s2359", "afternoon"));
    EXPECT_STREQ(GetAmPmString(FALSE), "AM");
    EXPECT_STREQ(GetAmPmString(TRUE), "afterno"); // cut to 7 characters

    ASSERT_TRUE(WriteProfileString("intl", "s1159", "vorm."));
    ASSERT_TRUE(WriteProfileString("intl", "s2359", "nachm."));
    EXPECT_STREQ(GetAmPmString(FALSE), "AM");
    EXPECT_STREQ(GetAmPmString(TRUE), "afterno");
}

} // namespace
