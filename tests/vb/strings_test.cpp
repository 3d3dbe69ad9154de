// strings_test.cpp - the host's strings: copying and dereferencing, replacing a string held
// in a record, the out-of-memory path, and who frees the strings that pass between the host
// and the control.
#include "fake_control.h"

#include <cstring>

namespace fake {
namespace {

using Strings = HostTest;

// The count given at creation limits the text: 5 keeps "Hello" out of 12 characters. A copy
// returns the characters written without the terminator, so the buffer needs one byte more than
// the maximum passed; 7 fits the 8 bytes here.
TEST_F(Strings, CopyStopsAtTheMaximumAndTerminates) {
    HSTR hstr = HostCreateString("Hello, world", 5);
    ASSERT_NE(hstr, 0u);
    EXPECT_STREQ(HostDerefString(hstr), "Hello");
    char buffer[8];
    // The fill leaves no zero byte in the buffer, so the comparison with "Hel" holds only if the
    // copy itself writes the terminator at index 3.
    std::memset(buffer, 'x', sizeof buffer);
    EXPECT_EQ(HostCopyString(hstr, buffer, 3), 3);
    EXPECT_STREQ(buffer, "Hel");
    EXPECT_EQ(HostCopyString(hstr, buffer, 7), 5);
    EXPECT_STREQ(buffer, "Hello");
    // Handle 0 copies nothing but still terminates the buffer, which clears the "Hello" left by
    // the copy before.
    EXPECT_EQ(HostCopyString(0, buffer, 7), 0);
    EXPECT_STREQ(buffer, "");
    EXPECT_STREQ(HostDerefString(0xBAD), "");
    EXPECT_NE(HostCreateString("", 0), 0u) << "an empty string is a string";
}

TEST_F(Strings, SetStringReplacesAndFreesTheOldOne) {
    HSTRFIELD field = 0;
    ASSERT_EQ(HostSetString(&field, "abc", 3), 0);
    // Kept because the next set overwrites the field, and the old handle is needed to show that
    // its string is gone.
    HSTR first = field;
    EXPECT_STREQ(HostDerefString(first), "abc");
    // The new text may be the old string's own bytes.
    ASSERT_EQ(HostSetString(&field, HostDerefString(first) + 1, 2), 0);
    EXPECT_STREQ(HostDerefString(field), "bc");
    EXPECT_NE(field, first);
    EXPECT_STREQ(HostDerefString(first), "") << "freed";
    HSTR next = HostCreateString("n", 1);
    EXPECT_NE(next, first) << "handles are not reused";
    EXPECT_NE(next, static_cast<HSTR>(field));
    EXPECT_EQ(HostSetString(nullptr, "x", 1), ERR_INVPROPVAL);
}

TEST_F(Strings, FailedCreationFailsOnceAndReachesBasicAsOutOfMemory) {
    // The failure is armed for one creation only: the first call returns 0 and the second
    // succeeds.
    vb::FailNextStringCreation();
    EXPECT_EQ(HostCreateString("a", 1), 0u);
    EXPECT_NE(HostCreateString("a", 1), 0u);

    Load();
    HCTL hctl = Create();
    vb::FailNextStringCreation();
    vb::Value value;
    EXPECT_EQ(vb::GetProperty(hctl, "Text", &value), ERR_OUTOFMEMORY);
    EXPECT_EQ(vb::ErrorMessage(ERR_OUTOFMEMORY), "Out of memory");
}

TEST_F(Strings, StringsHandedToOrFromTheControlAreFreedByTheHost) {
    Load();
    HCTL hctl = Create();
    ASSERT_EQ(vb::SetProperty(hctl, "Text", std::string("typed")), 0);
    EXPECT_EQ(std::string(Record(hctl).szText), "typed");
    // A freed handle dereferences to "", which is how the test sees that the string is gone.
    EXPECT_STREQ(HostDerefString(Seen().lastSetHandle), "") << "temporary string of the set";

    EXPECT_EQ(std::get<std::string>(Get(hctl, "Text")), "typed");
    char buffer[8];
    EXPECT_EQ(HostCopyString(Seen().lastGetHandle, buffer, 7), 0) << "returned string freed";
}

} // namespace
} // namespace fake
