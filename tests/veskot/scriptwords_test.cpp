// scriptwords_test.cpp - the words of a script line and the values they write: splitting with
// quotes, escapes and comments, Basic value notation, and the printed form of values.
#include "scriptwords.h"
#include "winhost.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using veskot::Word;

// Writes a word list as one string that can be compared and read in a failure message: set "a b"
// becomes [set]Q[a b]. The Q keeps a quoted word apart from a bare one, and an empty quoted word,
// Q[], from no word at all.
std::string Describe(const std::vector<Word>& words) {
    std::string text;
    for (const Word& word : words)
        text += (word.quoted ? "Q[" : "[") + word.text + "]";
    return text;
}

TEST(SplitWords, SplitsAtBlanksAndKeepsQuotedTextsWhole) {
    struct Case {
        const char* line;
        const char* words;
    };
    // A # outside quotes starts a comment even in the middle of a word, so a#b c leaves only a. A
    // backslash is an escape inside quotes and an ordinary character outside them. The lines
    // without words come after lines that have some, so a splitter that only appended to the list
    // would fail there.
    const Case cases[] = {
        {"set Date1.Text \"a b\"", "[set][Date1.Text]Q[a b]"},
        {"  get\tDate1.Text   # a comment", "[get][Date1.Text]"},
        {"# only a comment", ""},
        {"", ""},
        {"a#b c", "[a]"},
        {"\"x # y\" z", "Q[x # y][z]"},
        {"\"abc\"# right after the quote", "Q[abc]"},
        {"\"say \\\"hi\\\" \\\\ok\"", "Q[say \"hi\" \\ok]"},
        {"\"\" -", "Q[][-]"},
        {"back\\slash", "[back\\slash]"},
        {"type D \"d\xC3\xA9j\xC3\xA0\"", "[type][D]Q[d\xC3\xA9j\xC3\xA0]"},
    };
    // One list for every line, as the script runner keeps: nothing of a line before stays.
    std::vector<Word> words;
    for (const Case& c : cases) {
        std::string error;
        ASSERT_TRUE(veskot::SplitWords(c.line, &words, &error)) << c.line << ": " << error;
        EXPECT_EQ(Describe(words), c.words) << c.line;
    }
}

TEST(SplitWords, RefusesMalformedQuotesAndEscapes) {
    struct Case {
        // A std::string, since one line holds a zero byte. That case passes the length 3 as well,
        // or the text would end after the a.
        std::string line;
        const char* message;
    };
    // A backslash as the last character counts as a missing closing quote, not as an unknown
    // escape.
    const Case cases[] = {
        {"set D.Text \"abc", "unterminated quoted word"},
        {"set D.Text \"abc\\", "unterminated quoted word"},
        {"\"a\\nb\"", "unknown escape \\n in a quoted word (only \\\" and \\\\)"},
        {"\"a\"b", "a quoted word must be followed by a blank"},
        {"ab\"c\"", "a quote inside a word (quote the whole word)"},
        {std::string("a\0b", 3), "NUL byte in the line"},
    };
    for (const Case& c : cases) {
        std::vector<Word> words;
        std::string error;
        EXPECT_FALSE(veskot::SplitWords(c.line, &words, &error)) << c.line;
        EXPECT_EQ(error, c.message) << c.line;
    }
}

TEST(SplitWords, ReadsBackEveryQuotedText) {
    // These are the texts that quoting could damage: an empty one, quotes, a lone backslash, a
    // backslash before a quote, a comment sign and a tab.
    for (const char* text : {"", "plain", "a \"b\" c", "\\", "\\\"", "# not a comment", "\t"}) {
        std::vector<Word> words;
        std::string error;
        ASSERT_TRUE(veskot::SplitWords(veskot::QuoteText(text), &words, &error)) << text;
        // Must stop the test on failure, because the first word is read next.
        ASSERT_EQ(words.size(), 1u) << text;
        EXPECT_EQ(words[0].text, text);
        EXPECT_TRUE(words[0].quoted);
    }
}

TEST(ParseValue, ReadsBasicNotation) {
    // The word as text and quotedness, not as a Word: GCC 12 at -O3 warns a table of
    // strings inside variants may be read uninitialized (its false positive).
    struct Case {
        const char* text;
        bool quoted;
        vb::Value value;
    };
    // Hexadecimal digits that fit in 16 bits are taken as a signed Integer, so &HFFFF is -1, while
    // a closing & makes it the Long 65535. &H8000000F& fills 32 bits and wraps: 2147483663 -
    // 4294967296 = -2147483633. A number too small for a Single, such as 1E-50, becomes 0 and is
    // no error.
    const Case cases[] = {
        {"True", false, true},
        {"false", false, false},
        {"0", false, int32_t{0}},
        {"-1", false, int32_t{-1}},
        {"+7", false, int32_t{7}},
        {"2147483647", false, int32_t{2147483647}},
        {"-2147483648", false, int32_t{INT32_MIN}},
        {"&H10", false, int32_t{16}},
        {"&h1f", false, int32_t{31}},
        {"&HFFFF", false, int32_t{-1}},     // an Integer
        {"&HFFFF&", false, int32_t{65535}}, // a Long
        {"&H10000", false, int32_t{65536}},
        {"&H8000000F&", false, int32_t{-2147483633}},
        {"1.5", false, 1.5f},
        {".5", false, 0.5f},
        {"-2e3", false, -2000.0f},
        {"1E-50", false, 0.0f},
        {"12", true, std::string("12")},
        {"True", true, std::string("True")},
        {"", true, std::string()},
        {"\xE2\x82\xAC \xC3\xA9", true, std::string("\x80 \xE9")}, // code page 1252
    };
    for (const Case& c : cases) {
        const Word word{c.text, c.quoted};
        vb::Value value;
        std::string error;
        ASSERT_TRUE(veskot::ParseValue(word, &value, &error)) << c.text << ": " << error;
        // The kind of value must match as well as its content, so a quoted "12" has to stay a text
        // and True must not become a number.
        EXPECT_EQ(value, c.value) << c.text;
    }
}

TEST(ParseValue, RefusesWhatBasicCannotRead) {
    // The limits are passed by little: 2147483648 is one above the largest Long, 1e39 is above the
    // largest Single of about 3.4e38, and &H123456789 has nine digits where 32 bits hold eight.
    const Word words[] = {
        {"2147483648"}, {"abc"}, {"1e"},    {"1.2.3"},
        {"--1"},        {"+"},   {"inf"},   {"nan"},
        {"0x10"},       {"&H"},  {"&HG"},   {"&H123456789"},
        {"1e39"},       {"."},   {"12abc"}, {"\xC4\x81", true}, // U+0101 has no byte in 1252
    };
    for (const Word& word : words) {
        vb::Value value;
        std::string error;
        EXPECT_FALSE(veskot::ParseValue(word, &value, &error)) << word.text;
        EXPECT_FALSE(error.empty()) << word.text;
    }
}

TEST(ParseInteger, TakesOnlyDecimalsInRange) {
    int64_t value = 0;
    EXPECT_TRUE(veskot::ParseInteger("-32768", -32768, 32767, &value));
    EXPECT_EQ(value, -32768);
    // Both bounds belong to the range, and the values just outside them are refused. A leading
    // plus is refused too, although ParseValue accepts +7.
    for (const char* text : {"-32769", "32768", "", "+1", "1x", " 1", "0x1"})
        EXPECT_FALSE(veskot::ParseInteger(text, -32768, 32767, &value)) << text;
}

TEST(FormatValue, PrintsAsGetShowsIt) {
    struct Case {
        vb::Value value;
        const char* text;
    };
    // A Single is printed with at most seven significant digits and without a needless fraction.
    // So -1.0 prints as -1, which ParseValue would read back as a whole number. Texts come out
    // quoted, escaped and in UTF-8.
    const Case cases[] = {
        {int32_t{-2147483647}, "-2147483647"},
        {-1.0f, "-1"},
        {0.5f, "0.5"},
        {1.0f / 3.0f, "0.3333333"},
        {1e10f, "1e+10"},
        {true, "True"},
        {false, "False"},
        {std::string("a\"b\\c\xE9"), "\"a\\\"b\\\\c\xC3\xA9\""},
        {std::string(), "\"\""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(veskot::FormatValue(c.value), c.text);
}

// A long word is cut where a character starts; a host message keeps the user's path and
// turns the rest from code page 1252 into UTF-8.
TEST(Messages, CutLongWordsAndSpeakUtf8) {
    struct Case {
        std::string text;
        std::string shown;
    };
    const std::string forty(40, 'x');
    // Up to 40 bytes a word is shown whole; beyond that about 32 bytes are kept and the full
    // length is added. In the third text the two-byte character fills bytes 32 and 33, so the cut
    // moves back to 31, and the length is 31 + 2 + 20 = 53. The four-byte character after 30
    // letters moves it back to 30.
    const Case cases[] = {
        {forty, forty},
        {forty + "y", std::string(32, 'x') + "... (41 bytes)"},
        {std::string(31, 'a') + "\xC3\xA4" + std::string(20, 'b'),
         std::string(31, 'a') + "... (53 bytes)"},
        {std::string(30, 'a') + "\xF0\x9F\x98\x80" + std::string(20, 'b'),
         std::string(30, 'a') + "... (54 bytes)"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(win::Excerpt(c.text), c.shown) << c.text;
    // The path is already UTF-8 and must stay as it is: converted again, each of the two bytes of
    // its letter would become a character of its own. Only the 0xE4 outside the path is converted.
    EXPECT_EQ(veskot::HostMessage("d\xC3\xA4/f.frm:3: \"D\xE4t\" is not valid", "d\xC3\xA4/f.frm"),
              "d\xC3\xA4/f.frm:3: \"D\xC3\xA4t\" is not valid");
    EXPECT_EQ(veskot::HostMessage("cannot read d\xC3\xA4/f.frm: \xE4", "d\xC3\xA4/f.frm"),
              "cannot read d\xC3\xA4/f.frm: \xC3\xA4");
    // The given path does not occur in this message, so all of it is converted.
    EXPECT_EQ(veskot::HostMessage("no path: \xE4", "other"), "no path: \xC3\xA4");
}

} // namespace
