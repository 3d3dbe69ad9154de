// script_test.cpp - what the script runner does with a wrong script: the message naming the
// line, exit status 1, and nothing run after that line; and that a property error is not a
// script error; and a session run a line at a time.
#include "hostile.h"
#include "script.h"
#include "vbhost.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <iostream>
#include <iterator>
#include <random>
#include <sstream>
#include <string>

namespace {

// Scripts are run here from memory, and their exit status, output and error text are compared with
// what is expected. RunText carries out a whole run and returns the three results in this record,
// which is the only thing most tests look at. A script usually holds a further line after its
// wrong one, so that a runner that went on would leave a trace in one of the two texts. The last
// test feeds a ScriptSession line by line instead, with streams of its own.
struct Outcome {
    int status;
    std::string out;
    std::string err;
};

// The name t.vsk is what the messages begin with, so it appears in the expected texts. Scripts are
// independent of each other: in the first table a script without load is told that no library is
// loaded although scripts before it loaded one.
Outcome RunText(const std::string& script) {
    std::istringstream in(script);
    std::ostringstream out;
    std::ostringstream err;
    int status = veskot::RunScript(in, "t.vsk", out, err);
    return {status, out.str(), err.str()};
}

TEST(RunScript, StopsAtAWrongLineAndNamesIt) {
    struct Case {
        const char* script;
        // Null where the message ends in a reason that is not fixed here; then only its beginning
        // is compared.
        const char* err;
    };
    const Case cases[] = {
        {"bogus", "t.vsk:1: unknown command bogus\n"},
        {"\"load\"", "t.vsk:1: unknown command load\n"},
        {"# comment\n\nload Form1.frm",
         "t.vsk:3: cannot read Form1.frm: No such file or directory\n"},
        {"save Form1.frm", "t.vsk:1: no library is loaded (a load command must come first)\n"},
        {"load\nload", "t.vsk:2: the library is already loaded\n"},
        {"new Date1", "t.vsk:1: no library is loaded (a load command must come first)\n"},
        {"mode run", "t.vsk:1: no library is loaded (a load command must come first)\n"},
        {"load\nnew Date1\nget Date2.Text", "t.vsk:3: no control named Date2\n"},
        {"load\nnew Date1\nget Date1", "t.vsk:3: expected NAME.PROPERTY, not Date1\n"},
        {"load\nnew Date1\nset Date1.Text",
         "t.vsk:3: wrong arguments; usage: set NAME.PROPERTY VALUE\n"},
        {"load\nnew Date1\nset Date1.Text abc",
         "t.vsk:3: malformed value abc (a text is written in double quotes)\n"},
        {"load\nnew Date1 0 0 200",
         "t.vsk:2: wrong arguments; usage: new NAME [X Y W H] [CLASS]\n"},
        {"load\nnew Date1 0 0 -5 24", "t.vsk:2: W must be an integer from 0 to 32767, not -5\n"},
        {"load\nnew 1Date", "t.vsk:2: a control name is a letter, then letters, digits or _ (at "
                            "most 40), not 1Date\n"},
        {"load\nmode design",
         "t.vsk:2: design mode exists only in the design environment (runtime 0 before load)\n"},
        {"load\nnew Date1\nkey Date1 PGUP",
         "t.vsk:3: unknown key PGUP (UP DOWN LEFT RIGHT HOME END TAB RETURN ESCAPE BACK DELETE "
         "SPACE F1, a letter or a digit)\n"},
        {"load\nnew Date1\non Date1.Activate get Date1.Text",
         "t.vsk:3: Date1 has no event Activate\n"},
        {"load\nnew OK 0 0 80 24 CommandButton\non OK.Change -",
         "t.vsk:3: OK has no event Change\n"},
        {"load\nnew S 0 0 80 24 Spinner", "t.vsk:2: unknown control class \"Spinner\"\n"},
        {"load\nnew Date1\nmouse Date1 down 1 1 held",
         "t.vsk:3: only a move can be marked held; usage: mouse NAME down|up|move X Y [held]\n"},
        {"load\nnew Date1\ntype Date1 \"\xC4\x81\"",
         "t.vsk:3: text \"\xC4\x81\" has characters outside code page 1252\n"},
        {"load\nnew Date1\non Date1.Change bogus", "t.vsk:3: unknown command bogus\n"},
        {"load\nnew Date1\non Date1.Change get",
         "t.vsk:3: wrong arguments; usage: get NAME.PROPERTY\n"},
        {"clock 2024-02-30 10:00:00", "t.vsk:1: the clock cannot show 2024-02-30 10:00:00\n"},
        {"clock 2024-2-3 10:00:00", "t.vsk:1: wrong arguments; usage: clock YYYY-MM-DD HH:MM:SS\n"},
        {"hostversion 300", "t.vsk:1: host version must be written 0xNNNN, not 300\n"},
        {"runtime 2", "t.vsk:1: the run-time flag must be an integer from 0 to 1, not 2\n"},
        {"wait 3600001", "t.vsk:1: MS must be an integer from 0 to 3600000, not 3600001\n"},
        {"events maybe", "t.vsk:1: wrong arguments; usage: events on|off\n"},
        {"ini intl sDate \"/", "t.vsk:1: unterminated quoted word\n"},
        {"load\nnew D 2000 0 40 20\nshot /nonexistent-folder/x.png D",
         "t.vsk:3: D cannot be seen: no part of it lies on the screen\n"},
        {"shot /nonexistent-folder/x.png", nullptr},
    };
    for (const Case& c : cases) {
        // The leading line feed ends the script's last line, which the table leaves open. If the
        // runner went on, the second bogus would add a message of its own and the exact comparison
        // would fail.
        Outcome run = RunText(std::string(c.script) + "\nbogus after the error");
        EXPECT_EQ(run.status, 1) << c.script;
        if (c.err != nullptr)
            EXPECT_EQ(run.err, c.err) << c.script;
        else
            EXPECT_TRUE(run.err.starts_with("t.vsk:1: cannot write /nonexistent-folder/x.png: "))
                << run.err;
    }
}

// Scripts no editor meant to write: the run stops at the first line that is no script text,
// naming it, and a script of many megabytes runs in linear time.
TEST(RunScript, StopsAtTheFirstLineOfAHostileScript) {
    constexpr size_t kTenMegabytes = 10u << 20;
    // The seed is fixed and the C++ standard defines the generator's sequence, so the same bytes
    // come out in each run. The expected 0x0C below depends on this seed and on one draw per byte.
    std::mt19937 random(1995);
    std::string binary = "load\n";
    for (int i = 0; i < 1 << 20; ++i)
        binary += static_cast<char>(random());
    struct Case {
        const char* kind;
        // A std::string, because a script with zero bytes would end at the first of them as a C
        // string.
        std::string script;
        std::string err;
    };
    // Columns count bytes from 1: in set Date1.Tag "Gr the opening quote is byte 15 and the r byte
    // 17, which puts 0xFC at 18. The e after 0xDF is written \x65 because a plain e would be read
    // as another hex digit of that escape. The length limit holds for comments as well, as the
    // 100,000-character line shows.
    const Case cases[] = {
        {"zero bytes", "load\n" + std::string(100, '\0'), "t.vsk:2: NUL byte in the line\n"},
        {"binary", binary, "t.vsk:2: control character 0x0C in the line\n"},
        {"CR line ends", "load\rnew Date1\rget Date1.Text\r",
         "t.vsk:1: a carriage return without a line feed (lines end in LF or CR LF)\n"},
        {"other control characters", "load\nnew Date1\x1B[0m\n",
         "t.vsk:2: control character 0x1B in the line\n"},
        {"code page 1252 bytes", "load\nnew Date1\nset Date1.Tag \"Gr\xFC\xDF\x65\"\n",
         "t.vsk:3: the line is not UTF-8 text (byte 0xFC at column 18)\n"},
        {"a cut UTF-8 sequence", "load\nnew Date1\nset Date1.Tag \"\xC3",
         "t.vsk:3: the line is not UTF-8 text (byte 0xC3 at column 16)\n"},
        {"100,000-character line", "load\n# " + std::string(100000, 'x') + "\n",
         "t.vsk:2: the line is longer than 65536 bytes\n"},
        {"10 MB in one line", "load\nnew Date1\nset Date1.Tag \"" + std::string(kTenMegabytes, 'x'),
         "t.vsk:3: the line is longer than 65536 bytes\n"},
        {"cut inside a quoted word", "load\nnew Date1\nset Date1.Tag \"abc",
         "t.vsk:3: unterminated quoted word\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        Outcome run = RunText(c.script + "\nbogus after the error");
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(run.err, c.err);
    }
}

TEST(RunScript, RunsTenMegabytesInLinearTime) {
    const std::string script =
        "load\nnew Date1\nset Date1.Text \"1/2/2000\"\n" +
        testsupport::Repeat("get Date1.Month    # " + std::string(40, '.') + "\n\n", 10u << 20);
    // The cut is made just after the last line feed at or before one eighth of the size. A line
    // feed at index 99 with an eighth of 110 would give the first 100 bytes. A cut inside a line
    // could leave a wrong command, which would end the run early and spoil the timing.
    const std::string eighth = script.substr(0, script.rfind('\n', script.size() / 8) + 1);
    const double eighthSeconds = testsupport::SecondsOf([&] { RunText(eighth); });
    Outcome run;
    const double seconds = testsupport::SecondsOf([&] { run = RunText(script); });
    std::cout << "[ timing   ] " << script.size() << " bytes of script run in " << seconds
              << " s (its first eighth " << eighthSeconds << " s)\n";
    EXPECT_EQ(run.status, 0) << run.err;
    // A # follows each get, so counting them counts the values printed. Each value takes two
    // bytes, a one-digit month and a line feed.
    EXPECT_EQ(run.out.size(), std::count(script.begin(), script.end(), '#') * 2);
    EXPECT_TRUE(testsupport::WithinLinearTime(seconds, eighthSeconds));
}

// Returns the file's bytes unchanged, or an empty string if it cannot be opened; callers must
// check for that themselves.
std::string FileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The library's help file is there once the library is: a topic asked for opens its window,
// which the screen then shows.
TEST(RunScript, HelpOpensTheLibrarysTopic) {
    // Two names, because both pictures are compared after the second run and one name would let it
    // overwrite the first.
    const std::string shown = testing::TempDir() + "help_shown.png";
    const std::string plain = testing::TempDir() + "help_plain.png";
    Outcome run = RunText("load\nnew Date1\nhelp Date1 1 14\nshot " + shown + "\n");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "help \"VESKOT.HLP\" context 5\n");
    ASSERT_EQ(RunText("load\nnew Date1\nshot " + plain + "\n").status, 0);
    const std::string withHelp = FileText(shown), without = FileText(plain);
    // An empty text would differ from any picture, and the comparison below would then pass
    // without a second picture to compare.
    ASSERT_FALSE(without.empty());
    EXPECT_NE(withHelp, without) << "no help window on the screen";
}

// The same get stands before and after the wrong line, so a second -1 would show that the run went
// on.
TEST(RunScript, PrintsNothingAfterTheWrongLine) {
    Outcome run = RunText("load\nnew Date1\nget Date1.Month\nbogus\nget Date1.Month\n");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.out, "-1\n");
}

TEST(RunScript, GoesOnAfterAPropertyError) {
    Outcome run = RunText("load\nnew Date1\nset Date1.DateSerial 1\nget Date1.Month\n");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    // The property error goes to the output, not to the error stream, and leaves the status at 0.
    // Ten characters are exactly the length of the expected beginning.
    EXPECT_EQ(run.out.substr(0, 10), "error 383:");
    // The line feed before -1 makes sure that it is a whole line, printed by the get after the
    // failed set.
    EXPECT_TRUE(run.out.ends_with("\n-1\n")) << run.out;
}

// The value is wrong only once the handler's set is carried out, so the message names the handler
// as well. Its line is 3, where the handler was written, not 4, where the text was changed.
TEST(RunScript, ReportsAWrongHandlerAtItsOnLine) {
    Outcome run = RunText("load\nnew Date1\non Date1.Change set Date1.Text abc\nset Date1.Text "
                          "\"1.1.2000\"\nget Date1.Year\n");
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err, "t.vsk:3: malformed value abc (a text is written in double quotes) (in "
                       "the handler of Date1.Change)\n");
    EXPECT_EQ(run.out, "");
}

// Each handler moves the focus to the other control, which raises the other handler again. Only
// the nesting limit ends this. The test leaves open which line and which handler the message
// names.
TEST(RunScript, EndsHandlersThatRaiseEachOtherForever) {
    Outcome run = RunText("load\nnew Date1\nnew Date2 0 30 200 24\non Date1.GotFocus focus Date2\n"
                          "on Date2.GotFocus focus Date1\nfocus Date1\n");
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.err.starts_with("t.vsk:")) << run.err;
    EXPECT_NE(run.err.find(": event handlers nested more than 8 deep (in the handler of "),
              std::string::npos)
        << run.err;
}

// The second on writes the event as CHANGE, so removal must find the handler whatever the case of
// its letters. Were it still there, setting the text would print a year.
TEST(RunScript, RemovesAHandlerWithADash) {
    Outcome run = RunText("load\nnew Date1\non Date1.Change get Date1.Year\non Date1.CHANGE -\n"
                          "set Date1.Text \"1.1.2000\"\n");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.out, "");
}

} // namespace

namespace {

// Lines handed over one at a time run as the lines of a script do: numbered in turn, the
// state kept from line to line, empty lines and comments passed over, and nothing run once
// a line failed.
TEST(ScriptSession, RunsLinesInTurnAndStopsAtTheFirstWrongOne) {
    // The streams are declared outside the block because the session writes to them and they are
    // read after it has ended.
    std::ostringstream out, err;
    {
        veskot::ScriptSession session("s.vsk", out, err);
        for (const char* line : {"load", "new Date1", "", "# a comment",
                                 "set Date1.Text \"1/2/1995 21:05:07\"", "get Date1.Text"})
            EXPECT_TRUE(session.Run(line)) << line;
        // Six lines came before, the empty one and the comment included, so this one is number 7.
        EXPECT_FALSE(session.Run("get Date2.Text"));
        EXPECT_FALSE(session.Run("get Date1.Text")) << "nothing runs after a failed line";
    }
    // The date is Monday 2 January 1995: the text is read month first and shown day first. One
    // line of output also proves that the get after the failure printed nothing.
    EXPECT_EQ(out.str(), "\"Mon 2/01/95 9:05:07 PM\"\n");
    EXPECT_EQ(err.str(), "s.vsk:7: no control named Date2\n");
    EXPECT_FALSE(vb::IsLoaded()) << "the session resets the host when it ends";
}

} // namespace
