// designer_test.cpp - the design environment's windows driven with injected input on a
// design-mode form: drawing controls with the toolbox, selecting and deleting them, the rows
// of the property window, setting values, errors, help and the About popup; and the answers
// of the on-screen message box.
#include "designer.h"
#include "library.h"
#include "winhost.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr char kForm[] = R"(VERSION 2.00
Begin Form Form1
   ClientHeight    =   3000
   ClientWidth     =   4500
   Begin DateEdit Date1
      Left            =   300
      Top             =   300
      Width           =   3000
      Height          =   360
   End
End
)";

constexpr int kRowTop = 20, kRowHeight = 14; // the property window's first row and row height

POINT ScreenPoint(HWND hwnd, int x, int y) {
    POINT pt{static_cast<int16_t>(x), static_cast<int16_t>(y)};
    ClientToScreen(hwnd, &pt);
    return pt;
}

// An Integer, Long or Single property as a whole number.
int32_t IntOf(HCTL hctl, const char* property) {
    vb::Value value;
    EXPECT_EQ(vb::GetProperty(hctl, property, &value), 0) << property;
    if (const auto* f = std::get_if<float>(&value))
        return static_cast<int32_t>(*f);
    return std::get<int32_t>(value);
}

class Designer : public testing::Test {
protected:
    void SetUp() override {
        vb::Reset();
        win::UseVirtualClock(true);
        veskot::RegisterHelp();
        ASSERT_TRUE(vb::LoadLibrary(veskot::DateEditLibrary(), 0x0300, false));
        std::string error;
        ASSERT_TRUE(vb::LoadFormText(kForm, "t.frm", &error)) << error;
        win::SetScreenSize(900, 700);
        ASSERT_TRUE(veskot::OpenDesigner(&error)) << error;
        vb::SetEventSink([this](HCTL, const std::string& event) { events.push_back(event); });
        win::SetMessageBoxPresenter(
            [this](HWND, const std::string& text, const std::string&, UINT) {
                boxes.push_back(text);
                return IDOK;
            });
        win::SetHelpObserver([this](const std::string&, UINT command, DWORD data, bool) {
            help.push_back(command == HELP_CONTEXT ? static_cast<int>(data) : -1);
        });
        date1 = vb::FindControl("Date1");
    }
    void TearDown() override {
        veskot::CloseDesigner();
        win::SetMessageBoxPresenter(nullptr);
        win::SetHelpObserver(nullptr);
        win::SetDialogObserver(nullptr);
        vb::SetEventSink(nullptr);
        vb::Reset();
    }

    void Mouse(UINT message, POINT pt) {
        win::InjectMouse(message, pt, message == WM_LBUTTONUP ? 0 : MK_LBUTTON);
        veskot::PumpDesignerMessages();
    }
    void Click(POINT pt) {
        Mouse(WM_LBUTTONDOWN, pt);
        Mouse(WM_LBUTTONUP, pt);
    }
    void Key(int vk) {
        win::InjectKey(WM_KEYDOWN, vk);
        win::InjectKey(WM_KEYUP, vk);
        veskot::PumpDesignerMessages();
    }
    void Type(const std::string& text) {
        for (char ch : text)
            win::InjectChar(ch);
        veskot::PumpDesignerMessages();
    }
    POINT OnForm(int x, int y) { return ScreenPoint(vb::FormWindow(), x, y); }
    void PressToolbox() { Click(ScreenPoint(veskot::ToolboxWindow(), 18, 18)); }
    // Clicks the named row of the property window.
    void ClickRow(const std::string& name) {
        std::vector<std::string> rows = veskot::PropertyRowNames();
        auto it = std::find(rows.begin(), rows.end(), name);
        ASSERT_NE(it, rows.end()) << name;
        int row = static_cast<int>(it - rows.begin());
        Click(ScreenPoint(veskot::PropertyWindow(), 40, kRowTop + row * kRowHeight + 7));
    }

    HCTL date1 = 0;
    std::vector<std::string> events, boxes;
    std::vector<int> help;
};

TEST_F(Designer, ToolboxDrawsControlsWithTheFirstFreeName) {
    // A drag gives the dragged rectangle; a plain click a default-sized control.
    PressToolbox();
    Mouse(WM_LBUTTONDOWN, OnForm(100, 60));
    Mouse(WM_MOUSEMOVE, OnForm(150, 70));
    Mouse(WM_LBUTTONUP, OnForm(40, 90));
    HCTL date2 = vb::FindControl("Date2");
    ASSERT_NE(date2, 0);
    EXPECT_EQ(IntOf(date2, "Left"), 40 * 15);
    EXPECT_EQ(IntOf(date2, "Top"), 60 * 15);
    EXPECT_EQ(IntOf(date2, "Width"), 60 * 15);
    EXPECT_EQ(IntOf(date2, "Height"), 30 * 15);
    EXPECT_EQ(veskot::SelectedControl(), date2);

    vb::DestroyControl(date1); // Date1 is free again
    PressToolbox();
    Click(OnForm(20, 120));
    HCTL again = vb::FindControl("Date1");
    ASSERT_NE(again, 0);
    EXPECT_EQ(IntOf(again, "Left"), 20 * 15);
    EXPECT_GT(IntOf(again, "Width"), 0);
    EXPECT_GT(IntOf(again, "Height"), 0);

    // The toolbox is disarmed after each control: a further click only selects.
    Click(OnForm(300, 200));
    EXPECT_EQ(vb::Controls().size(), 2u);
}

TEST_F(Designer, ClickSelectsAControlWithoutReachingItAndDeleteRemovesIt) {
    Click(OnForm(40, 30));
    EXPECT_EQ(veskot::SelectedControl(), date1);
    EXPECT_TRUE(events.empty()) << events.front();
    char caption[64];
    GetWindowText(veskot::PropertyWindow(), caption, sizeof caption);
    EXPECT_STREQ(caption, "Properties - Date1");
    // A black handle at the control's top left corner.
    win::Image screen = win::ComposeScreen();
    POINT corner = OnForm(20, 20);
    EXPECT_EQ(screen.at(corner.x, corner.y), 0x000000u);

    Key(VK_DELETE);
    EXPECT_EQ(vb::FindControl("Date1"), 0);
    EXPECT_EQ(veskot::SelectedControl(), 0);
    EXPECT_TRUE(veskot::PropertyRowNames().empty());
}

TEST_F(Designer, PropertyWindowListsTheShownPropertiesInModelOrder) {
    veskot::SelectControl(date1);
    const std::vector<std::string> expected = {
        "Name",          "Index",          "Left",          "Top",
        "Height",        "Width",          "Tag",           "Enabled",
        "Visible",       "HelpContextID",  "MousePointer",  "TabIndex",
        "(About)",       "TimeStep",       "TabStop",       "BorderStyle",
        "Alignment",     "FontBold",       "FontItalic",    "FontName",
        "FontSize",      "FontStrikethru", "FontUnderline", "BackColor",
        "ForeColor",     "TimeResolution", "Format",        "ShowButtons",
        "KeyboardEntry", "WrapAround",     "DataSource",    "DataField",
        "Language",      "DragIcon",       "DragMode"};
    EXPECT_EQ(veskot::PropertyRowNames(), expected);
}

TEST_F(Designer, TypedValueIsSetByEnterAndEnterStepsAnEnumeration) {
    veskot::SelectControl(date1);
    ClickRow("TimeStep");
    Type("15");
    Key(VK_RETURN);
    EXPECT_EQ(IntOf(date1, "TimeStep"), 15);

    ClickRow("Alignment");
    Key(VK_RETURN);
    EXPECT_EQ(IntOf(date1, "Alignment"), 1);
    Type("2 - centre"); // a value text, in any case
    Key(VK_RETURN);
    EXPECT_EQ(IntOf(date1, "Alignment"), 2);
    Key(VK_RETURN); // wraps to the first value
    EXPECT_EQ(IntOf(date1, "Alignment"), 0);

    ClickRow("Name");
    Type("Start");
    Key(VK_RETURN);
    EXPECT_EQ(vb::FindControl("Start"), date1);
    char caption[64];
    GetWindowText(veskot::PropertyWindow(), caption, sizeof caption);
    EXPECT_STREQ(caption, "Properties - Start");
    EXPECT_TRUE(boxes.empty());
}

TEST_F(Designer, InvalidValueShowsBasicsMessageAndKeepsTheValue) {
    struct Case {
        const char* row;
        const char* typed;
        const char* message;
    };
    const Case cases[] = {
        {"Alignment", "7", "Invalid property value"},
        {"TimeStep", "abc", "Type mismatch"},
        {"TimeStep", "40000", "Overflow"},
    };
    veskot::SelectControl(date1);
    for (const Case& c : cases) {
        boxes.clear();
        int32_t before = IntOf(date1, c.row);
        ClickRow(c.row);
        Type(c.typed);
        Key(VK_RETURN);
        ASSERT_EQ(boxes.size(), 1u) << c.row << " " << c.typed;
        EXPECT_EQ(boxes[0], c.message);
        EXPECT_EQ(IntOf(date1, c.row), before);
    }
}

TEST_F(Designer, F1AsksForTheRowsHelpOrTheControls) {
    veskot::SelectControl(date1);
    // The help window opens on top and takes the focus; each case closes it first.
    auto helpOn = [&](const char* row) {
        if (IsWindow(win::HelpWindow()))
            DestroyWindow(win::HelpWindow());
        if (row != nullptr)
            ClickRow(row);
        else
            Click(OnForm(40, 30)); // the form has the focus: help on the control
        Key(VK_F1);
    };
    helpOn("TimeStep");
    helpOn("Alignment");
    helpOn(nullptr);
    EXPECT_EQ(help, (std::vector<int>{4, 2, 1}));
    EXPECT_NE(win::HelpWindow(), 0);

    help.clear();
    helpOn("Language"); // no topic of the control's: the host's own help
    EXPECT_TRUE(help.empty());
    EXPECT_TRUE(vb::HelpWentToDefault());
}

TEST_F(Designer, AboutDotsOpenTheAboutBox) {
    std::vector<std::string> opened;
    win::SetDialogObserver([&](HWND dialog, bool isOpen, int) {
        char caption[64];
        GetWindowText(dialog, caption, sizeof caption);
        if (isOpen)
            opened.emplace_back(caption);
    });
    veskot::SelectControl(date1);
    std::vector<std::string> rows = veskot::PropertyRowNames();
    int row = static_cast<int>(std::find(rows.begin(), rows.end(), "(About)") - rows.begin());
    RECT client;
    GetClientRect(veskot::PropertyWindow(), &client);
    // The box runs until the input ends, then closes as cancelled.
    Click(ScreenPoint(veskot::PropertyWindow(), client.right - 4, kRowTop + row * kRowHeight + 7));
    EXPECT_EQ(opened, (std::vector<std::string>{"About VESKOT.VBX"}));
}

TEST(MessageBoxDialog, AnswersTheButtonOfEnterOrEscape) {
    struct Case {
        UINT style;
        int key; // 0: the input ends without a key
        int answer;
    };
    const Case cases[] = {
        {MB_OK, VK_RETURN, IDOK},
        {MB_OK, VK_ESCAPE, IDOK},
        {MB_OKCANCEL, VK_ESCAPE, IDCANCEL},
        {MB_YESNO, VK_RETURN, IDYES},
        {MB_YESNO | MB_DEFBUTTON2, VK_RETURN, IDNO},
        {MB_YESNOCANCEL, VK_ESCAPE, IDCANCEL},
        {MB_YESNO, 0, IDYES}, // Escape does nothing without Cancel; the default answers
    };
    for (const Case& c : cases) {
        vb::Reset();
        win::UseVirtualClock(true);
        bool sent = false;
        std::string caption;
        win::SetDialogObserver([&](HWND dialog, bool isOpen, int) {
            char text[64];
            GetWindowText(dialog, text, sizeof text);
            if (isOpen)
                caption = text;
        });
        win::SetIdleHook([&](uint32_t) {
            if (sent || c.key == 0)
                return false;
            sent = true;
            win::InjectKey(WM_KEYDOWN, c.key);
            return true;
        });
        EXPECT_EQ(win::ShowMessageBoxDialog(0, "Overwrite the file?", "Save", c.style), c.answer)
            << c.style << " " << c.key;
        EXPECT_EQ(caption, "Save");
        win::SetIdleHook(nullptr);
        win::SetDialogObserver(nullptr);
    }
    vb::Reset();
}

} // namespace
