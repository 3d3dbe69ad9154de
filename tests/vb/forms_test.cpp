// forms_test.cpp - form files with the real DateEdit control: every saved property through
// save and load, the creation order that keeps a stored Format, wrong files that name their
// line and load nothing, several controls and Labels on one form, and a property that only
// the control keeps, set once the control exists.
#include "dateedit.h"
#include "hostile.h"
#include "vbhost.h"
#include "winhost.h"

#include <gtest/gtest.h>

#include <algorithm>

#include <chrono>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <iterator>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// A folder of this process's own under the temporary folder, ending in '/', so that test
// runs of other builds at the same time never share a file; each test removes it again.
std::string ScratchFolder() {
    const std::filesystem::path path =
        std::filesystem::path(testing::TempDir()) / ("veskot-forms-" + std::to_string(getpid()));
    // Creating a folder that already exists is no error, so a test may call this several times and
    // gets the same folder, with its files still in it.
    std::filesystem::create_directories(path);
    return path.string() + "/";
}

// The tests drive the host through these helpers. They are static because they hold no state of
// their own: the loaded form, its controls and the library belong to the vb host, which is why a
// test can call Restart in the middle and go on as if in a new run.
class FormFile : public testing::Test {
protected:
    void SetUp() override { Restart(); }
    // The host is reset first, so no form is left when the folder goes. ScratchFolder creates the
    // folder if the test had no use for it, so there is one to remove in either case.
    void TearDown() override {
        vb::Reset();
        std::filesystem::remove_all(ScratchFolder());
    }

    // Puts the host back to its starting state and loads the DateEdit library again. Whatever a
    // test wants to carry across this call must be in a string or a file. It returns void because
    // the ASSERT macros need that.
    static void Restart() {
        vb::Reset();
        win::UseVirtualClock(true);
        const vb::Library library = {&VeskotResources, VeskotLibMain, VBINITCC, WEP};
        ASSERT_TRUE(vb::LoadLibrary(library, 0x0300, true));
    }

    // Loads under the fixed name test.frm, which is the name the expected error messages begin
    // with. The message pump then runs, so that messages posted during the load are handled before
    // a test looks at the result.
    static void Load(const std::string& text) {
        std::string error;
        ASSERT_TRUE(vb::LoadFormText(text, "test.frm", &error)) << error;
        win::PumpMessages();
    }

    // Uses EXPECT because a function with a result cannot hold an ASSERT. After a failed save the
    // test goes on with whatever text there is, and the error is in the log.
    static std::string Saved() {
        std::string text, error;
        EXPECT_TRUE(vb::SaveFormText(&text, &error)) << error;
        return text;
    }

    // The result is a variant, and two variants are equal only if they hold the same type as well
    // as the same value. The expected side must therefore be a bool for a Boolean, an int32_t for
    // a whole number or an enumeration, and a float for a position or size in twips.
    static vb::Value Get(const std::string& control, const std::string& property) {
        vb::Value value;
        HCTL hctl = vb::FindControl(control);
        EXPECT_NE(hctl, 0u) << control;
        EXPECT_EQ(vb::GetProperty(hctl, property, &value), 0) << control << '.' << property;
        return value;
    }

    // Gives the control's own record, to check state that no property shows. The cast checks
    // nothing, so the name must be that of a DateEdit on the loaded form.
    static const DATEEDITDATA& Record(const std::string& control) {
        return *static_cast<const DATEEDITDATA*>(vb::ControlRecord(vb::FindControl(control)));
    }
};

std::string Form(const std::string& body) {
    return "VERSION 2.00\nBegin Form Form1\n" + body + "End\n";
}

// Spacing, order, number style and comments are exactly those the saver writes, since tests
// compare this text with a save byte for byte. Many values differ from the defaults, such as
// TimeStep 15 against 1 or ShowButtons 0 against True, so a property lost on the way shows up. A
// new saved property belongs here and in the expected map of the first test.
const char kEveryProperty[] = R"(VERSION 2.00
Begin Form Main
   Caption         =   "All ""saved"" values"
   ClientHeight    =   4500
   ClientLeft      =   600
   ClientTop       =   450
   ClientWidth     =   6000
   BackColor       =   &H00C0C0C0&
   ForeColor       =   &H00800000&
   Begin DateEdit Date1
      Left            =   -150
      Top             =   300
      Height          =   450
      Width           =   3000
      Tag             =   "a ""quoted"" tag"
      Enabled         =   0  'False
      Visible         =   0  'False
      HelpContextID   =   42
      MousePointer    =   3  'I-Beam
      TabIndex        =   0
      TimeStep        =   15
      TabStop         =   0  'False
      BorderStyle     =   0  'None
      Alignment       =   2  'Centre
      FontBold        =   0  'False
      FontItalic      =   -1  'True
      FontName        =   "Arial"
      FontSize        =   12.5
      FontStrikethru  =   -1  'True
      FontUnderline   =   -1  'True
      BackColor       =   &H00FF8000&
      ForeColor       =   &H000000FF&
      TimeResolution  =   1  'Minutes
      Format          =   "dddd, d mmmm yyyy hh:mm"
      ShowButtons     =   0  'False
      KeyboardEntry   =   0  'False
      WrapAround      =   -1  'True
      DataSource      =   "Data1"
      DataField       =   "Born"
      Language        =   "deu"
      DragMode        =   1  'Automatic
   End
End
)";

// The values are checked through the properties and the file through its text, because a property
// that is both misread and miswritten could still give the right text.
TEST_F(FormFile, EverySavedPropertySurvivesSaveAndLoad) {
    // The types matter as much as the values: -150 is a float because Left is in twips, while the
    // colour &H00FF8000& is a whole number.
    const std::map<std::string, vb::Value> expected = {
        {"Left", -150.0f},
        {"Top", 300.0f},
        {"Height", 450.0f},
        {"Width", 3000.0f},
        {"Tag", std::string("a \"quoted\" tag")},
        {"Enabled", false},
        {"Visible", false},
        {"HelpContextID", int32_t{42}},
        {"MousePointer", int32_t{3}},
        {"TabIndex", int32_t{0}},
        {"TimeStep", int32_t{15}},
        {"TabStop", false},
        {"BorderStyle", int32_t{0}},
        {"Alignment", int32_t{2}},
        {"FontBold", false},
        {"FontItalic", true},
        {"FontName", std::string("Arial")},
        {"FontSize", 12.5f},
        {"FontStrikethru", true},
        {"FontUnderline", true},
        {"BackColor", int32_t{0x00FF8000}},
        {"ForeColor", int32_t{0x000000FF}},
        {"TimeResolution", int32_t{1}},
        {"Format", std::string("dddd, d mmmm yyyy hh:mm")},
        {"ShowButtons", false},
        {"KeyboardEntry", false},
        {"WrapAround", true},
        {"DataSource", std::string("Data1")},
        {"DataField", std::string("Born")},
        {"Language", std::string("deu")},
        {"DragMode", int32_t{1}},
    };
    // Runs once after each load, and the text passed in tells in a failure message which of the
    // two passes went wrong.
    auto check = [&](const char* when) {
        for (const auto& [name, value] : expected)
            EXPECT_EQ(Get("Date1", name), value) << name << ' ' << when;
        char caption[64];
        GetWindowText(vb::FormWindow(), caption, sizeof caption);
        EXPECT_STREQ(caption, "All \"saved\" values") << when;
        RECT client;
        GetClientRect(vb::FormWindow(), &client);
        // The client size in the file is in twips, 15 to a pixel here: 6000 / 15 = 400 wide and
        // 4500 / 15 = 300 high.
        EXPECT_EQ(client.right, 400) << when;
        EXPECT_EQ(client.bottom, 300) << when;
    };

    Load(kEveryProperty);
    check("after loading");
    // Written in the model's order, so the file reads back as it was written.
    EXPECT_EQ(Saved(), kEveryProperty);

    // Only this string crosses the restart, so what the second check finds can have come from
    // nowhere but the saved text.
    std::string saved = Saved();
    Restart();
    Load(saved);
    check("after saving and loading");
    EXPECT_EQ(Saved(), saved);
}

TEST_F(FormFile, PropertiesSetByCodeAreSavedAndRestored) {
    // Position and size are given in pixels here but read back in twips: a left edge of 10 pixels
    // returns below as 10 * 15 = 150.
    HCTL hctl = vb::CreateControl("DateEdit", "Date1", 10, 20, 200, 24, nullptr);
    ASSERT_NE(hctl, 0u);
    // Choosing option 2 puts "ttttt" into Format, and it is this text that the reloaded control is
    // asked for below.
    ASSERT_EQ(vb::SetProperty(hctl, "FormatOption", int32_t{2}), 0);
    ASSERT_EQ(vb::SetProperty(hctl, "TimeStep", int32_t{-7}), 0); // any 16-bit value is kept
    ASSERT_EQ(vb::SetProperty(hctl, "Tag", std::string("x")), 0);
    std::string saved = Saved();

    Restart();
    Load(saved);
    EXPECT_EQ(Get("Date1", "Format"), vb::Value(std::string("ttttt")));
    EXPECT_EQ(Get("Date1", "TimeStep"), vb::Value(int32_t{-7}));
    EXPECT_EQ(Get("Date1", "Tag"), vb::Value(std::string("x")));
    EXPECT_EQ(Get("Date1", "Left"), vb::Value(150.0f));
    EXPECT_EQ(Saved(), saved);
}

// Format comes before Language and TimeResolution in this file, yet all three must shape the
// result, whatever order the control learns of them in.
TEST_F(FormFile, StoredFormatAndLanguageShapeTheFieldsFromTheStart) {
    Load(Form("   Begin DateEdit Date1\n"
              "      Format = \"dddd ttttt\"\n"
              "      Language = \"German\"\n"
              "      TimeResolution = 1\n"
              "   End\n"));
    // HM_CREATED found a Format and left it; the control compiled the stored one.
    EXPECT_EQ(Get("Date1", "Format"), vb::Value(std::string("dddd ttttt")));
    const DATEEDITDATA& data = Record("Date1");
    // Zero here means that the stored text is in force and no numbered option has replaced it.
    EXPECT_EQ(data.nFormatOption, 0);
    // Fatal on purpose: with no compiled field, the first entry of aFields read next would mean
    // nothing.
    ASSERT_GT(data.cFields, 0);
    EXPECT_EQ(data.aFields[0].nKind, FLD_WDAY_NAME);
    EXPECT_EQ(data.fNoSeconds, 1);
    HCTL hctl = vb::FindControl("Date1");
    // The input is read month first. 4 March 2024 is a Monday, hence Montag in German, while 3
    // April would give Mittwoch. The time shows no seconds because TimeResolution is 1.
    ASSERT_EQ(vb::SetProperty(hctl, "Text", std::string("3/4/2024 10:15")), 0);
    EXPECT_EQ(Get("Date1", "Text"), vb::Value(std::string("Montag 10:15 AM")));
}

// Here Format is missing, the opposite of the test above: the control must supply its own default
// text and compile it, which the field count at the end proves.
TEST_F(FormFile, PropertiesTheFileLeavesOutGetTheirDefaults) {
    Load(Form("   Begin DateEdit Date1\n   End\n"));
    EXPECT_EQ(Get("Date1", "Format"), vb::Value(std::string("ddd ddddd ttttt")));
    EXPECT_EQ(Get("Date1", "Language"), vb::Value(std::string("default")));
    EXPECT_EQ(Get("Date1", "TimeStep"), vb::Value(int32_t{1}));
    EXPECT_EQ(Get("Date1", "ShowButtons"), vb::Value(true));
    EXPECT_EQ(Get("Date1", "BorderStyle"), vb::Value(int32_t{1}));
    EXPECT_EQ(Get("Date1", "FontName"), vb::Value(std::string("MS Sans Serif")));
    EXPECT_GT(Record("Date1").cFields, 0);
}

// Basic writes a comment after a Boolean or an enumeration; the reader skips any comment, also
// after a text, whose quotes may hold the comment character themselves.
TEST_F(FormFile, BasicCommentsAfterValuesAreSkipped) {
    // The four lines differ in where the comment begins: after two blanks, directly behind a
    // number, after a text that itself holds apostrophes, and directly behind a closing quote with
    // nothing following. An apostrophe between the quotes belongs to the value, so "it's" stays
    // whole.
    Load(Form("   Begin DateEdit Date1\n"
              "      WrapAround      =   -1  'True\n"
              "      BorderStyle     =   0'None\n"
              "      Format          =   \"d 'x'\"  ' a comment with \"quotes\"\n"
              "      Tag             =   \"it's\"'\n"
              "   End\n"));
    EXPECT_EQ(Get("Date1", "WrapAround"), vb::Value(true));
    EXPECT_EQ(Get("Date1", "BorderStyle"), vb::Value(int32_t{0}));
    EXPECT_EQ(Get("Date1", "Format"), vb::Value(std::string("d 'x'")));
    EXPECT_EQ(Get("Date1", "Tag"), vb::Value(std::string("it's")));
}

TEST_F(FormFile, WrongFileNamesItsLineAndLoadsNothing) {
    const std::string good = "   Begin DateEdit New1\n      TimeStep = 5\n   End\n";
    struct Case {
        std::string text;
        std::string error; // the start of the message
    };
    // Some rules show only in the messages. Names are compared without regard to case, so new1
    // clashes with New1 and timestep repeats TimeStep. A comment is taken off before the value is
    // judged, so 'True alone leaves no value. A missing End is reported at the line of its Begin,
    // not at the end of the file.
    const Case cases[] = {
        {"", "test.frm:1: expected VERSION 2.00"},
        {"VERSION 3.00\n", "test.frm:1: unsupported form version 3.00"},
        {"VERSION 2.00\nBegin Dialog D\nEnd\n", "test.frm:2: expected Begin Form NAME"},
        {Form(good + "   Frobnicate\n"), "test.frm:6: expected NAME = VALUE, Begin or End"},
        {Form(good + "   Begin Spinner S1\n   End\n"), "test.frm:6: unknown control class Spinner"},
        {Form(good + "   Begin DateEdit 1st\n   End\n"), "test.frm:6: \"1st\" is not a valid"},
        {Form(good + "   Begin DateEdit new1\n   End\n"), "test.frm:6: the name new1 is already"},
        {Form(good + "   Begin DateEdit D\n      Colour = 5\n   End\n"),
         "test.frm:7: DateEdit has no property Colour"},
        {Form(good + "   Begin DateEdit D\n      Text = \"1.2.2024\"\n   End\n"),
         "test.frm:7: Text is not kept in a form"},
        {Form(good + "   Begin DateEdit D\n      TimeStep = 1\n      timestep = 2\n   End\n"),
         "test.frm:8: TimeStep is given twice"},
        {Form(good + "   Begin DateEdit D\n      Alignment = 3\n   End\n"),
         "test.frm:7: bad value 3 for Alignment (from 0 to 2)"},
        {Form(good + "   Begin DateEdit D\n      ShowButtons = 1\n   End\n"),
         "test.frm:7: bad value 1 for ShowButtons (-1 or 0 is expected)"},
        {Form(good + "   Begin DateEdit D\n      TimeStep = 40000\n   End\n"),
         "test.frm:7: bad value 40000 for TimeStep (Overflow)"},
        {Form(good + "   Begin DateEdit D\n      TimeStep = \"5\"\n   End\n"),
         "test.frm:7: bad value \"5\" for TimeStep (a whole number is expected)"},
        {Form(good + "   Begin DateEdit D\n      Format = ddd\n   End\n"),
         "test.frm:7: bad value ddd for Format (a text in double quotes is expected)"},
        {Form(good + "   Begin DateEdit D\n      Format = \"ddd\n   End\n"),
         "test.frm:7: a text without its closing quote"},
        {Form(good + "   Begin DateEdit D\n      Format = \"d\" x\n   End\n"),
         "test.frm:7: text after the closing quote"},
        {Form(good + "   Begin DateEdit D\n      WrapAround =   'True\n   End\n"),
         "test.frm:7: a property without a value"},
        {Form(good + "   Begin DateEdit D\n      TimeStep = 1 2 'x\n   End\n"),
         "test.frm:7: bad value 1 2 (texts go in double quotes)"},
        {Form(good + "   Begin DateEdit D\n      BorderStyle = 2\n   End\n"),
         "test.frm:7: bad value 2 for BorderStyle (Invalid property value)"},
        {Form(good + "   Begin DateEdit D\n      BackColor = &H01000000&\n   End\n"),
         "test.frm:7: bad value &H01000000& for BackColor (Invalid property value)"},
        {Form(good + "   Begin DateEdit D\n      Width = -15\n   End\n"),
         "test.frm:7: bad value -15 for Width (Invalid property value)"},
        {Form(good + "   Begin DateEdit D\n      Left = 12abc\n   End\n"),
         "test.frm:7: bad value 12abc for Left"},
        {Form(good + "   Begin DateEdit D\n      Begin DateEdit E\n"),
         "test.frm:7: a DateEdit cannot hold other controls"},
        {Form(good + "   Begin Form F2\n"), "test.frm:6: a form cannot hold another form"},
        {Form(good + "   Caption = \"late\"\n"),
         "test.frm:6: the form's properties come before its controls"},
        {Form("   Height = 100\n"), "test.frm:3: a form has no property Height"},
        {Form(good + "   \x01\x02garbage\n"), "test.frm:6: unexpected control character"},
        {Form(good + "   Tag = \"" + std::string(100000, 'x') + "\"\n"),
         "test.frm:6: the line is longer than"},
        {"VERSION 2.00\nBegin Form F\n" + good + "   Begin DateEdit D\n      TimeStep = 2\n",
         "test.frm:6: Begin DateEdit D has no End"},
        {"VERSION 2.00\nBegin Form F\n" + good, "test.frm:2: Begin Form has no End"},
    };
    // There has to be a form already, so that a refused file has something it could damage.
    Load(Form("   Begin DateEdit Date1\n      Format = \"ttttt\"\n   End\n"));
    const std::string before = Saved();
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(vb::LoadFormText(c.text, "test.frm", &error)) << c.error;
        // Compares only as many characters as the case gives, because some expected texts stop
        // before the end of the message.
        EXPECT_EQ(error.substr(0, c.error.size()), c.error);
        EXPECT_EQ(vb::FindControl("New1"), 0u) << c.error;
        // The form is the same after every case, so the cases do not depend on their order.
        EXPECT_EQ(Saved(), before) << c.error;
    }
}

std::string ReplaceAll(std::string text, const std::string& from, const std::string& to) {
    // The search goes on behind the inserted text, so a replacement that contains the searched
    // text is not found again: turning "\n" into "\r\n" would otherwise never end. For the same
    // reason the searched text must not be empty.
    for (size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size())
        text.replace(at, from.size(), to);
    return text;
}

// What follows the form's last End is its code: kept as it is (blank lines, CR LF, a line
// without its end, text no form line could hold) and written after the form's End on saving.
TEST_F(FormFile, CodeAfterTheFormsEndIsKeptByteForByte) {
    const std::string form = Form("   Begin DateEdit Date1\n   End\n");
    // The last text looks like a control of the form and has no final line break. It must still be
    // taken as code, because the form's own End has already been read.
    const std::string codes[] = {
        "",
        "\nSub Form_Load ()\r\n  Date1.Text = \"now\"  ' a comment\r\nEnd Sub\r\n\n",
        "Begin DateEdit NotAControl\n\tx = 1 _\n   + 2\nEnd",
    };
    for (const std::string& code : codes) {
        Load(form + code);
        vb::FormCode section = vb::FormCodeSection();
        EXPECT_EQ(section.text, code);
        EXPECT_EQ(section.firstLine, 6);
        const std::string saved = Saved();
        // Fatal because the subtraction below is unsigned: a save shorter than the code would wrap
        // round to a huge position.
        ASSERT_GE(saved.size(), code.size());
        EXPECT_EQ(saved.substr(saved.size() - code.size()), code);
        // What is left in front of the code must end with the form's End line, so saving adds no
        // blank line between the two.
        EXPECT_TRUE(saved.substr(0, saved.size() - code.size()).ends_with("\nEnd\n"));
    }
    // A file that is refused keeps the code there was.
    std::string error;
    // X is no property of a form, so the file is refused on its third line and its own code, Sub
    // A, must not replace the code kept from the last turn of the loop.
    EXPECT_FALSE(
        vb::LoadFormText("VERSION 2.00\nBegin Form F\nX = 1\nEnd\nSub A ()\n", "t", &error));
    EXPECT_EQ(vb::FormCodeSection().text, codes[2]);
}

// Files no editor meant to write, made here on disk: each gives the error that names the
// file and the line, or loads completely, and a refused one leaves the form as it was.
TEST_F(FormFile, HostileFilesAreRefusedWithTheirLineOrLoadWhole) {
    constexpr size_t kTenMegabytes = 10u << 20;
    const std::string control = "   Begin DateEdit Date1\n      TimeStep = 5\n   End\n";
    const std::string good = Form(control);
    // A control takes 27 characters plus the digits of its number, so at most 33 with six digits.
    // Dividing ten megabytes by 33 therefore gives a file of nearly that size.
    auto many = [](size_t count) {
        std::string body;
        for (size_t i = 0; i < count; ++i)
            body += "   Begin DateEdit D" + std::to_string(i) + "\n   End\n";
        return body;
    };
    // The same with a Tag of the given length, to make long lines and large files out of few
    // controls.
    auto tagged = [](size_t count, size_t tagLength) {
        std::string body;
        for (size_t i = 0; i < count; ++i)
            body += "   Begin DateEdit D" + std::to_string(i) + "\n      Tag = \"" +
                    std::string(tagLength, 'x') + "\"\n   End\n";
        return body;
    };
    auto tag = [](const std::string& control) {
        vb::Value value;
        vb::GetProperty(vb::FindControl(control), "Tag", &value);
        return std::get<std::string>(value);
    };
    // The buffer cuts a caption after 31 characters, which is ample for the five bytes that the
    // one case using it compares.
    auto caption = [&] {
        char text[32];
        GetWindowText(vb::FormWindow(), text, sizeof text);
        return std::string(text);
    };
    // The fixed seed makes the same bytes in every run, so a failure can be repeated.
    std::mt19937 random(1995);
    // The length is given because the text ends in zero bytes, at which a plain literal would
    // stop. The literal is split after \x7F because the E that follows is a hexadecimal digit and
    // would be read as part of the escape.
    std::string binary = std::string("\x7F"
                                     "ELF\x02\x01\x01\0\0\0",
                                     10);
    // With the ten bytes in front, the file is just over the one megabyte from which the loop
    // below also measures the time.
    for (int i = 0; i < 1 << 20; ++i)
        binary += static_cast<char>(random());

    // The text comes from a function so that a file of many megabytes exists in memory only while
    // its own case runs. Unlike in the test of wrong files above, the error is the complete
    // message.
    struct Case {
        const char* kind;
        std::function<std::string()> make;
        std::string error;           // after "PATH:", empty when the file loads
        std::function<void()> check; // of a loaded file
    };
    const Case cases[] = {
        {"empty", [&] { return ""; }, "1: expected VERSION 2.00", nullptr},
        {"cut inside a text", [&] { return Form("   Begin DateEdit D\n      Format = \"dd.mm"); },
         "4: a text without its closing quote", nullptr},
        {"cut after a Begin", [&] { return "VERSION 2.00\nBegin Form F\n   Begin DateEdit D\n"; },
         "3: Begin DateEdit D has no End", nullptr},
        {"zero bytes", [&] { return "VERSION 2.00\nBegin Form F\n" + std::string(4096, '\0'); },
         "3: a zero byte (a form file is text)", nullptr},
        {"binary", [&] { return binary; }, "1: unexpected control character 0x02", nullptr},
        {"UTF-8 byte order mark", [&] { return "\xEF\xBB\xBF" + good; },
         "1: a UTF-8 byte order mark (a form file is code page 1252 text)", nullptr},
        {"CR line ends", [&] { return ReplaceAll(good, "\n", "\r"); },
         "1: a carriage return without a line feed (lines end in LF or CR LF)", nullptr},
        {"a lone CR inside a line", [&] { return Form("   Caption = \"a\rb\"\n"); },
         "3: a carriage return without a line feed (lines end in LF or CR LF)", nullptr},
        {"CR LF line ends", [&] { return ReplaceAll(good, "\n", "\r\n"); }, "",
         [&] { EXPECT_EQ(Get("Date1", "TimeStep"), vb::Value(int32_t{5})); }},
        {"LF and CR LF mixed", [&] { return ReplaceAll(good, "5\n", "5\r\n"); }, "",
         [&] { EXPECT_EQ(Get("Date1", "TimeStep"), vb::Value(int32_t{5})); }},
        {"high bytes in a text",
         [&] { return Form("   Caption = \"\xC4\xE4\xFF\x80\x81\"\n" + control); }, "",
         [&] { EXPECT_EQ(caption(), "\xC4\xE4\xFF\x80\x81"); }},
        {"high bytes in a name", [&] { return Form("   Begin DateEdit D\xE4t\n   End\n"); },
         "3: \"D\xE4t\" is not a valid control name", nullptr},
        {"100,000-character line", [&] { return Form(tagged(1, 100000)); },
         "4: the line is longer than 70000 characters", nullptr},
        {"longest line allowed", [&] { return Form(tagged(1, 70000 - 18)); }, "",
         [&] { EXPECT_EQ(tag("D0").size(), 70000u - 18); }},
        {"10 MB of blank lines", [&] { return Form(control + std::string(kTenMegabytes, '\n')); },
         "", [&] { EXPECT_EQ(vb::Controls().size(), 1u); }},
        {"10 MB in one line",
         [&] { return Form("   Caption = \"" + std::string(kTenMegabytes, 'x') + "\"\n"); },
         "3: the line is longer than 70000 characters", nullptr},
        {"10 MB of controls", [&] { return Form(many(kTenMegabytes / 33)); },
         "513: a form holds at most 255 controls", nullptr},
        {"10 MB of one property",
         [&] {
             return Form("   Begin DateEdit D\n" +
                         testsupport::Repeat("      TimeStep = 5\n", kTenMegabytes));
         },
         "5: TimeStep is given twice", nullptr},
        {"10 MB of long texts in 150 controls", [&] { return Form(tagged(150, 69000)); }, "",
         [&] {
             // 150 controls with 69,000 characters each make about ten megabytes while staying
             // below both limits, 255 controls and 70,000 characters a line. The last control is
             // checked because it shows that the file was read to its end.
             EXPECT_EQ(vb::Controls().size(), 150u);
             EXPECT_EQ(tag("D149"), std::string(69000, 'x'));
         }},
        {"a Format longer than the control compiles",
         [&] {
             return Form("   Begin DateEdit D\n      Format = \"" +
                         testsupport::Repeat("dd ", 300) + "\"\n   End\n");
         },
         "",
         [&] {
             // Compiled from its first 79 characters, kept whole.
             EXPECT_EQ(Get("D", "Format"), vb::Value(testsupport::Repeat("dd ", 300)));
             EXPECT_GT(Record("D").cFields, 0);
         }},
        {"a Language no language has",
         [&] {
             return Form("   Begin DateEdit D\n      Language = \"Klingon\"\n"
                         "      Format = \"dddd\"\n   End\n");
         },
         "",
         [&] {
             EXPECT_EQ(Get("D", "Language"), vb::Value(std::string("Klingon")));
             // The first of January reads the same with day or month first, so the result depends
             // on the language alone.
             ASSERT_EQ(vb::SetProperty(vb::FindControl("D"), "Text", std::string("1/1/1995")), 0);
             EXPECT_EQ(Get("D", "Text"), vb::Value(std::string("Sunday"))); // in English
         }},
    };
    const std::string folder = ScratchFolder();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        // A case that loads replaces the form, so each turn puts the same one back before it takes
        // its copy.
        Load(Form("   Begin DateEdit Before\n   End\n"));
        const std::string before = Saved();
        const std::string path = folder + "forms_test_hostile.frm";
        {
            // The inner block closes the file, so that all of it is on disk before its size is
            // taken and it is read.
            std::ofstream out(path, std::ios::binary);
            out << c.make();
        }
        const size_t size = std::filesystem::file_size(path);
        double eighth = 0;
        // Small files are over too quickly for a time to mean anything, so only those above one
        // megabyte are measured.
        if (size > (1u << 20)) {
            // Its first eighth, cut where it may be, is read as far as the cut at least.
            const std::string eighthPath = folder + "forms_test_hostile_eighth.frm";
            std::ofstream(eighthPath, std::ios::binary) << c.make().substr(0, size / 8);
            std::string ignored;
            eighth = testsupport::SecondsOf([&] { vb::LoadForm(eighthPath, &ignored); });
            // Nobody checks what the cut file did to the form, so it is loaded anew. The copy in
            // before still holds, since it came from the same text.
            Load(Form("   Begin DateEdit Before\n   End\n"));
        }
        // Must come after the reload above, which creates the controls again and may give them
        // other handles.
        const std::vector<HCTL> handles = vb::Controls();
        std::string error;
        const auto start = std::chrono::steady_clock::now();
        const bool loaded = vb::LoadForm(path, &error);
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
        if (size > (1u << 20)) {
            std::cout << "[ timing   ] " << c.kind << ": " << size << " bytes "
                      << (loaded ? "loaded" : "refused") << " in " << took.count()
                      << " s (its first eighth " << eighth << " s)\n";
            // Eight times the data should take about eight times as long. Work that grows with the
            // square of the size, such as copying the rest of the text for each line, would take
            // about 64 times as long.
            EXPECT_TRUE(testsupport::WithinLinearTime(took.count(), eighth));
        }
        if (c.error.empty()) {
            EXPECT_TRUE(loaded) << error;
            if (loaded && c.check)
                c.check();
        } else {
            EXPECT_FALSE(loaded);
            EXPECT_EQ(error, path + ":" + c.error);
            // Equal handles in equal order show that the old controls were left alone. Controls
            // deleted and built again could give the same saved text.
            EXPECT_EQ(vb::Controls(), handles);
            EXPECT_EQ(Saved(), before);
        }
        // Removed at once so that the large files do not add up. The file with the first eighth is
        // overwritten by the next large case and goes with the folder.
        std::filesystem::remove(path);
    }
}

// Every cut of a good file short of its last line break is refused with a line of its own
// and loads nothing.
TEST_F(FormFile, EveryCutOfAFileIsRefused) {
    Load(Form("   Begin DateEdit Before\n   End\n"));
    const std::string before = Saved();
    const std::string text = kEveryProperty;
    // The longest cut lacks the last two characters, the d of the final End and its line break.
    // The cut that lacks only the line break is left out, because its End is complete. Adding to
    // the length avoids subtracting from an unsigned size.
    for (size_t length = 0; length + 1 < text.size(); ++length) {
        const std::string cut = text.substr(0, length);
        std::string error;
        ASSERT_FALSE(vb::LoadFormText(cut, "cut.frm", &error)) << length;
        const int lines = static_cast<int>(std::count(cut.begin(), cut.end(), '\n')) + 1;
        int line = 0;
        // Reads the number back out of the message. The exact line depends on where the cut falls,
        // so only its range is checked.
        ASSERT_EQ(std::sscanf(error.c_str(), "cut.frm:%d: ", &line), 1) << error;
        EXPECT_GE(line, 1) << error;
        EXPECT_LE(line, lines) << error;
        EXPECT_EQ(Saved(), before) << length;
    }
}

TEST_F(FormFile, UnreadableFileNamesItsPath) {
    const std::string missing = "/nonexistent/folder/form.frm";
    std::string error;
    EXPECT_FALSE(vb::LoadForm(missing, &error));
    // The path is only searched for, since the reason given beside it may come from the system.
    EXPECT_NE(error.find(missing), std::string::npos) << error;

    const std::string folder = ScratchFolder();
    EXPECT_FALSE(vb::LoadForm(folder, &error));
    EXPECT_EQ(error, "cannot read " + folder + ": it is a folder");

    // Neither a pipe nobody writes to nor an endless device is read.
    const std::string pipe = folder + "forms_test_pipe.frm";
    // A pipe left by a run that broke off would make mkfifo fail, because it does not replace an
    // existing name.
    std::filesystem::remove(pipe);
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    // Opening a pipe to read normally waits for a writer, and /dev/zero has no end. The loader
    // must therefore look at the kind of file before it reads, or this test would hang instead of
    // failing.
    for (const std::string& path : {pipe, std::string("/dev/zero")}) {
        EXPECT_FALSE(vb::LoadForm(path, &error));
        EXPECT_EQ(error, "cannot read " + path + ": it is not a regular file");
    }
    std::filesystem::remove(pipe);
}

TEST_F(FormFile, FilesOnDiskRoundTrip) {
    const std::string path = ScratchFolder() + "forms_test_roundtrip.frm";
    {
        std::ofstream out(path, std::ios::binary);
        out << kEveryProperty;
    }
    std::string error;
    ASSERT_TRUE(vb::LoadForm(path, &error)) << error;
    // Saves over the very file it was loaded from, so the load after the restart reads what was
    // written here and not the text written above.
    ASSERT_TRUE(vb::SaveForm(path, &error)) << error;
    Restart();
    ASSERT_TRUE(vb::LoadForm(path, &error)) << error;
    EXPECT_EQ(Saved(), kEveryProperty);
    std::filesystem::remove(path);
}

TEST_F(FormFile, FailedSaveLeavesTheOldFileAndNoTemporaryFile) {
    namespace fs = std::filesystem;
    const fs::path folder = fs::path(ScratchFolder()) / "forms_test_failed_save";
    fs::remove_all(folder);
    // The folder has the name of a form file, which makes the third case fail. Creating it creates
    // the folder around it as well.
    fs::create_directories(folder / "taken.frm");
    const std::string old = "old content\n";
    std::ofstream(folder / "old.frm", std::ios::binary) << old;
    Load(kEveryProperty);
    // Taken once everything is set up, so that a temporary file left by a failed save would be one
    // name too many.
    const std::set<std::string> names = testsupport::NamesIn(folder);

    struct Case {
        std::string path;
        rlim_t sizeLimit; // of the files this process writes, RLIM_INFINITY for none
    };
    // The first two fail on the way to the folder, the third at its target. The last gets as far
    // as writing, since the form's text is far longer than 100 bytes, and so shows that the old
    // file is not overwritten in place.
    const Case cases[] = {
        {(folder / "missing" / "form.frm").string(), RLIM_INFINITY},
        {(folder / "old.frm" / "form.frm").string(), RLIM_INFINITY}, // a file as a folder
        {(folder / "taken.frm").string(), RLIM_INFINITY},            // a folder in the way
        {(folder / "old.frm").string(), 100},                        // the disk fills up
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        std::string error;
        {
            // The limit holds for the whole process, so it lives just as long as this one save and
            // is gone before the checks read files or report anything.
            testsupport::FileSizeLimit limit(c.sizeLimit);
            EXPECT_FALSE(vb::SaveForm(c.path, &error));
        }
        // Searching backwards from position 0 can match only at the start, so this asks whether
        // the message begins with the path. The system's reason follows it.
        EXPECT_EQ(error.rfind("cannot write " + c.path + ": ", 0), 0u) << error;
        EXPECT_EQ(testsupport::NamesIn(folder), names);
        // A temporary file could also have been left inside the folder that is in the way, and the
        // list of names need not show that.
        EXPECT_TRUE(fs::is_empty(folder / "taken.frm"));
        std::ifstream in(folder / "old.frm", std::ios::binary);
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), old);
    }
    fs::remove_all(folder);
}

// The control takes a line break in its Tag without complaint, but in the file a text must end on
// its own line. So the save is the first to object, and it has to name both the property and the
// control for the user to find the value.
TEST_F(FormFile, TextThatNoFormFileCanHoldFailsTheSave) {
    HCTL hctl = vb::CreateControl("DateEdit", "Date1", 0, 0, 200, 24, nullptr);
    ASSERT_EQ(vb::SetProperty(hctl, "Tag", std::string("two\r\nlines")), 0);
    std::string text, error;
    EXPECT_FALSE(vb::SaveFormText(&text, &error));
    EXPECT_NE(error.find("Tag of Date1"), std::string::npos) << error;
}

// The tab indices 2, 0 and 1 do not follow the order of the controls, and Label2 has neither a
// caption nor a text colour. This text is not in the saver's order, so the test compares one save
// with the next and not with this text.
const char kSeveralControls[] = R"(VERSION 2.00
Begin Form Several
   ClientWidth     =   4500
   ClientHeight    =   1500
   BackColor       =   &H0080FF80&
   ForeColor       =   &H00000080&
   Begin Label Label1
      Caption         =   "When:"
      Left            =   0
      Top             =   0
      Width           =   1500
      Height          =   300
      Alignment       =   1
   End
   Begin DateEdit First
      Left            =   1500
      Top             =   0
      Width           =   3000
      Height          =   360
      TabIndex        =   2
   End
   Begin DateEdit Second
      Format          =   "ttttt"
      Left            =   1500
      Top             =   450
      Width           =   3000
      Height          =   360
      TabIndex        =   0
   End
   Begin DateEdit Third
      Format          =   "ddddd"
      Left            =   1500
      Top             =   900
      Width           =   3000
      Height          =   360
      TabIndex        =   1
   End
   Begin Label Label2
      Left            =   0
      Top             =   900
      Width           =   1500
      Height          =   300
      BackColor       =   &H00FFFFFF&
   End
End
)";

TEST_F(FormFile, SeveralControlsAndLabelsShareOneForm) {
    Load(kSeveralControls);
    std::vector<std::string> names, classes;
    // The host must list the controls in the order of the file, because a save that changed their
    // order would change which of them is created first.
    for (HCTL hctl : vb::Controls()) {
        names.push_back(vb::ControlName(hctl));
        classes.push_back(vb::ControlModel(hctl)->pszClassName);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"Label1", "First", "Second", "Third", "Label2"}));
    EXPECT_EQ(classes,
              (std::vector<std::string>{"Label", "DateEdit", "DateEdit", "DateEdit", "Label"}));
    // Tab indices given out of creation order all end where the file put them.
    EXPECT_EQ(Get("First", "TabIndex"), vb::Value(int32_t{2}));
    EXPECT_EQ(Get("Second", "TabIndex"), vb::Value(int32_t{0}));
    EXPECT_EQ(Get("Third", "TabIndex"), vb::Value(int32_t{1}));
    EXPECT_EQ(Get("Second", "Format"), vb::Value(std::string("ttttt")));
    EXPECT_EQ(Get("Third", "Format"), vb::Value(std::string("ddddd")));
    EXPECT_EQ(Get("Label1", "Caption"), vb::Value(std::string("When:")));
    EXPECT_EQ(Get("Label2", "Caption"), vb::Value(std::string("Label2"))); // its name
    // A Label takes the form's colours unless the file gives its own.
    EXPECT_EQ(Get("Label1", "BackColor"), vb::Value(int32_t{0x0080FF80}));
    EXPECT_EQ(Get("Label1", "ForeColor"), vb::Value(int32_t{0x00000080}));
    EXPECT_EQ(Get("Label2", "BackColor"), vb::Value(int32_t{0x00FFFFFF}));

    // Right-aligned: the caption's ink, in the ForeColor, lies in the right half only, on
    // the form's background.
    win::Image label = win::CaptureWindow(vb::ControlWindow(vb::FindControl("Label1")));
    // 1500 twips are 100 pixels, so the two halves compared below are 50 columns each.
    ASSERT_EQ(label.width, 100);
    EXPECT_EQ(label.at(0, 0), 0x80FF80u);
    int inkLeft = 0, inkRight = 0;
    for (int y = 0; y < label.height; ++y) {
        for (int x = 0; x < label.width; ++x) {
            // A colour property holds red in its lowest byte, while a pixel of the image holds it
            // in the highest, so the ForeColor &H00000080& appears as 0x800000. The background
            // 80FF80 reads the same either way. Blended edge pixels do not match and are not
            // counted.
            if (label.at(x, y) == 0x800000u)
                ++(x < label.width / 2 ? inkLeft : inkRight);
        }
    }
    EXPECT_EQ(inkLeft, 0);
    EXPECT_GT(inkRight, 0);
    win::Image form = win::CaptureWindow(vb::FormWindow());
    // The image covers the whole window with its frame, so the distance from the window's corner
    // to the client area is added to a client position.
    POINT origin{0, 0};
    ClientToScreen(vb::FormWindow(), &origin);
    RECT window;
    GetWindowRect(vb::FormWindow(), &window);
    // The point 10, 80 of the client area is bare form: Label2 begins at 900 / 15 = 60 and is 20
    // high, so it ends on row 79, and the DateEdit controls start at column 100.
    EXPECT_EQ(form.at(origin.x - window.left + 10, origin.y - window.top + 80), 0x80FF80u);

    std::string saved = Saved();
    Restart();
    Load(saved);
    EXPECT_EQ(Saved(), saved);
}

TEST_F(FormFile, LoadingAFormReplacesTheControlsThereAre) {
    ASSERT_NE(vb::CreateControl("DateEdit", "Old", 0, 0, 200, 24, nullptr), 0u);
    Load(Form("   Begin DateEdit Date1\n   End\n"));
    EXPECT_EQ(vb::FindControl("Old"), 0u);
    EXPECT_EQ(vb::Controls().size(), 1u);
    // The name Date1 may be used again, because the clash of names counts within one file and not
    // against the form being replaced. The new TimeStep shows that this is the new control.
    Load(Form("   Begin DateEdit Date1\n      TimeStep = 3\n   End\n"));
    EXPECT_EQ(vb::Controls().size(), 1u);
    EXPECT_EQ(Get("Date1", "TimeStep"), vb::Value(int32_t{3}));
}

// ---- A control that keeps a saved property itself -------------------------------------

#pragma pack(push, 1)
struct DIALDATA {
    // The members follow each other without gaps under the packing above, and the model passes the
    // size of this struct to the host as that of the record.
    LONG lReserved;
    int16_t nLevel;     // Level: the control's own, not a record position the host knows
    int16_t fHadWindow; // whether the window existed when Level was set
};
#pragma pack(pop)

// The place of Level in kDialProps, counted from 0, which the host sends along with the property
// messages. It must change together with that list.
constexpr WORD IPROP_DIAL_LEVEL = 2;

// Answers the two messages for Level and leaves everything else, including the standard
// properties, to the host's default procedure.
LRESULT DialProc(HCTL hctl, HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    auto* data = static_cast<DIALDATA*>(HostDerefControl(hctl));
    if (msg == HM_SETPROPERTY && wp == IPROP_DIAL_LEVEL) {
        // Checked before anything is stored, so a refused value leaves the record as it was. The
        // levels 0 and 10 are still accepted, and 11 is what the test uses to be refused.
        if (lp < 0 || lp > 10)
            return ERR_INVPROPVAL;
        data->nLevel = static_cast<int16_t>(lp);
        // Records the moment at which the host set Level: a value sent before there is a window
        // would leave 0 here.
        data->fHadWindow = hwnd != 0;
        return 0;
    }
    if (msg == HM_GETPROPERTY && wp == IPROP_DIAL_LEVEL) {
        int16_t level = data->nLevel;
        // When reading, lp is the address for the result, whereas when setting it was the value
        // itself. Exactly two bytes are written, the size of the short that the property is
        // declared as.
        std::memcpy(reinterpret_cast<void*>(lp), &level, sizeof level);
        return 0;
    }
    return HostDefControlProc(hctl, hwnd, msg, wp, lp);
}

// The two message flags make the host ask DialProc for the value and hand it over there, and the
// save flag puts it in the form file. So a load cannot simply write it into the record before the
// control exists.
const PROPINFO kDialLevel = {
    "Level", PTYPE_SHORT | PF_SETMSG | PF_GETMSG | PF_SAVEDATA, 0, 0, 0, nullptr, 0};
// The order is part of the contract, since the position of an entry is its index in the messages.
// The null pointer ends the list.
const PROPENTRY kDialProps[] = {PROP_STD(5), PROP_STD(6), &kDialLevel, nullptr};
const EVENTENTRY kDialEvents[] = {nullptr};
const MODEL kDialModel = {0x0300, 0,      DialProc, 0,       0,          sizeof(DIALDATA),
                          0,      "Dial", "Dial",   nullptr, kDialProps, kDialEvents,
                          0,      0,      0,        0};

TEST_F(FormFile, PropertyWithoutRecordPositionIsSetOnceTheControlExists) {
    // Must come before the load, because a file that names an unregistered class is refused. The
    // restart before the next test forgets the registration.
    ASSERT_TRUE(HostRegisterModel(0, &kDialModel));

    Load(Form("   Begin Dial Dial1\n      Level = 7\n   End\n"));
    EXPECT_EQ(Get("Dial1", "Level"), vb::Value(int32_t{7}));
    auto* data = static_cast<const DIALDATA*>(vb::ControlRecord(vb::FindControl("Dial1")));
    // Proves the order: the host created the window first and sent the stored Level afterwards.
    EXPECT_EQ(data->fHadWindow, 1);
    EXPECT_NE(Saved().find("      Level           =   7\n"), std::string::npos);

    // The control refuses: the error names the line, no control of the file is left and the
    // form stays as it was, even where the file reuses a name of it.
    const std::vector<HCTL> before = vb::Controls();
    const std::string saved = Saved();
    std::string error;
    EXPECT_FALSE(vb::LoadFormText("VERSION 2.00\nBegin Form Other\n   Caption = \"other\"\n"
                                  "   ClientWidth = 9000\n"
                                  "   Begin Dial Dial1\n   End\n"
                                  "   Begin Dial Dial3\n      Level = 11\n   End\nEnd\n",
                                  "test.frm", &error));
    EXPECT_EQ(error, "test.frm:8: Level: Invalid property value");
    EXPECT_EQ(vb::Controls(), before);
    // The file's own Dial1 must be gone from the search by name too, so the name leads to the old
    // control again.
    EXPECT_EQ(vb::FindControl("Dial1"), before[0]);
    EXPECT_EQ(Saved(), saved);
    char caption[16];
    GetWindowText(vb::FormWindow(), caption, sizeof caption);
    // The first file gave no caption, so the title is the form's name, and it must not have become
    // "other".
    EXPECT_STREQ(caption, "Form1");
}

} // namespace
