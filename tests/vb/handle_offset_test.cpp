// handle_offset_test.cpp - VESKOT_HANDLE_OFFSET moves the first number of every handle
// numbering: the stand-in's (windows, GDI objects) and the host's (strings). Run in a
// process of its own with the variable set, so that these are the first handles it makes.
#include "hostapi.h"
#include "winhost.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

namespace {

TEST(HandleOffset, FirstHandlesStartPastTheOffset) {
    const char* text = std::getenv("VESKOT_HANDLE_OFFSET");
    ASSERT_NE(text, nullptr) << "run with VESKOT_HANDLE_OFFSET set";
    const unsigned offset = static_cast<unsigned>(std::stoul(text));
    ASSERT_NE(offset, 0u);
    EXPECT_EQ(win::HandleOffset(), offset);
    EXPECT_EQ(CreateSolidBrush(RGB(1, 2, 3)), 0x100 + offset);
    EXPECT_EQ(HostCreateString("a", 1), 1 + offset);
}

} // namespace
