// strings_test.cpp - the string services: character classes, lstr* bounds and folding,
// wsprintf as Windows formats, and the code page 1252 conversions.
#include "winhost.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <set>
#include <string>

namespace {

// ---- Character classes ---------------------------------------------------------------

// The code page 1252 letters, written out independently of the implementation's tables.
std::set<int> Letters() {
    // The single codes are the letters that stand outside the ranges added below, such as f hook
    // 0x83 and the micro sign 0xB5. The ranges stop short of 0xD7 and 0xF7 because the
    // multiplication and division signs sit among the accented letters.
    std::set<int> letters = {0x83, 0x8A, 0x8C, 0x8E, 0x9A, 0x9C, 0x9E, 0x9F, 0xAA, 0xB5, 0xBA};
    const auto range = [&](int first, int last) {
        for (int c = first; c <= last; ++c) {
            letters.insert(c);
        }
    };
    range('A', 'Z');
    range('a', 'z');
    range(0xC0, 0xD6);
    range(0xD8, 0xF6);
    range(0xF8, 0xFF);
    return letters;
}

// Shared by the classification and the lowering tests, so both judge capitals by one list. 0x9F is
// a capital although its partner 0xFF lies far from it. The loop ends at 0xDE because 0xDF, sharp
// s, is lower case, and it leaves out 0xD7, the multiplication sign.
std::set<int> UpperCaseLetters() {
    std::set<int> upper = {0x8A, 0x8C, 0x8E, 0x9F};
    for (int c = 'A'; c <= 'Z'; ++c) {
        upper.insert(c);
    }
    for (int c = 0xC0; c <= 0xDE; ++c) {
        if (c != 0xD7) {
            upper.insert(c);
        }
    }
    return upper;
}

TEST(CharClassTest, EveryByteIsClassifiedAsCodePage1252) {
    const std::set<int> letters = Letters();
    const std::set<int> upper = UpperCaseLetters();
    // The counter is an int because a char could not reach 256 and end the loop. Where char is
    // signed, the cast below turns 0x80 and above into negative values, so the calls are also
    // tried with those.
    for (int c = 0; c < 256; ++c) {
        SCOPED_TRACE("byte " + std::to_string(c));
        const char ch = static_cast<char>(c);
        const bool letter = letters.count(c) != 0;
        const bool isUpper = upper.count(c) != 0;
        EXPECT_EQ(IsCharAlpha(ch), letter ? TRUE : FALSE);
        // The conditional operator binds more weakly than ||, so the whole "letter or digit" test
        // picks TRUE or FALSE.
        EXPECT_EQ(IsCharAlphaNumeric(ch), letter || (c >= '0' && c <= '9') ? TRUE : FALSE);
        EXPECT_EQ(IsCharUpper(ch), isUpper ? TRUE : FALSE);
        // A letter without an upper-case form (sharp s, f hook, micro sign) is lower case.
        EXPECT_EQ(IsCharLower(ch), letter && !isUpper ? TRUE : FALSE);
    }
}

// ---- Comparison ----------------------------------------------------------------------

int Sign(int value) {
    // Reduces a comparison result to -1, 0 or 1, because the tests fix only the order and not the
    // size of the difference: 7 gives 1 - 0 = 1, and -3 gives 0 - 1 = -1.
    return (value > 0) - (value < 0);
}

// A null string compares as an empty one. The pair "ab" and "ABC" shows why each case needs two
// results: by bytes 'a' (0x61) is above 'A' (0x41), so the sign is 1, but folded the first is a
// shorter prefix of the second, so it is -1.
TEST(LstrcmpTest, ComparesUnsignedBytesWithOrWithoutCase) {
    struct Case {
        const char* a;
        const char* b;
        int exact;  // sign of lstrcmp
        int folded; // sign of lstrcmpi
    };
    const Case cases[] = {
        {"intl", "INTL", 1, 0},   {"\xC4RGER", "\xE4rger", -1, 0}, // A diaeresis pair
        {"\x8A", "\x9A", -1, 0},                                   // S caron
        {"\x8C", "\x9C", -1, 0},                                   // OE
        {"\x8E", "\x9E", -1, 0},                                   // Z caron
        {"\x9F", "\xFF", -1, 0},                                   // Y diaeresis
        {"\xDE", "\xFE", -1, 0},                                   // thorn
        {"\xD7", "\xF7", -1, -1}, // multiplication and division signs are no pair
        {"\xDF", "\xFF", -1, -1}, // sharp s has no upper-case partner here
        {"\x80", "a", 1, 1},      // high bytes sort above ASCII
        {"abc", "abd", -1, -1},   {"abc", "ab", 1, 1},
        {"ab", "ABC", 1, -1},     {"", "", 0, 0},
        {nullptr, "", 0, 0},      {nullptr, "a", -1, -1},
        {"a", nullptr, 1, 1},
    };
    for (const Case& c : cases) {
        // Building a std::string from a null pointer is undefined, so the trace names such
        // operands in words.
        SCOPED_TRACE(std::string(c.a ? c.a : "(null)") + " / " + (c.b ? c.b : "(null)"));
        EXPECT_EQ(Sign(lstrcmp(c.a, c.b)), c.exact);
        EXPECT_EQ(Sign(lstrcmpi(c.a, c.b)), c.folded);
        // Swapping the operands must flip the sign, which catches folding applied to one side
        // only.
        EXPECT_EQ(Sign(lstrcmpi(c.b, c.a)), -c.folded);
    }
}

// Lowering leaves exactly what lstrcmpi takes for the same text: every capital becomes its
// partner, every other byte (zeros included, to the length given) stays.
TEST(AnsiLowerBuffTest, LowersEachByteToWhatLstrcmpiComparesItAs) {
    // One byte more than the 256 values, to hold a sentinel. The sentinel is a capital, so a call
    // that ran one byte too far would turn it into 'x' and be noticed.
    char buffer[257];
    for (int c = 0; c < 256; ++c) {
        buffer[c] = static_cast<char>(c);
    }
    buffer[256] = 'X';
    // The zero byte comes first in the buffer, so a function that stopped at a terminator would
    // leave the capitals behind it unchanged and fail the loop below.
    EXPECT_EQ(AnsiLowerBuff(buffer, 256), 256u);
    EXPECT_EQ(buffer[256], 'X') << "nothing past the length";
    const std::set<int> upper = UpperCaseLetters();
    // Starts at 1 because byte 0 would only make two empty strings; it is checked by itself after
    // the loop.
    for (int c = 1; c < 256; ++c) {
        SCOPED_TRACE("byte " + std::to_string(c));
        const char original[2] = {static_cast<char>(c), 0};
        const char lowered[2] = {buffer[c], 0};
        EXPECT_EQ(lstrcmpi(original, lowered), 0);
        // The byte changes exactly when it is a capital: 'A' must differ from its lowered form,
        // while sharp s and the digits must not.
        EXPECT_EQ(lowered[0] != original[0], upper.count(c) != 0);
        EXPECT_FALSE(IsCharUpper(lowered[0]));
    }
    EXPECT_EQ(buffer[0], 0);
}

// ---- Copying ---------------------------------------------------------------------------

TEST(LstrcpynTest, NeverWritesPastSize) {
    // The size counts the terminator: "hello" fits in 6, is cut to "hell" in 5 and to nothing but
    // the terminator in 1. With a size of 0 or below not even a terminator may be written.
    struct Case {
        const char* src;
        int size;
        const char* expected; // nullptr: nothing written
    };
    const Case cases[] = {
        {"hello", 10, "hello"}, {"hello", 6, "hello"},  {"hello", 5, "hell"}, {"hello", 1, ""},
        {"hello", 0, nullptr},  {"hello", -3, nullptr}, {nullptr, 4, ""},     {"", 4, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("size " + std::to_string(c.size));
        char buffer[16];
        // The filler makes each byte the call leaves alone recognisable, so the check below can
        // tell an untouched tail from one padded with zeros.
        std::memset(buffer, '#', sizeof buffer);
        // This compares pointers, not text: the destination is returned even when nothing was
        // written.
        EXPECT_EQ(lstrcpyn(buffer, c.src, c.size), buffer);
        // Counts the terminator as written, so "hell" accounts for 5 bytes and the filler must
        // begin at index 5.
        const size_t written = c.expected ? std::strlen(c.expected) + 1 : 0;
        if (c.expected) {
            EXPECT_STREQ(buffer, c.expected);
        }
        for (size_t i = written; i < sizeof buffer; ++i) {
            EXPECT_EQ(buffer[i], '#') << "byte " << i;
        }
    }
}

TEST(LstrcpyTest, CopiesAppendsAndMeasuresWithNullsAsEmpty) {
    char buffer[16] = "x";
    EXPECT_EQ(lstrcpy(buffer, "date"), buffer);
    EXPECT_EQ(lstrcat(buffer, "\xE9t\xE9"), buffer);
    EXPECT_STREQ(buffer, "date\xE9t\xE9");
    // Lengths are in bytes, and an accented letter is one byte in code page 1252: 4 for "date" and
    // 3 for the rest.
    EXPECT_EQ(lstrlen(buffer), 7);
    lstrcat(buffer, nullptr);
    EXPECT_STREQ(buffer, "date\xE9t\xE9");
    lstrcpy(buffer, nullptr);
    EXPECT_STREQ(buffer, "");
    EXPECT_EQ(lstrlen(nullptr), 0);
    // A null destination gives null back from all three copying calls, where a null source above
    // counted as an empty string.
    EXPECT_EQ(lstrcpy(nullptr, "a"), nullptr);
    EXPECT_EQ(lstrcat(nullptr, "a"), nullptr);
    EXPECT_EQ(lstrcpyn(nullptr, "a", 4), nullptr);
}

// ---- wsprintf ----------------------------------------------------------------------------

TEST(WsprintfTest, FormatsAsWindowsDoes) {
    const char unterminated[2] = {'a', 'b'}; // %.2s must not look past these two
    const LONG negativeLong = -100000;
    const LONG minLong = INT32_MIN;
    const DWORD maxDword = 0xFFFFFFFF;
    const WORD bigWord = 40000;
    // Each case keeps a whole call in a lambda, because the number and types of the arguments
    // differ from case to case and could not share one table column.
    struct Case {
        const char* name;
        std::function<int(char*)> format;
        const char* expected;
    };
    // Without the l modifier just the low 16 bits count: 40000 prints as 40000 - 65536 = -25536,
    // and 0x12345 as 0x2345 = 9029. Width includes a sign or 0x prefix, so "%05d" of -42 is
    // "-0042", while precision counts digits alone, so "%.3d" of -5 is "-005". An unknown letter
    // such as q is printed and takes no argument, which leaves the 3 for the "%d" after it.
    const Case cases[] = {
        {"%d of 40000", [&](char* b) { return wsprintf(b, "%d", bigWord); }, "-25536"},
        {"%u of 40000", [&](char* b) { return wsprintf(b, "%u", bigWord); }, "40000"},
        {"%d low word", [](char* b) { return wsprintf(b, "%d", 0x12345); }, "9029"},
        {"%u of -1", [](char* b) { return wsprintf(b, "%u", -1); }, "65535"},
        {"%i", [](char* b) { return wsprintf(b, "%i", -32768); }, "-32768"},
        {"%ld negative", [&](char* b) { return wsprintf(b, "%ld", negativeLong); }, "-100000"},
        {"%ld minimum", [&](char* b) { return wsprintf(b, "%ld", minLong); }, "-2147483648"},
        {"%lu max", [&](char* b) { return wsprintf(b, "%lu", maxDword); }, "4294967295"},
        {"%lx", [&](char* b) { return wsprintf(b, "%lx", maxDword); }, "ffffffff"},
        {"%lX", [](char* b) { return wsprintf(b, "%lX", DWORD{0xBEEF1}); }, "BEEF1"},
        {"%x low word", [](char* b) { return wsprintf(b, "%x", 0xABCDE); }, "bcde"},
        {"%05d", [](char* b) { return wsprintf(b, "%05d", -42); }, "-0042"},
        {"%02d", [](char* b) { return wsprintf(b, "%02d", 7); }, "07"},
        {"%04d wider", [](char* b) { return wsprintf(b, "%04d", 12345); }, "12345"},
        {"%5d", [](char* b) { return wsprintf(b, "%5d", -42); }, "  -42"},
        {"%-5d|", [](char* b) { return wsprintf(b, "%-5d|", 42); }, "42   |"},
        {"%-05d| zero ignored", [](char* b) { return wsprintf(b, "%-05d|", 42); }, "42   |"},
        {"%#x", [](char* b) { return wsprintf(b, "%#x", 255); }, "0xff"},
        {"%#X", [](char* b) { return wsprintf(b, "%#X", 255); }, "0XFF"},
        {"%#06x", [](char* b) { return wsprintf(b, "%#06x", 255); }, "0x00ff"},
        {"%#d", [](char* b) { return wsprintf(b, "%#d", 5); }, "5"},
        {"%.3d", [](char* b) { return wsprintf(b, "%.3d", 5); }, "005"},
        {"%.3d negative", [](char* b) { return wsprintf(b, "%.3d", -5); }, "-005"},
        {"%6.3d", [](char* b) { return wsprintf(b, "%6.3d", 5); }, "   005"},
        {"%5.2s", [](char* b) { return wsprintf(b, "%5.2s", "abc"); }, "   ab"},
        {"%-5.2s|", [](char* b) { return wsprintf(b, "%-5.2s|", "abc"); }, "ab   |"},
        {"%.2s bounded", [&](char* b) { return wsprintf(b, "%.2s", unterminated); }, "ab"},
        {"%s null", [](char* b) { return wsprintf(b, "[%s]", static_cast<char*>(nullptr)); },
         "[(null)]"},
        {"%s 1252", [](char* b) { return wsprintf(b, "%s", "f\xE9vr."); }, "f\xE9vr."},
        {"%c", [](char* b) { return wsprintf(b, "%c", 'A'); }, "A"},
        {"%c low byte", [](char* b) { return wsprintf(b, "%c", 0x1E9); }, "\xE9"},
        {"%3c", [](char* b) { return wsprintf(b, "%3c", 'x'); }, "  x"},
        {"%%", [](char* b) { return wsprintf(b, "100%%"); }, "100%"},
        {"unknown", [](char* b) { return wsprintf(b, "%q%d", 3); }, "q3"},
        {"trailing %", [](char* b) { return wsprintf(b, "ab%"); }, "ab"},
        {"mixed", [](char* b) { return wsprintf(b, "%02d/%02d/%04d %s", 5, 3, 1995, "AM"); },
         "05/03/1995 AM"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        char buffer[64];
        std::memset(buffer, '#', sizeof buffer);
        const int length = c.format(buffer);
        EXPECT_STREQ(buffer, c.expected);
        // The returned length leaves out the terminator.
        EXPECT_EQ(length, static_cast<int>(std::strlen(c.expected)));
    }
}

TEST(WsprintfTest, CutsOutputAt1023Characters) {
    const std::string longText(2000, 'z');
    struct Case {
        const char* name;
        std::function<int(char*)> format;
        char fill; // the character every output byte holds
    };
    // Each case asks for more than 1023 characters. The 0 of "%1500d" would come after 1499
    // spaces, so the cut output holds spaces alone. The two huge numbers do not fit in 32 bits, so
    // reading them must not wrap round to a small or negative width.
    const Case cases[] = {
        {"long %s", [&](char* b) { return wsprintf(b, "%s", longText.c_str()); }, 'z'},
        {"long literal", [&](char* b) { return wsprintf(b, longText.c_str()); }, 'z'},
        {"wide field", [](char* b) { return wsprintf(b, "%1500d", 0); }, ' '},
        {"huge width", [](char* b) { return wsprintf(b, "%-99999999999999c", ' '); }, ' '},
        {"huge precision", [](char* b) { return wsprintf(b, "%.99999999999d", 0); }, '0'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The 1100 bytes leave room behind the 1024 that may be written, so a modest overrun lands
        // in the filler and fails the last check instead of damaging other memory.
        std::string buffer(1100, '#');
        EXPECT_EQ(c.format(buffer.data()), 1023);
        // The first byte that differs from the fill character must be the terminator at index
        // 1023.
        EXPECT_EQ(buffer.find_first_not_of(c.fill), 1023u);
        EXPECT_EQ(buffer[1023], '\0');
        EXPECT_EQ(buffer.find_first_not_of('#', 1024), std::string::npos);
    }
}

TEST(WsprintfTest, NullBufferOrFormatWritesNothingHarmful) {
    EXPECT_EQ(wsprintf(nullptr, "%d", 1), 0);
    char buffer[4] = "abc";
    // A null format still ends the buffer: the old "abc" becomes an empty string, so a caller does
    // not read stale text.
    EXPECT_EQ(wsprintf(buffer, nullptr), 0);
    EXPECT_STREQ(buffer, "");
}

// ---- Code page 1252 conversions ---------------------------------------------------------

TEST(Cp1252Test, MapsBytesToUnicode) {
    // Code page 1252 assigns no character to 0x81, 0x8D, 0x8F, 0x90 and 0x9D; these map to the
    // control code of the same number, which is what lets each byte survive the round trip tested
    // below.
    const std::pair<int, char32_t> cases[] = {
        {0x00, 0x0000}, {0x41, 0x0041}, {0x7F, 0x007F}, {0x80, 0x20AC}, {0x81, 0x0081},
        {0x83, 0x0192}, {0x8D, 0x008D}, {0x8F, 0x008F}, {0x90, 0x0090}, {0x92, 0x2019},
        {0x99, 0x2122}, {0x9D, 0x009D}, {0x9F, 0x0178}, {0xA0, 0x00A0}, {0xFF, 0x00FF},
    };
    for (const auto& [byte, unicode] : cases) {
        SCOPED_TRACE("byte " + std::to_string(byte));
        EXPECT_EQ(win::Cp1252ToUnicode(static_cast<uint8_t>(byte)), unicode);
    }
    EXPECT_EQ(win::Cp1252ToUtf8("\x80 \xE9"), "\u20AC \u00E9");
}

TEST(Cp1252Test, EveryByteSurvivesARoundTripThroughUtf8) {
    std::string all;
    // The string begins with a zero byte, so both conversions must go by its length and not stop
    // at a terminator.
    for (int c = 0; c < 256; ++c) {
        all += static_cast<char>(c);
    }
    bool lossless = false;
    EXPECT_EQ(win::Utf8ToCp1252(win::Cp1252ToUtf8(all), &lossless), all);
    EXPECT_TRUE(lossless);
}

TEST(Cp1252Test, ReplacesWhatCodePage1252CannotHoldByQuestionMarks) {
    struct Case {
        const char* name;
        std::string utf8;
        std::string expected;
        bool lossless;
    };
    // A well-formed character that has no byte gives one question mark however long it is: U+1F600
    // takes four bytes and gives one. Malformed input gives one for each bad byte, so the two
    // bytes of the overlong form give two and the sequence above U+10FFFF gives four.
    const Case cases[] = {
        {"plain", "Janv. \u00E9t\u00E9 \u0178", "Janv. \xE9t\xE9 \x9F", true},
        {"euro", "\u20AC", "\x80", true},
        {"no such character", "a\u2713b", "a?b", false},
        {"C1 control that 0x80 is not", "\xC2\x80", "?", false},
        {"outside the BMP", "\U0001F600", "?", false},
        {"stray continuation", "a\x80z", "a?z", false},
        {"bad lead byte", "\xFF", "?", false},
        {"truncated at end", "ab\xC3", "ab?", false},
        {"truncated before ASCII", "\xE2\x82x", "??x", false},
        {"overlong", "\xC0\xAF", "??", false},
        {"surrogate", "\xED\xA0\x80", "???", false},
        {"above U+10FFFF", "\xF4\x90\x80\x80", "????", false},
        {"zero byte", std::string("a\0b", 3), std::string("a\0b", 3), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts as the opposite of the expected answer, so a call that never sets it fails in
        // both kinds of case.
        bool lossless = !c.lossless;
        EXPECT_EQ(win::Utf8ToCp1252(c.utf8, &lossless), c.expected);
        EXPECT_EQ(lossless, c.lossless);
        // The flag is optional, and leaving it out must not change the text.
        EXPECT_EQ(win::Utf8ToCp1252(c.utf8), c.expected);
    }
}

} // namespace
