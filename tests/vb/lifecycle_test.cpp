// lifecycle_test.cpp - loading and refusing a library, design and run mode, the form, the
// creation order of a control and its defaults, names, and the record that moves.
#include "fake_control.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#endif

#include <algorithm>
#include <cstring>
#include <vector>

namespace fake {
namespace {

using Lifecycle = HostTest;

// Both environments run in one process, so each row first resets the host and empties the trace.
// Otherwise the design row could pass on values that the run-time row left behind.
TEST_F(Lifecycle, LoadingSetsTheEnvironmentThatTheLibrarySees) {
    struct Case {
        bool runtime;
        BOOL flag;
        WORD mode;
    };
    for (Case c : {Case{true, 1, vb::MODE_RUN}, Case{false, 0, vb::MODE_DESIGN}}) {
        vb::Reset();
        Seen() = Trace{};
        ASSERT_TRUE(vb::LoadLibrary(Library(), 0x0300, c.runtime));
        EXPECT_TRUE(vb::IsLoaded());
        EXPECT_EQ(vb::IsRuntime(), c.runtime);
        EXPECT_EQ(Seen().runtimeFlag, c.flag);
        // The control library noted this mode while its own initialisation ran, so the host has to
        // set the mode before it calls the library. The next line checks that loading did not
        // change it afterwards.
        EXPECT_EQ(Seen().modeAtInit, c.mode);
        EXPECT_EQ(vb::GetMode(), c.mode);
        // The look-up ignores case and gives back the address of the library's own MODEL. The host
        // keeps that pointer, so a model has to live as long as it stays registered.
        EXPECT_EQ(vb::RegisteredModel("fakeedit"), &Model());
    }
}

TEST_F(Lifecycle, RefusedLibraryLeavesNothingRegistered) {
    // 0x01FF is the largest number below 0x0200, so this call and the last one of the test pin the
    // exact boundary between refused and accepted host versions.
    EXPECT_FALSE(vb::LoadLibrary(Library(), 0x01FF, true));
    EXPECT_FALSE(vb::IsLoaded());
    EXPECT_EQ(vb::RegisteredModel("FakeEdit"), nullptr);
    // A refused load still ends with one call of the library's exit routine.
    EXPECT_EQ(Seen().exitCalls, 1);
    std::string error;
    EXPECT_EQ(vb::CreateControl("FakeEdit", "Fake1", 0, 0, 10, 10, &error), 0u);
    EXPECT_NE(error.find("FakeEdit"), std::string::npos) << error;

    EXPECT_TRUE(vb::LoadLibrary(Library(), 0x0200, true)); // a host of 2.00 is accepted
}

TEST_F(Lifecycle, InvalidModelIsNotRegistered) {
    MODEL model = Model();
    model.cbInstance = 10; // the stored properties lie beyond it
    EXPECT_FALSE(HostRegisterModel(0, &model));
    // Starting again from a full copy leaves the null procedure as the only reason for the next
    // refusal.
    model = Model();
    model.pfnCtlProc = nullptr;
    EXPECT_FALSE(HostRegisterModel(0, &model));
    EXPECT_FALSE(HostRegisterModel(0, nullptr));
    EXPECT_TRUE(HostRegisterModel(0, &Model()));
    EXPECT_TRUE(HostRegisterModel(0, &Model())); // the same model again
    // The copy has the same contents as the registered model and differs only in its address. The
    // host therefore tells a repeated registration from a clash by the pointer, not by comparing
    // fields.
    MODEL other = Model();
    EXPECT_FALSE(HostRegisterModel(0, &other)); // another model of the same class
}

// A control may be built on a Windows class (as the host's CommandButton is on BUTTON), not on
// a class that does not exist or on another control's class, whose procedure would be its own
// default processing again.
TEST_F(Lifecycle, ControlIsBuiltOnAWindowsClassOnly) {
    Load(true);
    // With a Label already created, the third case names a class that a control uses. Its refusal
    // is then a different matter from the missing class of the second case.
    ASSERT_NE(vb::CreateControl("Label", "Label1", 0, 0, 50, 20, nullptr), 0u);
    struct Case {
        const char* className;
        const char* parent;
        bool created;
    };
    // The host keeps the address it is given, so the models are static and outlive the test body.
    // Each case needs an element of its own, since changing a shared one would alter a model that
    // is already registered.
    static MODEL models[3];
    const Case cases[] = {{"OnButton", "BUTTON", true},
                          {"OnNothing", "NoSuchClass", false},
                          {"OnLabel", "Label", false}};
    for (size_t i = 0; i < std::size(cases); ++i) {
        models[i] = Model();
        models[i].pszClassName = cases[i].className;
        models[i].pszParentClass = cases[i].parent;
        // Registration succeeds even with a parent that cannot be used; the parent class is judged
        // only when a control is created.
        ASSERT_TRUE(HostRegisterModel(0, &models[i]));
        std::string error;
        HCTL hctl = vb::CreateControl(cases[i].className, "", 0, 30, 50, 20, &error);
        EXPECT_EQ(hctl != 0, cases[i].created) << cases[i].className << ": " << error;
        if (hctl != 0)
            SendMessage(vb::ControlWindow(hctl), WM_LBUTTONDOWN, MK_LBUTTON, 0); // BUTTON's own
        win::PumpMessages();
    }
}

TEST_F(Lifecycle, DesignModeExistsOnlyInTheDesignEnvironment) {
    Load(true);
    EXPECT_FALSE(vb::SetMode(vb::MODE_DESIGN));
    EXPECT_EQ(HostGetMode(), vb::MODE_RUN);
    EXPECT_FALSE(vb::SetMode(7));

    vb::Reset();
    Load(false);
    HCTL hctl = Create();
    // Handling the messages left from creation empties the update region, which the assertion
    // below confirms. The region found after SetMode can then come only from the change of mode.
    win::PumpMessages();
    RECT update;
    ASSERT_FALSE(GetUpdateRect(vb::ControlWindow(hctl), &update, FALSE));
    EXPECT_TRUE(vb::SetMode(vb::MODE_RUN));
    EXPECT_EQ(HostGetMode(), vb::MODE_RUN);
    ASSERT_TRUE(GetUpdateRect(vb::ControlWindow(hctl), &update, FALSE)); // repainted whole
    RECT client;
    GetClientRect(vb::ControlWindow(hctl), &client);
    EXPECT_TRUE(EqualRect(&update, &client));
    EXPECT_TRUE(vb::SetMode(vb::MODE_DESIGN));
    EXPECT_EQ(HostGetMode(), vb::MODE_DESIGN);
}

TEST_F(Lifecycle, CreationFollowsTheHostOrder) {
    Load();
    HCTL hctl = Create();
    // Messages picks the listed messages out of the log in the order they arrived, so other
    // messages between them do not disturb the comparison.
    std::vector<UINT> order = Messages({HM_INITIALIZE, HM_CREATED, WM_CREATE, WM_SETFONT});
    EXPECT_EQ(order, (std::vector<UINT>{HM_INITIALIZE, HM_CREATED, WM_CREATE, WM_SETFONT}));
    for (const Logged& m : Seen().log) {
        // These two messages arrive with a window handle of 0, so a control procedure may prepare
        // its record in them but cannot use its window yet.
        if (m.msg == HM_INITIALIZE || m.msg == HM_CREATED) {
            EXPECT_EQ(m.hwnd, 0) << "before the window exists";
        }
    }
    const FAKEDATA& data = Record(hctl);
    // The unary plus, like the braces further down, makes a temporary value, so EXPECT_EQ binds no
    // reference to a field inside the record.
    EXPECT_EQ(+data.nInitSeen, 1);
    EXPECT_EQ(+data.nCountCreated, 7) << "defaults are stored before HM_CREATED";
    EXPECT_EQ(+data.nCount, 7);
    EXPECT_EQ(+data.fFlag, 1);
    EXPECT_EQ(+data.nMode, 2);
    // 100000 does not fit in sixteen bits, so a default cut down to a word would show here.
    EXPECT_EQ(+data.lBig, 100000);
    EXPECT_EQ(float{data.rRatio}, 1.5f);
    EXPECT_EQ(+data.nLocked, 0);
    EXPECT_EQ(HSTR{data.hstrTitle}, 0u);
    // The size covers the control's own data only. The guard bytes around the record are not
    // counted, which is why an offset of sizeof(FAKEDATA) lands in the rear guard in the guard
    // test below.
    EXPECT_EQ(vb::ControlRecordSize(hctl), sizeof(FAKEDATA));
}

TEST_F(Lifecycle, FormAndControlWindowsAreLaidOutAsAsked) {
    Load();
    EXPECT_EQ(vb::FormWindow(), 0) << "the form comes with the first control";
    HCTL hctl = Create("Fake1", 10, 20, 100, 24);
    HWND form = vb::FormWindow();
    ASSERT_NE(form, 0);
    char caption[16];
    GetWindowText(form, caption, sizeof caption);
    EXPECT_STREQ(caption, "Form1");
    EXPECT_EQ(static_cast<DWORD>(GetWindowLong(form, GWL_STYLE)),
              WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_VISIBLE);
    RECT window, client;
    GetWindowRect(form, &window);
    GetClientRect(form, &client);
    EXPECT_EQ(window.left, 20);
    EXPECT_EQ(window.top, 20);
    EXPECT_EQ(client.right, 480);
    EXPECT_EQ(client.bottom, 360);
    WNDCLASS wc;
    ASSERT_TRUE(GetClassInfo(0, "VbHostForm", &wc));
    // A window class may give a system colour index plus one in place of a brush; the added one
    // keeps index 0 apart from a null brush.
    EXPECT_EQ(wc.hbrBackground, COLOR_BTNFACE + 1);

    HWND hwnd = vb::ControlWindow(hctl);
    EXPECT_EQ(GetParent(hwnd), form);
    EXPECT_EQ(static_cast<DWORD>(GetWindowLong(hwnd, GWL_STYLE)),
              WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER);
    GetWindowRect(hwnd, &window);
    // GetWindowRect answers in screen coordinates while controls are placed relative to the form's
    // client area. The screen position of the client point 0,0 is therefore subtracted before
    // comparing with 10 and 20.
    POINT origin{0, 0};
    ClientToScreen(form, &origin);
    EXPECT_EQ(window.left - origin.x, 10);
    EXPECT_EQ(window.top - origin.y, 20);
    // The size asked for is the outer size of the window, with the border inside it.
    EXPECT_EQ(window.right - window.left, 100);
    EXPECT_EQ(window.bottom - window.top, 24);
    ASSERT_TRUE(GetClassInfo(0, "FakeEdit", &wc));
    // Windows sends double-click messages only to windows whose class has CS_DBLCLKS. The
    // comparison is exact, so another class style would fail it too.
    EXPECT_EQ(wc.style, CS_DBLCLKS);
}

TEST_F(Lifecycle, NamesAreCheckedAndDefaultNamesNumbered) {
    Load();
    // An empty name asks the host for one: the stem "Fake" with the first free number, here 1 and
    // then 2.
    EXPECT_EQ(vb::ControlName(Create("")), "Fake1");
    EXPECT_EQ(vb::ControlName(Create("")), "Fake2");
    struct Case {
        const char* className;
        const char* name;
        const char* errorMentions;
    };
    // The rows are an unknown class, a name already taken in other letter case, a name that starts
    // with a digit and a name with a blank. Each error text has to quote the part that was wrong.
    for (Case c : {Case{"NoSuchClass", "X1", "NoSuchClass"}, Case{"FakeEdit", "fake1", "fake1"},
                   Case{"FakeEdit", "1Fake", "1Fake"}, Case{"FakeEdit", "Fa ke", "Fa ke"}}) {
        std::string error;
        EXPECT_EQ(vb::CreateControl(c.className, c.name, 0, 0, 10, 10, &error), 0u) << c.name;
        EXPECT_NE(error.find(c.errorMentions), std::string::npos) << error;
    }
    std::string error;
    EXPECT_EQ(vb::CreateControl("FakeEdit", "Big", 0, 0, -1, 10, &error), 0u);
    // None of the refused creations left an entry behind, so only the two controls with default
    // names are listed.
    EXPECT_EQ(vb::Controls().size(), 2u);
    EXPECT_EQ(vb::FindControl("FAKE2"), vb::Controls()[1]);
}

TEST_F(Lifecycle, ADestroyedControlsHandleNamesNothingOnceItsSlotIsTakenAgain) {
    Load(false); // the design environment, where a control can be renamed
    HCTL gone = Create("Gone");
    vb::DestroyControl(gone);
    HCTL next = Create("Next");
    // The new control gets a different handle even if it takes over the old slot, so look-ups
    // through the old handle give null or an empty name instead of the new control's data.
    EXPECT_NE(next, gone);
    EXPECT_EQ(HostDerefControl(gone), nullptr);
    EXPECT_EQ(vb::ControlName(gone), "");
    EXPECT_EQ(vb::FindControl("Gone"), 0u);
    EXPECT_EQ(vb::FindControl("NEXT"), next) << "names are found in any case";
    ASSERT_EQ(vb::SetProperty(next, "Name", std::string("Gone")), 0) << "the name is free";
    EXPECT_EQ(vb::FindControl("gone"), next);
    EXPECT_EQ(vb::FindControl("Next"), 0u);
}

TEST_F(Lifecycle, EventsAndInvalidationMoveTheRecord) {
    Load();
    HCTL hctl = Create();
    struct Case {
        const char* name;
        void (*call)(HCTL);
    };
    // The lambdas capture nothing, so they convert to the plain function pointer in Case.
    for (Case c : {Case{"HostFireEvent", [](HCTL h) { HostFireEvent(h, IEVENT_CHANGE, nullptr); }},
                   Case{"HostInvalidate", [](HCTL h) { HostInvalidate(h, nullptr, TRUE); }}}) {
        // This address holds only until the call below moves the record. Afterwards the test
        // compares it as a number but does not read through it; code that needs the record after
        // such a call must ask HostDerefControl again.
        auto* before = static_cast<FAKEDATA*>(HostDerefControl(hctl));
        before->nSecret = 1234;
        c.call(hctl);
        auto* after = static_cast<FAKEDATA*>(HostDerefControl(hctl));
        EXPECT_NE(after, before) << c.name;
        EXPECT_EQ(after->nSecret, 1234) << c.name << ": the contents go along";
        EXPECT_EQ(vb::ControlRecord(hctl), after);
#if defined(__SANITIZE_ADDRESS__)
        EXPECT_TRUE(__asan_address_is_poisoned(before)) << c.name << ": the old block is freed";
#endif
    }
}

// A block a record left is taken again only after sixteen more were left, and until then
// reads as rubbish (or fails under AddressSanitizer), so a stale address cannot pass for the
// record.
TEST_F(Lifecycle, ABlockTheRecordLeftComesBackOnlyAfterSixteenMoves) {
    Load();
    HCTL hctl = Create();
    // The list starts with the block the control was created in, so sixteen moves have to yield
    // seventeen different addresses. That first block is left at move 1, and by move 16 only
    // fifteen more have been left, one short of the sixteen that would free it for use.
    std::vector<const void*> seen{vb::ControlRecord(hctl)};
    for (int i = 0; i < 16; ++i) {
        HostInvalidate(hctl, nullptr, TRUE);
        const void* now = vb::ControlRecord(hctl);
        EXPECT_EQ(std::count(seen.begin(), seen.end(), now), 0) << "move " << i + 1;
        seen.push_back(now);
    }
#if !defined(__SANITIZE_ADDRESS__)
    EXPECT_EQ(*static_cast<const uint8_t*>(seen.front()), 0xDD) << "the first block, overwritten";
#endif
}

// A write just before or just behind the record lands in a guard, and the damage goes along
// when the record moves.
TEST_F(Lifecycle, GuardBytesShowAWriteBesideTheRecord) {
    Load();
    // Offset -1 is the last byte of the front guard and sizeof(FAKEDATA) the first byte of the
    // rear one. Both are written as ptrdiff_t because the braced list needs a single type and
    // sizeof is unsigned.
    for (ptrdiff_t offset : {ptrdiff_t{-1}, static_cast<ptrdiff_t>(sizeof(FAKEDATA))}) {
        HCTL hctl = Create();
        EXPECT_TRUE(vb::RecordGuardsIntact(hctl));
        // Flipping one bit changes the byte whatever value the guard holds, whereas storing a
        // constant could happen to match it.
        static_cast<uint8_t*>(HostDerefControl(hctl))[offset] ^= 1;
        HostInvalidate(hctl, nullptr, TRUE);
        EXPECT_FALSE(vb::RecordGuardsIntact(hctl)) << offset;
        // Every round damages a control of its own, so the second offset starts with intact
        // guards.
        vb::DestroyControl(hctl);
    }
}
TEST_F(Lifecycle, InvalidateReachesTheControlWindow) {
    Load();
    HCTL hctl = Create();
    HWND hwnd = vb::ControlWindow(hctl);
    // The update region left from creation has to go first, or it would be joined with the part
    // and the rectangles would differ.
    win::PumpMessages();
    RECT part{2, 3, 20, 10}, update;
    HostInvalidate(hctl, &part, FALSE);
    ASSERT_TRUE(GetUpdateRect(hwnd, &update, FALSE));
    EXPECT_TRUE(EqualRect(&update, &part));
}

TEST_F(Lifecycle, DestroyingReleasesWindowStringsAndGdiObjects) {
    Load();
    // The count is taken before the control exists because its font is already made during
    // creation.
    int objectsBefore = win::GetGdiStats().objects;
    HCTL hctl = Create();
    ASSERT_EQ(vb::SetProperty(hctl, "Title", std::string("kept")), 0);
    // The handle is copied out of the record now, since the record can no longer be reached after
    // the control is destroyed.
    HSTR title = Record(hctl).hstrTitle;
    HWND hwnd = vb::ControlWindow(hctl);
    HDC hdc = GetDC(hwnd);
    // The brush is made when the form is asked for the control's colours. Without this message the
    // object count would test the release of the font alone.
    EXPECT_NE(SendMessage(vb::FormWindow(), WM_CTLCOLOR, hdc, MAKELPARAM(hwnd, 0)), 0)
        << "the host makes the control's brush";
    ReleaseDC(hwnd, hdc);

    vb::DestroyControl(hctl);
    EXPECT_FALSE(IsWindow(hwnd));
    // The control's procedure still receives WM_DESTROY, exactly once, while the host takes the
    // control down.
    EXPECT_EQ(Messages({WM_DESTROY}).size(), 1u);
    EXPECT_EQ(HostDerefControl(hctl), nullptr);
    EXPECT_STREQ(HostDerefString(title), "") << "the record's string goes with it";
    EXPECT_EQ(win::GetGdiStats().objects, objectsBefore) << "its font and brush are deleted";
    EXPECT_TRUE(vb::Controls().empty());
}

} // namespace
} // namespace fake
