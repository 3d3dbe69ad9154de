// profile_test.cpp - the WIN.INI services: reading rules, integers, writing and deleting,
// name listings, and a real file that is rewritten line for line.
#include "hostile.h"
#include "winhost.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

// Each test here starts from a host set back by win::Reset and a temporary directory of its own,
// then drives the profile calls and compares what they return with exact strings, numbers and file
// bytes. A test either stays with the in-memory profile that Reset leaves or loads a file with
// UseIni or win::UseProfileFile, after which a successful write must show up in that file at once.
// Get and List wrap the two ways of reading, one value or a list of names, while ReadFile looks at
// the disk without going through the profile. Switching to win::UseMemoryProfile and loading the
// same path again proves that a result came from the file and not from lines still held.
class ProfileTest : public ::testing::Test {
protected:
    void SetUp() override {
        win::Reset();
        std::string pattern = (fs::temp_directory_path() / "veskot-profile-XXXXXX").string();
        // mkdtemp creates the directory and replaces the X's in the string it is given, so the
        // path may be copied to dir_ only afterwards. A failure here is fatal and keeps the test
        // body from running.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override {
        // The host is set back first, so the profile no longer uses a file in the directory when
        // that directory is deleted.
        win::Reset();
        fs::remove_all(dir_);
    }

    std::string PathOf(const std::string& name) const { return (dir_ / name).string(); }

    // Writes content as win.ini and makes it the profile.
    void UseIni(const std::string& content) {
        WriteFile(PathOf("win.ini"), content);
        std::string error;
        // ASSERT_TRUE leaves only this helper, not the test that called it; the test goes on after
        // the failure is recorded.
        ASSERT_TRUE(win::UseProfileFile(PathOf("win.ini"), &error)) << error;
    }

    static void WriteFile(const std::string& path, const std::string& content) {
        // Binary mode keeps LF and CR LF exactly as given. The temporary stream is closed at the
        // end of the statement, so the bytes are in the file before a caller loads it.
        std::ofstream(path, std::ios::binary) << content;
    }
    static std::string ReadFile(const std::string& path) {
        // A file that cannot be opened gives an empty string here, not an error, so comparing with
        // the expected content also covers a missing file.
        std::ifstream in(path, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), {}};
    }

    // Values come back cut to 255 characters plus the zero. With the default fallback a missing
    // key and an empty one look the same; pass something like "def" where the difference matters.
    static std::string Get(const char* section, const char* key, const char* fallback = "") {
        char buffer[256];
        GetProfileString(section, key, fallback, buffer, sizeof buffer);
        return buffer;
    }

    // A name listing as the bytes the call wrote, up to and including the closing zero.
    static std::string List(const char* section, int* result = nullptr) {
        char buffer[256];
        // A null key asks for the names instead of a value. The result counts each name with its
        // zero but not the zero that closes the list.
        const int length = GetProfileString(section, nullptr, "", buffer, sizeof buffer);
        if (result != nullptr) {
            *result = length;
        }
        // The explicit count keeps the zeros inside the list. For the single name iDate the call
        // returns 6, and the string holds 7 bytes; an empty list gives one zero byte.
        return std::string(buffer, static_cast<size_t>(length) + 1);
    }

    fs::path dir_;
};

// ---- Reading ---------------------------------------------------------------------------

const char* const kIntlIni = "; WIN.INI of the tests\n"
                             "[intl]\n"
                             "sDate = / \n"
                             "sShortDate=  \"dd.MM.yy\"  \n"
                             "sQuote='x'\n"
                             "sMixed=\"x'\n"
                             "sEmpty=\n"
                             "sBlank=  \t \n"
                             "sInner= a  b \n"
                             "  sPadded  =v\n"
                             "sEquals=a=b\n"
                             "noequals\n"
                             "; sHidden=1\n"
                             "[ \xC4rger ]\n"
                             "k=umlaut\n"
                             "[INTL]\n"
                             "sDate=second copy\n"
                             "[empty]\n";

TEST_F(ProfileTest, ReadsValuesAsWindowsDoes) {
    // The text holds [intl] twice, the second time in capitals. The first copy answers, so sDate
    // reads "/" and "second copy" must not appear.
    UseIni(kIntlIni);
    struct Case {
        const char* section;
        const char* key;
        // A null fallback counts as an empty string.
        const char* fallback;
        // The size includes the closing zero: 4 leaves room for "dd.", and 1 leaves room for the
        // zero alone.
        int size;
        const char* expected;
    };
    const Case cases[] = {
        {"intl", "sDate", "def", 64, "/"},
        {"INTL", "SDATE", "def", 64, "/"},      // names ignore case
        {" intl ", "\tsDate ", "def", 64, "/"}, // and surrounding blanks
        {"\xE4RGER", "K", "def", 64, "umlaut"}, // code page 1252 case pairs
        {"intl", "sShortDate", "def", 64, "dd.MM.yy"},
        {"intl", "sQuote", "def", 64, "x"},
        {"intl", "sMixed", "def", 64, "\"x'"}, // quotation marks that do not match stay
        {"intl", "sEmpty", "def", 64, ""},     // present but empty is not missing
        {"intl", "sBlank", "def", 64, ""},
        {"intl", "sInner", "def", 64, "a  b"},
        {"intl", "spadded", "def", 64, "v"},
        {"intl", "sEquals", "def", 64, "a=b"},
        {"intl", "noequals", "def", 64, "def"},  // a line without '=' is no key
        {"intl", "; sHidden", "def", 64, "def"}, // nor is a comment
        {"intl", "missing", "def", 64, "def"},
        {"intl", "missing", nullptr, 64, ""},
        {"nosuch", "sDate", "def", 64, "def"},
        {"empty", "sDate", "def", 64, "def"},
        {"intl", "sShortDate", "def", 4, "dd."}, // value cut to the buffer
        {"intl", "missing", "abcdef", 3, "ab"},  // default cut too
        {"intl", "sDate", "def", 1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.section) + " / " + c.key + " size " + std::to_string(c.size));
        char buffer[80];
        // The buffer is larger than the largest size in the table and filled with a mark, so a
        // byte written past the size passed in shows up below.
        std::memset(buffer, '#', sizeof buffer);
        const int length = GetProfileString(c.section, c.key, c.fallback, buffer, c.size);
        EXPECT_STREQ(buffer, c.expected);
        // The result is the length after cutting, not that of the full value: "dd.MM.yy" read with
        // size 4 returns 3.
        EXPECT_EQ(length, static_cast<int>(std::strlen(c.expected)));
        for (size_t i = static_cast<size_t>(c.size); i < sizeof buffer; ++i) {
            ASSERT_EQ(buffer[i], '#') << "byte " << i;
        }
    }
}

TEST_F(ProfileTest, WritesNothingForAnEmptyOrMissingBuffer) {
    UseIni(kIntlIni);
    // Negative sizes stand beside zero because one converted to an unsigned type would turn into a
    // huge length.
    for (int size : {0, -1, -1000}) {
        SCOPED_TRACE("size " + std::to_string(size));
        // The marks start at the first byte, so even a lone closing zero written there would
        // change the string.
        char buffer[4] = "##";
        EXPECT_EQ(GetProfileString("intl", "sDate", "def", buffer, size), 0);
        EXPECT_EQ(GetProfileString("intl", nullptr, "def", buffer, size), 0);
        EXPECT_STREQ(buffer, "##");
    }
    EXPECT_EQ(GetProfileString("intl", "sDate", "def", nullptr, 10), 0);
}

TEST_F(ProfileTest, ReadsIntegersFromLeadingDigits) {
    // The number is taken from the value as a string read would give it, after blanks and matching
    // quotation marks are gone, which is why iPadded gives 42 and iQuoted gives 7.
    UseIni("[intl]\n"
           "iDigits=12abc\n"
           "iLetters=abc\n"
           "iNegative=-1\n"
           "iEmpty=\n"
           "iPadded=  42  \n"
           "iQuoted='7'\n"
           "iWrap=70000\n"
           "iHuge=99999999999999999999\n");
    struct Case {
        const char* section;
        const char* key;
        int fallback;
        UINT expected;
    };
    // The fallback answers only for a missing or null name; a key that is present without leading
    // digits gives 0, and the minus sign is no digit. Results keep 16 bits: 70000 - 65536 = 4464.
    // The huge value is 10^20 - 1, and 10^20 is a multiple of 65536, so 65535 remains. A fallback
    // of -1 becomes 65535 in the same way.
    const Case cases[] = {
        {"intl", "iDigits", 5, 12}, {"intl", "iLetters", 5, 0},     {"intl", "iNegative", 5, 0},
        {"intl", "iEmpty", 5, 0},   {"intl", "iPadded", 5, 42},     {"intl", "iQuoted", 5, 7},
        {"intl", "iWrap", 5, 4464}, {"intl", "iHuge", 5, 65535},    {"INTL", "IDIGITS", 5, 12},
        {"intl", "missing", 5, 5},  {"intl", "missing", -1, 65535}, {"nosuch", "iDigits", 3, 3},
        {"intl", nullptr, 9, 9},    {nullptr, "iDigits", 9, 9},
    };
    for (const Case& c : cases) {
        // A std::string must not be built from a null pointer, so null names get a printable text
        // for the trace.
        SCOPED_TRACE(std::string(c.section ? c.section : "(null)") + " / " +
                     (c.key ? c.key : "(null)"));
        EXPECT_EQ(GetProfileInt(c.section, c.key, c.fallback), c.expected);
    }
}

// ---- Writing -----------------------------------------------------------------------------

TEST_F(ProfileTest, WritesReplacesAndDeletesInMemory) {
    // No file is loaded: the profile is the empty one in memory that SetUp leaves.
    EXPECT_EQ(Get("intl", "sDate", "def"), "def");
    EXPECT_EQ(WriteProfileString("intl", "sDate", "/"), TRUE);
    EXPECT_EQ(Get("intl", "sDate"), "/");

    // Replacing keeps the key's first spelling and place.
    EXPECT_EQ(WriteProfileString("intl", "iDate", "1"), TRUE);
    EXPECT_EQ(WriteProfileString("INTL", "SDATE", "-"), TRUE);
    EXPECT_EQ(Get("intl", "sDate"), "-");
    // The count is needed because the text contains zeros: 6 bytes for each name with its zero and
    // 1 for the end make 13.
    EXPECT_EQ(List("intl"), std::string("sDate\0iDate\0\0", 13));

    // A null value deletes the key, whatever case its name is given in; the other keys of the
    // section stay.
    EXPECT_EQ(WriteProfileString("intl", "sdate", nullptr), TRUE);
    EXPECT_EQ(Get("intl", "sDate", "def"), "def");
    EXPECT_EQ(List("intl"), std::string("iDate\0\0", 7));
    EXPECT_EQ(WriteProfileString("intl", "sDate", nullptr), TRUE); // already gone

    // A second section shows that the deletion after it takes only the section named.
    EXPECT_EQ(WriteProfileString("colors", "Window", "255 255 255"), TRUE);
    // With a null key the whole section goes, so iDate below falls back to 7.
    EXPECT_EQ(WriteProfileString("Intl", nullptr, nullptr), TRUE);
    EXPECT_EQ(GetProfileInt("intl", "iDate", 7), 7u);
    EXPECT_EQ(List(nullptr), std::string("colors\0\0", 8));
    EXPECT_EQ(WriteProfileString("intl", nullptr, nullptr), TRUE); // already gone
}

TEST_F(ProfileTest, RefusesNamesAndValuesTheFileCannotHold) {
    struct Case {
        const char* section;
        const char* key;
        const char* value;
    };
    // These texts would not read back as written. A "]" ends the header early, the first "=" ends
    // the key, so "a=b" would come back as key "a", a leading ";" or "[" turns the line into
    // something else, and a line break splits it. A key of blanks is empty once trimmed.
    const Case cases[] = {
        {nullptr, "k", "v"}, {"a]b", "k", "v"},  {"s\n", "k", "v"},    {"s", "", "v"},
        {"s", "  ", "v"},    {"s", "a=b", "v"},  {"s", ";k", "v"},     {"s", "[k", "v"},
        {"s", "k\r", "v"},   {"s", "k", "a\nb"}, {"s", "k", "a\r\nb"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.section ? c.section : "(null)") + " / " + c.key + " / " +
                     c.value);
        EXPECT_EQ(WriteProfileString(c.section, c.key, c.value), FALSE);
        // The listing is still empty, so a refused key or value does not leave its section behind,
        // even where the section name "s" is valid.
        EXPECT_EQ(List(nullptr), std::string(1, '\0'));
    }
}

TEST_F(ProfileTest, ListsNamesCutToTheBuffer) {
    UseIni("[alpha]\n"
           "one=1\n"
           "; two=2\n"
           "three=3\n"
           "[beta]\n");
    struct Case {
        int size;
        // A std::string with a count, since a plain C string would end at the first zero inside
        // the list.
        std::string expected; // the first min(size, 80) bytes
        int result;
    };
    // The full list takes 4 + 6 + 1 = 11 bytes, so 11 is the smallest size that does not cut. At
    // 10, eight bytes of names and two zeros fit, which cuts "three" to "thre". At 1 there is room
    // for one zero only and the result stays 0.
    const Case cases[] = {
        {80, std::string("one\0three\0\0", 11), 10},
        {11, std::string("one\0three\0\0", 11), 10},
        {10, std::string("one\0thre\0\0", 10), 8}, // cut closes with two zeros: size - 2
        {6, std::string("one\0\0\0", 6), 4},
        {5, std::string("one\0\0", 5), 3},
        {2, std::string("\0\0", 2), 0},
        {1, std::string("\0", 1), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("size " + std::to_string(c.size));
        char buffer[80];
        std::memset(buffer, '#', sizeof buffer);
        EXPECT_EQ(GetProfileString("alpha", nullptr, "def", buffer, c.size), c.result);
        EXPECT_EQ(std::string(buffer, c.expected.size()), c.expected);
        for (size_t i = static_cast<size_t>(c.size); i < sizeof buffer; ++i) {
            ASSERT_EQ(buffer[i], '#') << "byte " << i;
        }
    }
    // The start value is one the call does not return here, so a result that was never stored
    // would be noticed.
    int result = -1;
    // A null section lists the section names, among them beta, which has no keys. Listing the keys
    // of beta then looks just like listing a section that does not exist.
    EXPECT_EQ(List(nullptr, &result), std::string("alpha\0beta\0\0", 12));
    EXPECT_EQ(result, 11);
    EXPECT_EQ(List("beta", &result), std::string(1, '\0'));
    EXPECT_EQ(result, 0);
    EXPECT_EQ(List("missing"), std::string(1, '\0'));
}

// ---- A real file ---------------------------------------------------------------------

TEST_F(ProfileTest, RewritesOnlyTheLinesThatWereWritten) {
    UseIni("; WIN.INI\n"
           "[windows]\n"
           "load=\n"
           "  Beep = yes\n"
           "\n"
           "[intl]\n"
           "; date settings\n"
           "sDate=/\n"
           "iDate=0\n"
           "odd line\n"
           "; trailing comment\n");
    struct Step {
        const char* section;
        // A null key, given with a null value, deletes the whole section.
        const char* key;
        const char* value;
        const char* file; // the whole file after the step
    };
    // The steps build on each other, so their order matters. A changed line is written afresh as
    // key=value, with the old spelling of the key but without its blanks: "  Beep = yes" becomes
    // "Beep=no". A new key goes behind the last line of its section that is neither blank nor a
    // comment, so sTime lands after "odd line" and before the trailing comment. A new section goes
    // to the end behind a blank line, and a deleted one takes its blank line along.
    const Step steps[] = {
        {"intl", "iDate", "1",
         "; WIN.INI\n[windows]\nload=\n  Beep = yes\n\n"
         "[intl]\n; date settings\nsDate=/\niDate=1\nodd line\n; trailing comment\n"},
        {"windows", "BEEP", "no",
         "; WIN.INI\n[windows]\nload=\nBeep=no\n\n"
         "[intl]\n; date settings\nsDate=/\niDate=1\nodd line\n; trailing comment\n"},
        {"windows", "device", "x",
         "; WIN.INI\n[windows]\nload=\nBeep=no\ndevice=x\n\n"
         "[intl]\n; date settings\nsDate=/\niDate=1\nodd line\n; trailing comment\n"},
        {"intl", "sTime", ":",
         "; WIN.INI\n[windows]\nload=\nBeep=no\ndevice=x\n\n"
         "[intl]\n; date settings\nsDate=/\niDate=1\nodd line\nsTime=:\n; trailing comment\n"},
        {"colors", "Window", "255 255 255",
         "; WIN.INI\n[windows]\nload=\nBeep=no\ndevice=x\n\n"
         "[intl]\n; date settings\nsDate=/\niDate=1\nodd line\nsTime=:\n; trailing comment\n"
         "\n[colors]\nWindow=255 255 255\n"},
        {"windows", "load", nullptr,
         "; WIN.INI\n[windows]\nBeep=no\ndevice=x\n\n"
         "[intl]\n; date settings\nsDate=/\niDate=1\nodd line\nsTime=:\n; trailing comment\n"
         "\n[colors]\nWindow=255 255 255\n"},
        {"WINDOWS", nullptr, nullptr,
         "; WIN.INI\n"
         "[intl]\n; date settings\nsDate=/\niDate=1\nodd line\nsTime=:\n; trailing comment\n"
         "\n[colors]\nWindow=255 255 255\n"},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(std::string(s.section) + " / " + (s.key ? s.key : "(null)"));
        EXPECT_EQ(WriteProfileString(s.section, s.key, s.value), TRUE);
        // The file is read right after the call, so each write must have reached the disk by the
        // time it returns.
        EXPECT_EQ(ReadFile(PathOf("win.ini")), s.file);
    }

    // Read back from the file alone.
    win::UseMemoryProfile();
    std::string error;
    ASSERT_TRUE(win::UseProfileFile(PathOf("win.ini"), &error)) << error;
    EXPECT_EQ(Get("intl", "iDate"), "1");
    EXPECT_EQ(Get("colors", "window"), "255 255 255");
    EXPECT_EQ(Get("windows", "Beep", "gone"), "gone");
}

TEST_F(ProfileTest, KeepsCrLfLineBreaks) {
    UseIni("[intl]\r\nsDate=/\r\niDate=0"); // the last line has no break
    EXPECT_EQ(Get("intl", "sDate"), "/");
    EXPECT_EQ(Get("intl", "iDate"), "0");
    // The new line uses the file's CR LF, and the last line must first get the break it lacks;
    // otherwise the two would run together as "iDate=0iTime=1".
    EXPECT_EQ(WriteProfileString("intl", "iTime", "1"), TRUE);
    EXPECT_EQ(ReadFile(PathOf("win.ini")), "[intl]\r\nsDate=/\r\niDate=0\r\niTime=1\r\n");
}

TEST_F(ProfileTest, MissingFileStartsEmptyAndIsCreatedByTheFirstWrite) {
    const std::string path = PathOf("new.ini");
    std::string error;
    ASSERT_TRUE(win::UseProfileFile(path, &error)) << error;
    // Loading a path that does not exist succeeds but creates nothing. This check has to come
    // before the first write.
    EXPECT_FALSE(fs::exists(path));
    EXPECT_EQ(Get("intl", "sDate", "def"), "def");
    EXPECT_EQ(WriteProfileString("intl", "sDate", "."), TRUE);
    EXPECT_EQ(ReadFile(path), "[intl]\nsDate=.\n");

    // Back in memory, the file is no longer touched.
    win::UseMemoryProfile();
    // The entries of the file do not move along into the memory profile.
    EXPECT_EQ(Get("intl", "sDate", "def"), "def");
    EXPECT_EQ(WriteProfileString("intl", "sTime", ":"), TRUE);
    EXPECT_EQ(ReadFile(path), "[intl]\nsDate=.\n");
}

TEST_F(ProfileTest, UnreadablePathIsRefusedWithItsName) {
    // This entry would still read "/" below if a refused path left the earlier profile in place.
    // The write at the end of each round does the same for the next one.
    ASSERT_EQ(WriteProfileString("intl", "sDate", "/"), TRUE);
    fs::create_directory(PathOf("dir.ini"));
    // One path is a directory, the other lies below a regular file. The second needs win.ini to
    // exist as a file, so the loop writes it before loading.
    for (const std::string& path : {PathOf("dir.ini"), PathOf("win.ini/below")}) {
        SCOPED_TRACE(path);
        WriteFile(PathOf("win.ini"), "[intl]\nsDate=.\n");
        std::string error;
        EXPECT_FALSE(win::UseProfileFile(path, &error));
        EXPECT_NE(error.find(path), std::string::npos) << error;
        EXPECT_EQ(Get("intl", "sDate", "def"), "def"); // an empty profile, as for no WIN.INI
        ASSERT_EQ(WriteProfileString("intl", "sDate", "/"), TRUE);
        EXPECT_EQ(ReadFile(PathOf("win.ini")), "[intl]\nsDate=.\n"); // held in memory
    }
    std::string error;
    EXPECT_FALSE(win::UseProfileFile("", &error));
    EXPECT_FALSE(error.empty());
    // The error pointer may be null; the path is refused all the same.
    EXPECT_FALSE(win::UseProfileFile(PathOf("dir.ini"), nullptr));
}

TEST_F(ProfileTest, FailedWriteReturnsFalseAndKeepsTheChange) {
    std::string error;
    // A missing parent directory counts as a missing file, so loading succeeds and the trouble
    // appears only with the first write.
    ASSERT_TRUE(win::UseProfileFile(PathOf("no-such-dir/win.ini"), &error)) << error;
    EXPECT_EQ(WriteProfileString("intl", "sDate", "-"), FALSE);
    // FALSE tells of the file, not of the profile: the new value is readable although it could not
    // be saved.
    EXPECT_EQ(Get("intl", "sDate"), "-");
}

TEST_F(ProfileTest, WriteThatFailsPartWayLeavesTheFileAsItWas) {
    const std::string content = "[intl]\nsDate=/\n" + std::string(200, ';') + "\n";
    UseIni(content);
    // The names are taken before the write, so a temporary file left behind by the failed one
    // would show up in the comparison.
    const std::set<std::string> names = testsupport::NamesIn(dir_);
    {
        // The limit is exactly the present size, 216 bytes. With "sTime=:" and its break the file
        // needs 224, so it cannot be written in full. The limit lives only for this block.
        testsupport::FileSizeLimit limit(content.size());
        EXPECT_EQ(WriteProfileString("intl", "sTime", ":"), FALSE);
    }
    EXPECT_EQ(ReadFile(PathOf("win.ini")), content);
    EXPECT_EQ(testsupport::NamesIn(dir_), names);
}

TEST_F(ProfileTest, WriteThroughALinkReplacesTheFileItPointsTo) {
    WriteFile(PathOf("real.ini"), "[intl]\nsDate=/\n");
    // The target is a relative name and counts from the directory of the link, not from the
    // working directory of the test.
    fs::create_symlink("real.ini", PathOf("win.ini"));
    std::string error;
    ASSERT_TRUE(win::UseProfileFile(PathOf("win.ini"), &error)) << error;
    EXPECT_EQ(WriteProfileString("intl", "sDate", "."), TRUE);
    // Renaming a new file onto the path of the link would put a regular file in its place and
    // leave real.ini unchanged.
    EXPECT_TRUE(fs::is_symlink(PathOf("win.ini")));
    EXPECT_EQ(ReadFile(PathOf("real.ini")), "[intl]\nsDate=.\n");
    EXPECT_EQ(testsupport::NamesIn(dir_), (std::set<std::string>{"real.ini", "win.ini"}));
}

// What is written reads back: a line longer than the reader takes is never written.
TEST_F(ProfileTest, WriteOfALineTheReaderWouldRefuseIsRefused) {
    UseIni("[intl]\nsDate=/\n");
    const std::string longest(win::kMaxProfileLineLength - 2, 'v'); // "k=" and the value
    EXPECT_EQ(WriteProfileString("intl", "k", (longest + "v").c_str()), FALSE);
    // The two brackets count towards the line: a name one byte short of the limit makes a header
    // one byte over it.
    EXPECT_EQ(
        WriteProfileString(std::string(win::kMaxProfileLineLength - 1, 's').c_str(), "k", "v"),
        FALSE);
    EXPECT_EQ(ReadFile(PathOf("win.ini")), "[intl]\nsDate=/\n");
    ASSERT_EQ(WriteProfileString("intl", "k", longest.c_str()), TRUE);
    std::string error;
    // One line over the limit makes the reader refuse the whole file, so loading again proves that
    // the longest line allowed was written within it.
    ASSERT_TRUE(win::UseProfileFile(PathOf("win.ini"), &error)) << error;
    EXPECT_EQ(Get("intl", "sDate"), "/");

    // A file two bytes short of the largest size read takes no new line "k=v".
    std::string full = "[intl]\n";
    // Comment lines of 100 bytes fill the file without adding keys. With a limit of 1048576 bytes
    // the loop ends at 1048507, and 66 semicolons with a break then bring it to 1048574.
    while (full.size() + 100 <= win::kMaxProfileFileSize - 2)
        full += std::string(99, ';') + "\n";
    full += std::string(win::kMaxProfileFileSize - 3 - full.size(), ';') + "\n";
    UseIni(full);
    // "k=v" and its break need 4 bytes where 2 are left. Written anyway, the file would be refused
    // as a whole at the next load.
    EXPECT_EQ(WriteProfileString("intl", "k", "v"), FALSE);
    EXPECT_EQ(ReadFile(PathOf("win.ini")), full);
}

TEST_F(ProfileTest, SurvivesBinaryGarbageAndHugeLines) {
    // The fixed seed gives the same bytes on every run, so a failure can be repeated.
    std::mt19937 random(1995);
    std::string content = "[s]\nk=v\n";
    content += std::string("z\0=1\n", 5); // a key no zero-terminated name can match
    // The letters s, k and z are left out, so the noise cannot form a second [s] section or
    // another copy of the keys checked below.
    const char alphabet[] = "[]=;'\" \t\r\n\0ab\xC4\xE4";
    for (int i = 0; i < 200000; ++i) {
        // sizeof counts the closing zero of the array as well, so a zero byte has two places among
        // the choices.
        content += alphabet[random() % (sizeof alphabet)];
    }
    // The longest line read: a key and a value of 2,047 characters each, and the '='.
    content += "\n[huge]\n" + std::string(2047, 'x') + "=" + std::string(2048, 'y') + "\n";
    UseIni(content);

    EXPECT_EQ(Get("s", "k"), "v");
    // The key in the file is two bytes long, "z" and a zero, and must not be taken for "z".
    EXPECT_EQ(Get("s", "z", "def"), "def");
    char small[8];
    // The section names depend on the noise, so nothing is compared; the call only has to cope
    // with a long list and a small buffer.
    GetProfileString(nullptr, nullptr, "", small, sizeof small);
    GetProfileString("huge", nullptr, "", small, sizeof small);
    // The name of 2,047 characters is cut to 6, followed by the two zeros of a cut list.
    EXPECT_EQ(std::string(small, 8), std::string(6, 'x') + std::string(2, '\0'));
    GetProfileString("huge", std::string(2047, 'X').c_str(), "", small, sizeof small);
    EXPECT_STREQ(small, "yyyyyyy");

    ASSERT_EQ(WriteProfileString("s", "k", "w"), TRUE);
    win::UseMemoryProfile();
    std::string error;
    ASSERT_TRUE(win::UseProfileFile(PathOf("win.ini"), &error)) << error;
    EXPECT_EQ(Get("s", "k"), "w");
    // "v" and "w" are equally long, so the same size means that no byte of the noise was dropped
    // or added by the rewrite.
    EXPECT_EQ(ReadFile(PathOf("win.ini")).size(), content.size());
}

// WIN.INI files no editor meant to write. The reader refuses only a file or a line longer
// than it takes, and then every key reads as its default; it never fails on the content: a
// line that is no section header or entry is kept as it stands and matches no name, a line
// break is LF or CR LF (a lone CR is part of its line), and every write keeps every line it
// does not change. Reading, writing and deleting stay linear in the size of the file.
TEST_F(ProfileTest, HostileFilesReadAsDocumentedAndStayWhole) {
    constexpr size_t kTenMegabytes = 10u << 20;
    // As large as a file of the kinds below may be and still be read, with room for what the
    // kinds and the test add.
    constexpr size_t kNearTheLimit = win::kMaxProfileFileSize - 4096;
    // "sLongDate=" takes 10 of the 4096 bytes a line may have, which leaves 4086 for the value.
    // One more "d" makes the case that is refused.
    const std::string longest(win::kMaxProfileLineLength - std::string("sLongDate=").size(), 'd');
    const std::string longestRead = longest.substr(0, 255); // what Get's buffer holds
    struct Read {
        const char* section;
        const char* key;
        const char* expected; // "def" is the default given
    };
    struct Case {
        const char* kind;
        // A function rather than a string, so a large file is built only when its case runs.
        std::function<std::string()> make;
        std::vector<Read> reads;
        const char* refusal = nullptr; // the reason the file is refused, null when it is read
    };
    // In the CR case the file is one single line, so it has no section intl. Among the odd lines
    // "[intl" lacks its bracket and opens nothing, while "[]" opens a section with an empty name,
    // where sDate is found. The string of the zero bytes case needs its count of 29, because it
    // would otherwise end at the first zero.
    const Case cases[] = {
        {"cut in a key",
         [] { return std::string("[intl]\nsDate=/\niDa"); },
         {{"intl", "sDate", "/"}, {"intl", "iDate", "def"}}},
        {"cut in a header",
         [] { return std::string("[intl]\nsDate=/\n[wind"); },
         {{"intl", "sDate", "/"}, {"wind", "x", "def"}}},
        {"zero bytes",
         [] { return std::string("[intl]\nsDate=/\n\0\0\0=1\niDate=1\n", 29); },
         {{"intl", "sDate", "/"}, {"intl", "iDate", "1"}}},
        {"CR line ends",
         [] { return std::string("[intl]\rsDate=/\riDate=1\r"); },
         {{"intl", "sDate", "def"}, {"intl", "iDate", "def"}}},
        {"odd lines",
         [] { return std::string("[intl\n=x\n]\n  \t \nnoequals\n[]\n sDate = / \n"); },
         {{"intl", "sDate", "def"}, {"", "sDate", "/"}, {"intl", "noequals", "def"}}},
        {"the longest line, CR LF",
         [&] { return "[intl]\r\nsLongDate=" + longest + "\r\nsDate=/\r\n"; },
         {{"intl", "sDate", "/"}, {"intl", "sLongDate", longestRead.c_str()}}},
        {"a line one byte longer",
         [&] { return "[intl]\nsLongDate=" + longest + "d\nsDate=/\n"; },
         {},
         "line 2 is longer than 4096 bytes"},
        {"100,000-character line",
         [] { return "[intl]\nsLongDate=" + std::string(100000, 'd') + "\nsDate=/\n"; },
         {},
         "line 2 is longer than 4096 bytes"},
        {"10 MB of blank lines",
         [&] { return "[intl]\nsDate=/\n" + std::string(kTenMegabytes, '\n') + "iDate=1\n"; },
         {},
         "it is larger than 1048576 bytes"},
        {"1 MB of blank lines",
         [&] { return "[intl]\nsDate=/\n" + std::string(kNearTheLimit, '\n') + "iDate=1\n"; },
         {{"intl", "sDate", "/"}, {"intl", "iDate", "1"}}},
        {"1 MB of one key",
         [&] { return "[intl]\nsDate=/\n" + testsupport::Repeat("iDate=1\n", kNearTheLimit); },
         {{"intl", "sDate", "/"}, {"intl", "iDate", "1"}}},
        {"1 MB of one section",
         [&] {
             // sDate stands only in the last copy of the section, and the first copy answers, so
             // it reads as missing.
             return testsupport::Repeat("[intl]\niDate=1\n", kNearTheLimit) + "[intl]\nsDate=/\n";
         },
         {{"intl", "iDate", "1"}, {"intl", "sDate", "def"}}},
        {"1 MB of sections",
         [&] {
             std::string text;
             // Each section has a name and value of its own, so a wrong match would return another
             // number. The loop overshoots the size by less than one entry, well within the 4096
             // bytes kept free.
             for (int i = 0; text.size() < kNearTheLimit; ++i)
                 text += "[s" + std::to_string(i) + "]\nk=" + std::to_string(i) + "\n";
             return text;
         },
         {{"s0", "k", "0"}, {"s12345", "k", "12345"}, {"intl", "sDate", "def"}}},
    };
    // The reads, writes and deletions each case makes once its file is loaded, as below.
    const auto change = [](const Case& c) {
        // The results are not checked, because this runs on the first eighth of a file, where they
        // may differ: the list of sections, for example, breaks off before s12345. The calls must
        // stay the same as those timed for the whole file, or the two times cannot be compared.
        for (const Read& r : c.reads)
            Get(r.section, r.key, "def");
        WriteProfileString("veskot", "added", "1");
        WriteProfileString("intl", "iDate", nullptr);
        Get("intl", "iDate", "def");
        WriteProfileString("intl", nullptr, nullptr);
        Get("intl", "sDate", "def");
        Get("veskot", "added");
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        const std::string content = c.make();
        // The files near the largest size read, whose time must stay linear in their size.
        const bool big = c.refusal == nullptr && content.size() >= kNearTheLimit;
        double eighthLoad = 0, eighthRest = 0;
        if (big) {
            // The cut may fall inside a line, which the reader accepts. This smaller run gives the
            // time against which the whole file, eight times as large, is measured.
            WriteFile(PathOf("win.ini"), content.substr(0, content.size() / 8));
            std::string error;
            eighthLoad = testsupport::SecondsOf(
                [&] { ASSERT_TRUE(win::UseProfileFile(PathOf("win.ini"), &error)) << error; });
            eighthRest = testsupport::SecondsOf([&] { change(c); });
        }
        // The run on the eighth has changed this file, so the full content is written again before
        // the clock starts.
        WriteFile(PathOf("win.ini"), content);
        const auto start = std::chrono::steady_clock::now();
        std::string error;
        if (c.refusal != nullptr) {
            EXPECT_FALSE(win::UseProfileFile(PathOf("win.ini"), &error));
            EXPECT_EQ(error, "cannot read profile file '" + PathOf("win.ini") + "': " + c.refusal);
            // sDate=/ stands in each refused file, so "def" shows that nothing read before the
            // refusal is kept.
            EXPECT_EQ(Get("intl", "sDate", "def"), "def");
            EXPECT_EQ(WriteProfileString("intl", "sDate", "."), TRUE);
            EXPECT_EQ(ReadFile(PathOf("win.ini")), content); // the write went to memory
            continue;
        }
        ASSERT_TRUE(win::UseProfileFile(PathOf("win.ini"), &error)) << error;
        const std::chrono::duration<double> load = std::chrono::steady_clock::now() - start;
        for (const Read& r : c.reads)
            EXPECT_EQ(Get(r.section, r.key, "def"), r.expected) << r.section << " / " << r.key;
        // A new key, then every copy of the key and of the section deleted: the rest stays.
        EXPECT_EQ(WriteProfileString("veskot", "added", "1"), TRUE);
        // The growth is exact: a break if the last line lacks one, then a blank line, the header
        // and the entry in the file's own line breaks. The 18 bytes cut inside a key become 18 + 1
        // + 18 = 37.
        EXPECT_EQ(ReadFile(PathOf("win.ini")).size(),
                  content.size() + (content.ends_with('\n') ? 0 : 1) +
                      std::string(content.starts_with("[intl]\r\n") ? "\r\n[veskot]\r\nadded=1\r\n"
                                                                    : "\n[veskot]\nadded=1\n")
                          .size());
        EXPECT_EQ(WriteProfileString("intl", "iDate", nullptr), TRUE);
        // The fallback shows that each copy of the key is gone; had only the first been deleted,
        // the next would answer now.
        EXPECT_EQ(Get("intl", "iDate", "def"), "def");
        EXPECT_EQ(WriteProfileString("intl", nullptr, nullptr), TRUE);
        // The same holds for sections: a copy left over could bring sDate back from the end of the
        // file.
        EXPECT_EQ(Get("intl", "sDate", "def"), "def");
        EXPECT_EQ(Get("veskot", "added"), "1");
        // What remains after subtracting the load time covers the reads, writes and deletions, so
        // slow loading and slow changing are told apart.
        const std::chrono::duration<double> rest = std::chrono::steady_clock::now() - start - load;
        if (big) {
            std::cout << "[ timing   ] " << c.kind << ": " << content.size() << " bytes loaded in "
                      << load.count() << " s (its first eighth " << eighthLoad
                      << " s), then read, written three times and deleted from in " << rest.count()
                      << " s (" << eighthRest << " s)\n";
            EXPECT_TRUE(testsupport::WithinLinearTime(load.count(), eighthLoad));
            EXPECT_TRUE(testsupport::WithinLinearTime(rest.count(), eighthRest));
        }
    }
}

} // namespace
