// events_test.cpp - events: the standard events that default processing raises, the control's
// own event, Basic code that re-enters the control or unloads it from an event, the host's
// answers to host messages, and the settings messages the form passes on.
#include "fake_control.h"

namespace fake {
namespace {

// Drives one fake control through the host with window messages and direct host calls, and checks
// which events reach the sink and what state they leave. SetUp loads the library, creates the
// control and installs a sink that records each name and then runs onEvent, where a test plays the
// part of Basic code. Tests that call vb::Reset load the library and create the control again
// before they go on.
class Events : public HostTest {
protected:
    void SetUp() override {
        // The base step resets the host and empties the trace, so it has to come before the
        // library is loaded.
        HostTest::SetUp();
        Load();
        hctl = Create();
        hwnd = vb::ControlWindow(hctl);
        Listen();
    }
    void Listen() {
        // The lambda keeps this; HostTest::TearDown clears the sink before the fixture is
        // destroyed.
        vb::SetEventSink([this](HCTL h, const std::string& name) {
            // Form events arrive with handle 0 and would fail here, so a test that causes them
            // installs a sink of its own.
            EXPECT_EQ(h, hctl);
            raised.push_back(name);
            if (onEvent)
                onEvent(name);
        });
    }
    HCTL hctl = 0;
    HWND hwnd = 0;
    std::vector<std::string> raised;
    std::function<void(const std::string&)> onEvent;
};

using Names = std::vector<std::string>;

TEST_F(Events, DefaultProcessingRaisesTheListedStandardEvents) {
    struct Case {
        UINT msg;
        Names events;
    };
    // An empty list means that the message must raise nothing. The order counts too: WM_LBUTTONUP
    // must give MouseUp before Click.
    const Case cases[] = {
        {WM_LBUTTONDOWN, {"MouseDown"}},
        {WM_LBUTTONUP, {"MouseUp", "Click"}},
        {WM_LBUTTONDBLCLK, {"DblClick"}},
        {WM_MOUSEMOVE, {"MouseMove"}},
        {WM_KEYDOWN, {"KeyDown"}},
        {WM_CHAR, {"KeyPress"}},
        {WM_KEYUP, {}}, // the model does not list KeyUp
        {WM_SETFOCUS, {"GotFocus"}},
        {WM_KILLFOCUS, {"LostFocus"}},
        {WM_RBUTTONDOWN, {}},
    };
    const void* atEvent = nullptr;
    // Keeps the record's address as event code sees it. With two events, as for WM_LBUTTONUP, the
    // address from the second one remains.
    onEvent = [&](const std::string&) { atEvent = vb::ControlRecord(hctl); };
    for (const Case& c : cases) {
        raised.clear();
        atEvent = nullptr;
        SendMessage(hwnd, c.msg, 0, 0);
        EXPECT_EQ(raised, c.events) << "message " << c.msg;
        if (!c.events.empty()) {
            EXPECT_NE(vb::ControlRecord(hctl), atEvent) << "Basic code ran: the record moved";
        }
    }
    // The control procedure has no case for WM_SETTEXT, so it goes on to HostDefControlProc; a
    // length of 4 shows that the text was stored.
    SendMessage(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("kept"));
    char text[8];
    EXPECT_EQ(GetWindowText(hwnd, text, sizeof text), 4) << "then the window's defaults";
}

// Basic code reads an event's arguments during the event and may change them; the form
// raises Click, and its Unload is cancelled by a nonzero Cancel.
TEST_F(Events, ArgumentsComeFromTheMessageAndGoBackToTheHost) {
    using Args = std::vector<vb::Value>;
    std::vector<std::pair<std::string, Args>> seen;
    int32_t cancel = 0;
    vb::SetEventSink([&](HCTL h, const std::string& name) {
        // The arguments exist only while the event runs, so they are copied into seen before
        // anything changes them.
        std::span<vb::Value> args = vb::EventArguments();
        seen.emplace_back(h == 0 ? "Form_" + name : name, Args(args.begin(), args.end()));
        if (h == 0 && name == "Unload")
            vb::EventArguments()[0] = cancel;
    });
    SendMessage(hwnd, WM_KEYDOWN, VK_UP, 1);
    SendMessage(hwnd, WM_CHAR, 'a', 1);
    SendMessage(hwnd, WM_LBUTTONDOWN, MK_LBUTTON | MK_SHIFT, MAKELPARAM(3, 4));
    SendMessage(hwnd, WM_MOUSEMOVE, 0, MAKELPARAM(-1, 2));
    SendMessage(hwnd, WM_SETFOCUS, 0, 0);
    // Mouse positions arrive multiplied by 15: 3, 4 becomes 45, 60. The pair -1, 2 becomes -15,
    // 30, which fails if the coordinate is read as unsigned. The value types count as well,
    // int32_t for keys and buttons and float for positions.
    const std::vector<std::pair<std::string, Args>> expected = {
        {"KeyDown", {int32_t{VK_UP}, int32_t{0}}},
        {"KeyPress", {int32_t{'a'}}},
        {"MouseDown", {int32_t{1}, int32_t{1}, 45.0f, 60.0f}},
        {"MouseMove", {int32_t{0}, int32_t{0}, -15.0f, 30.0f}},
        {"GotFocus", {}},
    };
    EXPECT_EQ(seen, expected);
    EXPECT_TRUE(vb::EventArguments().empty()) << "outside an event";

    // Empties the queue and tells whether WM_QUIT was in it. The loop goes on after WM_QUIT, so
    // the next call sees only messages posted since.
    auto quits = [] {
        MSG msg;
        bool quit = false;
        while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT)
                quit = true;
            else
                DispatchMessage(&msg);
        }
        return quit;
    };
    seen.clear();
    SendMessage(vb::FormWindow(), WM_LBUTTONUP, 0, 0);
    EXPECT_EQ(seen, (std::vector<std::pair<std::string, Args>>{{"Form_Click", {}}}));

    seen.clear();
    cancel = -1;
    SendMessage(vb::FormWindow(), WM_CLOSE, 0, 0);
    EXPECT_FALSE(quits()) << "Cancel keeps the form";
    cancel = 0;
    SendMessage(vb::FormWindow(), WM_CLOSE, 0, 0);
    EXPECT_TRUE(quits());
    EXPECT_EQ(seen.size(), 2u);
    // The sink copies the arguments before it writes Cancel, so the first Unload shows the 0 the
    // host passed, not the -1 written back.
    EXPECT_EQ(seen[0], (std::pair<std::string, Args>{"Form_Unload", {int32_t{0}}}));

    // Names match without regard to case. A listed event without arguments gives 0, an unlisted
    // one -1, and a null model asks about the form's events.
    EXPECT_EQ(vb::EventArgumentCount(vb::ControlModel(hctl), "keydown"), 2);
    EXPECT_EQ(vb::EventArgumentCount(vb::ControlModel(hctl), "Change"), 0);
    EXPECT_EQ(vb::EventArgumentCount(vb::ControlModel(hctl), "KeyUp"), -1) << "not listed";
    EXPECT_EQ(vb::EventArgumentCount(nullptr, "Unload"), 1);
    EXPECT_EQ(vb::EventArgumentCount(nullptr, "Change"), -1);
}

TEST_F(Events, RecordRelocationCanBeSwitchedOffUntilReset) {
    vb::SetRecordRelocation(false);
    const void* record = vb::ControlRecord(hctl);
    HostFireEvent(hctl, IEVENT_CHANGE, nullptr);
    HostInvalidate(hctl, nullptr, FALSE);
    EXPECT_EQ(vb::ControlRecord(hctl), record) << "switched off: the record stays";

    // The old handle does not outlive the reset, so the library is loaded and hctl set again
    // before the record is looked at.
    vb::Reset();
    Load();
    hctl = Create();
    record = vb::ControlRecord(hctl);
    HostInvalidate(hctl, nullptr, FALSE);
    EXPECT_NE(vb::ControlRecord(hctl), record) << "Reset switches relocation on again";
}

TEST_F(Events, ControlEventsAreNamedFromTheEventList) {
    EXPECT_EQ(HostFireEvent(hctl, IEVENT_CHANGE, nullptr), 0);
    EXPECT_EQ(HostFireEvent(hctl, 0, nullptr), 0);
    EXPECT_EQ(raised, (Names{"Change", "Click"}));
    // The list has ten entries, 0 to 9, so 10 hits its closing null; the call returns an error and
    // raises nothing.
    EXPECT_EQ(HostFireEvent(hctl, 10, nullptr), 5) << "past the end of the list";
    EXPECT_EQ(raised.size(), 2u);
}

// While a form is designed its code does not run: the control's own event and the standard
// ones reach no code, and the record still moves as at any event. Back in run mode they do.
TEST_F(Events, DesignModeRaisesNothingToCode) {
    // SetUp has loaded the library for run mode; the reset allows a second load in design mode.
    vb::Reset();
    Load(false);
    hctl = Create();
    hwnd = vb::ControlWindow(hctl);
    Listen();
    ASSERT_EQ(vb::GetMode(), vb::MODE_DESIGN);
    const void* record = vb::ControlRecord(hctl);
    EXPECT_EQ(HostFireEvent(hctl, IEVENT_CHANGE, nullptr), 0);
    SendMessage(hwnd, WM_LBUTTONUP, 0, 0);
    EXPECT_EQ(raised, Names{});
    EXPECT_NE(vb::ControlRecord(hctl), record);
    ASSERT_TRUE(vb::SetMode(vb::MODE_RUN));
    EXPECT_EQ(HostFireEvent(hctl, IEVENT_CHANGE, nullptr), 0);
    EXPECT_EQ(raised, Names{"Change"});
}

TEST_F(Events, BasicCodeMayUseTheControlInsideItsEvent) {
    std::string textSeen;
    onEvent = [&](const std::string& name) {
        if (name != "Change")
            return;
        // The host stores Count by itself, but setting Title sends HM_SETPROPERTY to the control
        // procedure while it is still busy with Text.
        EXPECT_EQ(vb::SetProperty(hctl, "Count", 99), 0);
        vb::Value value;
        EXPECT_EQ(vb::GetProperty(hctl, "Text", &value), 0);
        textSeen = std::get<std::string>(value);
        EXPECT_EQ(vb::SetProperty(hctl, "Title", std::string("inner")), 0);
    };
    ASSERT_EQ(vb::SetProperty(hctl, "Text", std::string("outer")), 0);
    EXPECT_EQ(raised, (Names{"Change"}));
    EXPECT_EQ(textSeen, "") << "the control stores the text after the event";
    EXPECT_EQ(std::string(Record(hctl).szText), "outer");
    // The plus makes a copy: EXPECT_EQ takes references, and one cannot be bound to a field of a
    // packed struct.
    EXPECT_EQ(+Record(hctl).nCount, 99);
    EXPECT_EQ(std::get<std::string>(Get(hctl, "Title")), "inner");
}

TEST_F(Events, UnloadingFromItsOwnEventWaitsUntilTheControlReturns) {
    // The control is destroyed while its procedure is still inside HostFireEvent. After that call
    // SetProp writes the text into the record, so the record must last until the procedure
    // returns.
    onEvent = [&](const std::string&) { vb::DestroyControl(hctl); };
    ASSERT_EQ(vb::SetProperty(hctl, "Text", std::string("gone")), 0);
    EXPECT_EQ(vb::FindControl("Fake1"), 0u);
    EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_EQ(HostDerefControl(hctl), nullptr);
    vb::Value value;
    EXPECT_EQ(vb::GetProperty(hctl, "Text", &value), 364);
}

TEST_F(Events, HostMessagesWithoutAnAnswerGetTheHostsDefault) {
    // The high byte holds the property index and the low byte the kind of help; the control
    // answers for Text alone.
    EXPECT_EQ(vb::SendControlMessage(hctl, HM_HELP, (IPROP_COUNT << 8) | HELPKIND_PROPERTY, 0), 0);
    EXPECT_TRUE(vb::HelpWentToDefault());
    vb::SendControlMessage(hctl, HM_HELP, (IPROP_TEXT << 8) | HELPKIND_PROPERTY, 0);
    EXPECT_FALSE(vb::HelpWentToDefault()) << "the control answered itself";
    EXPECT_EQ(vb::SendControlMessage(hctl, HM_METHOD, 3, 0), 0);
    EXPECT_EQ(vb::SendControlMessage(hctl, HM_INITPROPPOPUP, IPROP_COUNT, 0), 0);
    EXPECT_EQ(vb::SetProperty(hctl, "(Info)", std::string("x")), 0) << "nothing done";

    // The control creates its popup without WS_VISIBLE, so a visible window shows that the host
    // acted on the returned handle.
    LRESULT popup = vb::SendControlMessage(hctl, HM_INITPROPPOPUP, IPROP_INFO, 0);
    ASSERT_NE(popup, 0);
    EXPECT_EQ(popup, Seen().popup);
    EXPECT_TRUE(IsWindowVisible(Seen().popup)) << "the host shows the control's popup";
}

TEST_F(Events, FormPassesSettingsChangesToEveryControl) {
    HCTL other = Create("Fake2");
    // Creating the second control has logged messages too; only those from here on count.
    Seen().log.clear();
    static const char kSection[] = "intl";
    SendMessage(vb::FormWindow(), WM_WININICHANGE, 0, reinterpret_cast<LPARAM>(kSection));
    int colours[] = {COLOR_WINDOW};
    COLORREF values[] = {RGB(1, 2, 3)};
    SetSysColors(1, colours, values);
    std::vector<std::pair<HWND, UINT>> got;
    for (const Logged& m : Seen().log) {
        if (m.msg == WM_WININICHANGE) {
            // Compares the address, not the characters: the form must pass lParam on unchanged.
            EXPECT_EQ(m.lp, reinterpret_cast<LPARAM>(kSection));
        }
        if (m.msg == WM_WININICHANGE || m.msg == WM_SYSCOLORCHANGE)
            got.emplace_back(m.hwnd, m.msg);
    }
    HWND second = vb::ControlWindow(other);
    // Each message reaches both controls, in the order of their creation, before the next one is
    // sent.
    EXPECT_EQ(got, (std::vector<std::pair<HWND, UINT>>{{hwnd, WM_WININICHANGE},
                                                       {second, WM_WININICHANGE},
                                                       {hwnd, WM_SYSCOLORCHANGE},
                                                       {second, WM_SYSCOLORCHANGE}}));
}

} // namespace
} // namespace fake
