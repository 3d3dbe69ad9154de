// environment_test.cpp - the design environment's file and run mode without a window: a new
// file starts as an empty form that saving creates, the question on closing with changes and
// each of its answers, a save that fails keeps the window and the changes, and a run that
// changes values leaves the design-time form as it was.
#include "designer.h"
#include "environment.h"
#include "library.h"
#include "winhost.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr char kForm[] = R"(VERSION 2.00
Begin Form Form1
   Caption         =   "Designed"
   ClientHeight    =   1800
   ClientWidth     =   4800
   Begin DateEdit Date1
      Format          =   "dd/mm/yyyy"
      Left            =   120
      Top             =   120
      Width           =   3000
      Height          =   360
   End
   Begin Label Label1
      Caption         =   "design time"
      Left            =   120
      Top             =   600
      Width           =   3000
      Height          =   360
   End
End
Sub Form_Load ()
   Label1.Caption = "loaded"
   Date1.Format = "yyyy"
End Sub
)";

std::string ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::string TextOf(const char* control, const char* property) {
    vb::Value value;
    EXPECT_EQ(vb::GetProperty(vb::FindControl(control), property, &value), 0) << property;
    return std::get<std::string>(value);
}

class Environment : public testing::Test {
protected:
    void SetUp() override {
        vb::Reset();
        win::UseVirtualClock(true);
        veskot::RegisterHelp();
        ASSERT_TRUE(vb::LoadLibrary(veskot::DateEditLibrary(), 0x0300, false));
        // A folder of each test's own: ctest runs the tests side by side.
        dir = testing::TempDir() + "environment_test_" +
              testing::UnitTest::GetInstance()->current_test_info()->name() + "/";
        std::filesystem::remove_all(dir);
        std::filesystem::create_directories(dir);
        path = dir + "t.frm";
        vb::SetEventSink(
            [this](HCTL hctl, const std::string& event) { code.OnEvent(hctl, event); });
        win::SetMessageBoxPresenter(
            [this](HWND, const std::string& text, const std::string&, UINT) {
                boxes.push_back(text);
                return answer;
            });
    }
    void TearDown() override {
        veskot::CloseDesigner();
        veskot::EndDesign();
        win::SetMessageBoxPresenter(nullptr);
        vb::SetEventSink(nullptr);
        vb::Reset();
        std::filesystem::remove_all(dir);
    }
    void Open(const char* text) {
        if (text != nullptr)
            std::ofstream(path, std::ios::binary) << text;
        std::string error;
        ASSERT_TRUE(veskot::BeginDesign(path, &code, warnings, &error)) << error;
        win::SetScreenSize(900, 700);
        ASSERT_TRUE(veskot::OpenDesigner(&error)) << error;
    }

    std::string dir, path;
    veskot::FormCode code{[] {}};
    std::ostringstream warnings;
    std::vector<std::string> boxes;
    int answer = IDOK;
};

TEST_F(Environment, AFileNotThereStartsAnEmptyFormThatSavingCreates) {
    Open(nullptr);
    EXPECT_TRUE(vb::Controls().empty());
    EXPECT_EQ(vb::FormName(), "Form1");
    EXPECT_NE(vb::FormWindow(), 0);
    EXPECT_TRUE(veskot::DesignMayClose()); // nothing changed: no question
    EXPECT_TRUE(boxes.empty());
    ASSERT_FALSE(std::filesystem::exists(path));

    std::string error;
    ASSERT_NE(vb::CreateControl("DateEdit", "Date1", 8, 8, 200, 24, &error), 0) << error;
    veskot::MarkDesignChanged();
    ASSERT_TRUE(veskot::SaveDesign());
    EXPECT_FALSE(veskot::DesignChanged());
    std::string saved = ReadAll(path);
    EXPECT_NE(saved.find("Begin Form Form1"), std::string::npos) << saved;
    EXPECT_NE(saved.find("Begin DateEdit Date1"), std::string::npos) << saved;
    EXPECT_TRUE(boxes.empty());
}

TEST_F(Environment, ClosingWithChangesAsksAndEachAnswerDoesItsPart) {
    struct Case {
        int answer;
        bool closes, saved;
    };
    for (Case c :
         {Case{IDYES, true, true}, Case{IDNO, true, false}, Case{IDCANCEL, false, false}}) {
        SCOPED_TRACE(c.answer);
        Open(kForm);
        ASSERT_EQ(vb::SetProperty(vb::FindControl("Date1"), "Format", std::string("yy")), 0);
        veskot::MarkDesignChanged();
        answer = c.answer;
        boxes.clear();
        EXPECT_EQ(veskot::DesignMayClose(), c.closes);
        EXPECT_EQ(boxes, std::vector<std::string>{"Save changes to t.frm?"});
        EXPECT_EQ(ReadAll(path).find("\"yy\"") != std::string::npos, c.saved);
        EXPECT_EQ(veskot::DesignChanged(), !c.saved);
        veskot::CloseDesigner();
    }
}

TEST_F(Environment, ASaveThatFailsKeepsTheWindowAndTheChanges) {
    Open(kForm);
    veskot::MarkDesignChanged();
    std::filesystem::remove_all(dir); // the folder is gone: the file cannot be written
    answer = IDYES;
    EXPECT_FALSE(veskot::DesignMayClose());
    ASSERT_EQ(boxes.size(), 2u); // the question, then why the save failed
    EXPECT_NE(boxes[1].find("t.frm"), std::string::npos) << boxes[1];
    EXPECT_TRUE(veskot::DesignChanged());
}

TEST_F(Environment, ARunChangesNothingOfTheDesign) {
    Open(kForm);
    const std::string before = ReadAll(path);
    ASSERT_TRUE(veskot::StartRunning());
    win::PumpMessages();
    EXPECT_EQ(vb::GetMode(), MODE_RUN);
    EXPECT_FALSE(IsWindow(veskot::PropertyWindow()));
    EXPECT_EQ(TextOf("Label1", "Caption"), "loaded"); // Form_Load ran
    EXPECT_EQ(TextOf("Date1", "Format"), "yyyy");
    EXPECT_FALSE(veskot::SaveDesign()); // not while it runs
    EXPECT_EQ(ReadAll(path), before);

    // Closing the running form returns to design mode, as Ctrl+Break does.
    EXPECT_FALSE(veskot::DesignMayClose());
    EXPECT_FALSE(veskot::DesignRunning());
    EXPECT_EQ(vb::GetMode(), MODE_DESIGN);
    EXPECT_TRUE(IsWindow(veskot::PropertyWindow()));
    EXPECT_EQ(TextOf("Label1", "Caption"), "design time");
    EXPECT_EQ(TextOf("Date1", "Format"), "dd/mm/yyyy");
    EXPECT_FALSE(veskot::DesignChanged());
    EXPECT_TRUE(veskot::DesignMayClose());

    // A second run starts from the design-time values again.
    ASSERT_TRUE(veskot::StartRunning());
    EXPECT_EQ(TextOf("Label1", "Caption"), "loaded");
    EXPECT_TRUE(veskot::StopRunning());
    EXPECT_TRUE(boxes.empty());
}

TEST_F(Environment, DeletingAControlIsAChange) {
    Open(kForm);
    veskot::SelectControl(vb::FindControl("Date1"));
    SetFocus(vb::FormWindow()); // the designer takes the keys of the form
    win::InjectKey(WM_KEYDOWN, VK_DELETE);
    veskot::PumpDesignerMessages();
    EXPECT_EQ(vb::FindControl("Date1"), 0);
    EXPECT_TRUE(veskot::DesignChanged());
}

} // namespace
