// designer_test.cpp - the design environment's windows driven with injected input on a
// design-mode form: drawing controls with the toolbox, selecting, moving, sizing and deleting
// them, selecting the form, the rows of the property window, setting values (typed or from a
// drop-down list), errors, help and the About popup; the geometry of the grid and the
// handles; and the answers of the on-screen message box.
#include "designer.h"
#include "environment.h"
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
int32_t IntOf(HCTL hctl, const char* property) { // control 0: the form
    vb::Value value;
    EXPECT_EQ(hctl != 0 ? vb::GetProperty(hctl, property, &value)
                        : vb::GetFormProperty(property, &value),
              0)
        << property;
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
        veskot::EndDesign(); // forgets that the design changed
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
    // The toolbox's buttons, two a row: Label, TextBox, CommandButton, DateEdit.
    void PressToolbox(int tool = 3) {
        Click(ScreenPoint(veskot::ToolboxWindow(), 18 + tool % 2 * 28, 18 + tool / 2 * 28));
    }
    int RowOf(const std::string& name) {
        std::vector<std::string> rows = veskot::PropertyRowNames();
        auto it = std::find(rows.begin(), rows.end(), name);
        EXPECT_NE(it, rows.end()) << name;
        return static_cast<int>(it - rows.begin());
    }
    // Clicks the named row of the property window (at x, its name by default).
    void ClickRow(const std::string& name, int x = 40) {
        Click(ScreenPoint(veskot::PropertyWindow(), x, kRowTop + RowOf(name) * kRowHeight + 7));
    }
    // Opens the row's drop-down list with the arrow at its right end.
    void OpenList(const std::string& name) {
        ClickRow(name);
        ClickRow(name, 230 - 8);
    }
    void Drag(POINT from, POINT to) {
        Mouse(WM_LBUTTONDOWN, from);
        Mouse(WM_MOUSEMOVE, to);
        Mouse(WM_LBUTTONUP, to);
    }
    std::string Caption(HWND hwnd) {
        char caption[64];
        GetWindowText(hwnd, caption, sizeof caption);
        return caption;
    }

    HCTL date1 = 0;
    std::vector<std::string> events, boxes;
    std::vector<int> help;
};

TEST_F(Designer, ToolboxDrawsControlsOnTheGridWithTheFirstFreeName) {
    // A drag gives the dragged rectangle, its corners on the nearest grid dots (8 pixels);
    // a plain click a default-sized control.
    PressToolbox();
    Mouse(WM_LBUTTONDOWN, OnForm(101, 57));
    Mouse(WM_MOUSEMOVE, OnForm(150, 70));
    Mouse(WM_LBUTTONUP, OnForm(42, 90));
    HCTL date2 = vb::FindControl("Date2");
    ASSERT_NE(date2, 0);
    EXPECT_EQ(IntOf(date2, "Left"), 40 * 15);
    EXPECT_EQ(IntOf(date2, "Top"), 56 * 15);
    EXPECT_EQ(IntOf(date2, "Width"), 64 * 15);
    EXPECT_EQ(IntOf(date2, "Height"), 32 * 15);
    EXPECT_EQ(veskot::SelectedControl(), date2);
    EXPECT_TRUE(veskot::DesignChanged());

    vb::DestroyControl(date1); // Date1 is free again
    PressToolbox();
    Click(OnForm(20, 120));
    HCTL again = vb::FindControl("Date1");
    ASSERT_NE(again, 0);
    EXPECT_EQ(IntOf(again, "Left"), 24 * 15);
    EXPECT_GT(IntOf(again, "Width"), 0);
    EXPECT_GT(IntOf(again, "Height"), 0);

    // The toolbox is disarmed after each control: a further click only selects.
    Click(OnForm(300, 200));
    EXPECT_EQ(vb::Controls().size(), 2u);

    // The host's own classes, each with its default name.
    const char* expected[] = {"Label1", "Text1", "Command1"};
    for (int tool = 0; tool < 3; ++tool) {
        PressToolbox(tool);
        Click(OnForm(16, 100 + tool * 30));
        EXPECT_NE(vb::FindControl(expected[tool]), 0) << expected[tool];
    }
}

TEST_F(Designer, ClickSelectsAControlWithoutReachingItAndDeleteRemovesIt) {
    Click(OnForm(40, 30));
    EXPECT_EQ(veskot::SelectedControl(), date1);
    EXPECT_TRUE(events.empty()) << events.front();
    EXPECT_EQ(Caption(veskot::PropertyWindow()), "Properties - Date1");
    // A black handle at the control's top left corner.
    win::Image screen = win::ComposeScreen();
    POINT corner = OnForm(20, 20);
    EXPECT_EQ(screen.at(corner.x, corner.y), 0x000000u);
    EXPECT_FALSE(veskot::DesignChanged());

    // Delete removes the control and selects the form, which Delete leaves in place.
    Key(VK_DELETE);
    EXPECT_EQ(vb::FindControl("Date1"), 0);
    EXPECT_EQ(veskot::SelectedControl(), 0);
    EXPECT_EQ(Caption(veskot::PropertyWindow()), "Properties - Form1");
    EXPECT_TRUE(veskot::DesignChanged());
    Key(VK_DELETE);
    EXPECT_TRUE(IsWindow(vb::FormWindow()));
    EXPECT_EQ(RowOf("Caption"), 1);
}

TEST_F(Designer, DragMovesAndHandlesSizeOnTheGrid) {
    // Date1 is at 20,20 and 200 x 24 pixels.
    Click(OnForm(40, 30)); // selects, changes nothing
    EXPECT_FALSE(veskot::DesignChanged());
    ClickRow("Left");
    Drag(OnForm(40, 30), OnForm(49, 27)); // 9 right, 3 up: 29,17 snaps to 32,16
    EXPECT_EQ(IntOf(date1, "Left"), 32 * 15);
    EXPECT_EQ(IntOf(date1, "Top"), 16 * 15);
    EXPECT_EQ(IntOf(date1, "Width"), 200 * 15);
    EXPECT_TRUE(veskot::DesignChanged());

    // The bottom right handle (centred on 232,40) drags the far corner; the top left one,
    // dragged past the far corner, leaves one grid step.
    Drag(OnForm(232, 40), OnForm(262, 61));
    EXPECT_EQ(IntOf(date1, "Width"), 232 * 15);
    EXPECT_EQ(IntOf(date1, "Height"), 48 * 15);
    EXPECT_EQ(IntOf(date1, "Left"), 32 * 15);
    Drag(OnForm(32, 16), OnForm(400, 300));
    EXPECT_EQ(IntOf(date1, "Left"), 256 * 15);
    EXPECT_EQ(IntOf(date1, "Top"), 56 * 15);
    EXPECT_EQ(IntOf(date1, "Width"), 8 * 15);
    EXPECT_EQ(IntOf(date1, "Height"), 8 * 15);
    for (const char* p : {"Left", "Top", "Width", "Height"})
        EXPECT_EQ(IntOf(date1, p) % 120, 0) << p;
}

TEST_F(Designer, FormIsSelectedByItsBackgroundAndEditsItsOwnProperties) {
    Click(OnForm(40, 30));
    Click(OnForm(250, 150));
    EXPECT_EQ(veskot::SelectedControl(), 0);
    EXPECT_EQ(veskot::PropertyRowNames(),
              (std::vector<std::string>{"BackColor", "Caption", "ClientHeight", "ClientLeft",
                                        "ClientTop", "ClientWidth", "ForeColor"}));
    RECT before, after;
    GetWindowRect(vb::FormWindow(), &before);
    ClickRow("Caption");
    Type("Booking");
    Key(VK_RETURN);
    EXPECT_EQ(Caption(vb::FormWindow()), "Booking");
    // The form stays where the designer put it, right of the toolbox.
    GetWindowRect(vb::FormWindow(), &after);
    EXPECT_EQ(after.left, before.left);
    ClickRow("ClientWidth");
    Type("6000");
    Key(VK_TAB);
    RECT client;
    GetClientRect(vb::FormWindow(), &client);
    EXPECT_EQ(client.right, 400);
    ClickRow("ClientHeight");
    Type("-15");
    Key(VK_RETURN);
    EXPECT_EQ(boxes, (std::vector<std::string>{"Invalid property value"}));
    GetClientRect(vb::FormWindow(), &client);
    EXPECT_EQ(client.bottom, 200);
}

TEST_F(Designer, DraggingTheFormsFrameSetsItsClientSize) {
    // The form's client area is 300 x 200; its frame is one pixel wide. (Grown, it would
    // pass under the property window, which stands 8 pixels right of it.)
    RECT frame;
    GetWindowRect(vb::FormWindow(), &frame);
    auto at = [](int x, int y) { return POINT{static_cast<int16_t>(x), static_cast<int16_t>(y)}; };
    Drag(at(frame.right - 1, frame.bottom - 1), at(frame.right - 101, frame.bottom - 51));
    EXPECT_EQ(IntOf(0, "ClientWidth"), 200 * 15);
    EXPECT_EQ(IntOf(0, "ClientHeight"), 150 * 15);
    EXPECT_TRUE(veskot::DesignChanged());
    GetWindowRect(vb::FormWindow(), &frame);
    int midY = (frame.top + frame.bottom) / 2;
    Drag(at(frame.right - 1, midY), at(frame.right + 39, midY + 50));
    EXPECT_EQ(IntOf(0, "ClientWidth"), 240 * 15);
    EXPECT_EQ(IntOf(0, "ClientHeight"), 150 * 15); // the right side sizes only the width
    // The caption takes no drag.
    Drag(at(frame.left + 40, frame.top + 8), at(frame.left + 80, frame.top + 48));
    EXPECT_EQ(IntOf(0, "ClientWidth"), 240 * 15);
    EXPECT_EQ(IntOf(0, "ClientHeight"), 150 * 15);
}

TEST_F(Designer, PropertyWindowListsTheShownPropertiesInItsOrder) {
    veskot::SelectControl(date1);
    const std::vector<std::string> expected = {
        "(About)",       "Alignment",      "BackColor",     "BorderStyle",
        "DataField",     "DataSource",     "DragIcon",      "DragMode",
        "Enabled",       "FontBold",       "FontItalic",    "FontName",
        "FontSize",      "FontStrikethru", "FontUnderline", "ForeColor",
        "Format",        "Height",         "HelpContextID", "Index",
        "KeyboardEntry", "Language",       "Left",          "MousePointer",
        "Name",          "ShowButtons",    "TabIndex",      "TabStop",
        "Tag",           "TimeResolution", "TimeStep",      "Top",
        "Visible",       "Width",          "WrapAround"};
    EXPECT_EQ(veskot::PropertyRowNames(), expected);
}

TEST(PropertyWindowOrder, ParenthesisedFirstThenByNameInAnyCase) {
    std::vector<vb::PropertyDesc> list;
    for (const char* name : {"tag", "(About)", "Caption", "BackColor", "(Custom)", "Top"})
        list.push_back({0, name, 0, {}, false});
    std::vector<std::string> names;
    for (const auto& p : veskot::PropertyWindowOrder(list))
        names.push_back(p.name);
    EXPECT_EQ(names, (std::vector<std::string>{"(About)", "(Custom)", "BackColor", "Caption", "tag",
                                               "Top"}));
}

TEST(Grid, SnapsToTheNearestStepAndHandlesSizeByTheirEdges) {
    const std::pair<int, int> snaps[] = {{0, 0},  {3, 0},  {4, 8},   {11, 8},   {12, 16},
                                         {-3, 0}, {-4, 0}, {-5, -8}, {-12, -8}, {-13, -16}};
    for (auto [in, out] : snaps)
        EXPECT_EQ(veskot::SnapToGrid(in), out) << in;

    RECT r;
    SetRect(&r, 16, 24, 96, 48);
    // Handles by their centres; the middle and a point between two handles hit none.
    const std::pair<POINT, int> hits[] = {{{16, 24}, 0},  {{56, 24}, 1},  {{96, 24}, 2},
                                          {{16, 36}, 3},  {{96, 36}, 4},  {{16, 48}, 5},
                                          {{56, 48}, 6},  {{96, 48}, 7},  {{98, 50}, 7},
                                          {{56, 36}, -1}, {{36, 24}, -1}, {{100, 52}, -1}};
    for (auto [pt, handle] : hits)
        EXPECT_EQ(veskot::HandleAt(r, pt), handle) << pt.x << "," << pt.y;

    struct Case {
        int handle, dx, dy;
        RECT expected;
    };
    const Case cases[] = {
        {-1, 5, -5, {24, 16, 104, 40}}, // moved: the top left corner on the grid, same size
        {7, 13, 3, {16, 24, 112, 48}},  // bottom right: both far edges snap
        {1, 0, -20, {16, 8, 96, 48}},   // top: only the top edge, 4 rounds up to 8
        {3, 200, 0, {88, 24, 96, 48}},  // left past the right edge: one step remains
        {6, 0, -100, {16, 24, 96, 32}}, // bottom above the top: one step remains
    };
    for (const Case& c : cases) {
        RECT got = veskot::DraggedRect(r, c.handle, c.dx, c.dy);
        EXPECT_TRUE(EqualRect(&got, &c.expected)) << c.handle << ": " << got.left << "," << got.top
                                                  << "," << got.right << "," << got.bottom;
    }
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

TEST_F(Designer, TypedValueIsSetWhenTheRowIsLeftAndEscapeRestoresIt) {
    veskot::SelectControl(date1);
    ClickRow("TimeStep");
    Type("20");
    ClickRow("Tag"); // another row
    EXPECT_EQ(IntOf(date1, "TimeStep"), 20);
    ClickRow("TimeStep");
    Type("30");
    Key(VK_TAB);
    EXPECT_EQ(IntOf(date1, "TimeStep"), 30);
    ClickRow("TimeStep");
    Type("45");
    Key(VK_ESCAPE);
    Key(VK_RETURN); // nothing typed: the value stays
    EXPECT_EQ(IntOf(date1, "TimeStep"), 30);
    // A click on the form sets the typed value on the control it was typed for.
    ClickRow("TimeStep");
    Type("50");
    Click(OnForm(250, 150));
    EXPECT_EQ(IntOf(date1, "TimeStep"), 50);
    EXPECT_EQ(veskot::SelectedControl(), 0);
    EXPECT_TRUE(boxes.empty());
}

TEST_F(Designer, DropDownListsSetEnumerationsColoursAndFaces) {
    veskot::SelectControl(date1);
    HWND list = veskot::PropertyListWindow();
    auto clickItem = [&](int x, int y) { Click(ScreenPoint(list, x, y)); };

    OpenList("Alignment");
    ASSERT_TRUE(IsWindowVisible(list));
    clickItem(20, 2 * 14 + 7); // the third value text
    EXPECT_FALSE(IsWindowVisible(list));
    EXPECT_EQ(IntOf(date1, "Alignment"), 2);
    // A double click on the value steps to the next one, wrapping.
    POINT value =
        ScreenPoint(veskot::PropertyWindow(), 150, kRowTop + RowOf("Alignment") * kRowHeight + 7);
    win::InjectMouse(WM_LBUTTONDBLCLK, value, MK_LBUTTON);
    veskot::PumpDesignerMessages();
    EXPECT_EQ(IntOf(date1, "Alignment"), 0);
    // From the keyboard: the list opens on the current value, Down picks the next.
    OpenList("Alignment");
    Key(VK_DOWN);
    Key(VK_DOWN);
    Key(VK_UP);
    Key(VK_RETURN);
    EXPECT_FALSE(IsWindowVisible(list));
    EXPECT_EQ(IntOf(date1, "Alignment"), 1);

    // The palette: 16 standard colours in rows of eight, then the system colours by name.
    OpenList("BackColor");
    clickItem(1 * 14 + 7, 7); // the second, dark blue (&H00BBGGRR&)
    EXPECT_EQ(IntOf(date1, "BackColor"), 0x800000);
    OpenList("BackColor");
    clickItem(30, 2 * 14 + 15 * 14 + 7); // Button Face
    EXPECT_EQ(static_cast<uint32_t>(IntOf(date1, "BackColor")), 0x8000000Fu);
    ClickRow("ForeColor");
    Type("&H000000FF&");
    Key(VK_RETURN);
    EXPECT_EQ(IntOf(date1, "ForeColor"), 0xFF);

    // The faces the fonts stand in for; Escape closes the list and changes nothing.
    std::vector<std::string> faces = win::FontFaces();
    ASSERT_NE(std::find(faces.begin(), faces.end(), "Courier New"), faces.end());
    OpenList("FontName");
    Key(VK_ESCAPE);
    EXPECT_FALSE(IsWindowVisible(list));
    OpenList("FontName");
    int courierNew =
        static_cast<int>(std::find(faces.begin(), faces.end(), "Courier New") - faces.begin());
    clickItem(20, courierNew * 14 + 7);
    vb::Value face;
    ASSERT_EQ(vb::GetProperty(date1, "FontName", &face), 0);
    EXPECT_EQ(std::get<std::string>(face), "Courier New");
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
    // Refused when the row is left by a click on another: the same.
    boxes.clear();
    ClickRow("TimeStep");
    Type("-1x");
    ClickRow("Tag");
    EXPECT_EQ(boxes, (std::vector<std::string>{"Type mismatch"}));
    EXPECT_EQ(IntOf(date1, "TimeStep"), 1);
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
