// about_test.cpp - the design environment's side of DateEdit: the (About) popup and the About
// box it opens, closed with the mouse; the popup class and the host-version check of
// VBINITCC; and the help topics that HM_HELP opens.
#include "dateedit.h"
#include "library.h"
#include "raster_fonts.h"
#include "rowname.h"
#include "vbhost.h"
#include "winhost.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr char kszPopupClass[] = "VeskotVbx_ClassAboutDlg";

// The library loaded by a host with one DateEdit control, in the design environment unless
// a test loads it otherwise.
class DesignEnvironment : public testing::Test {
protected:
    void SetUp() override {
        vb::Reset();
        veskot::RegisterHelp();
    }
    void TearDown() override { vb::Reset(); }

    void Load(bool fRuntime) {
        ASSERT_TRUE(vb::LoadLibrary(veskot::DateEditLibrary(), 0x0300, fRuntime));
        std::string strError;
        hctl_ = vb::CreateControl("DateEdit", "Date1", 0, 0, 200, 24, &strError);
        ASSERT_NE(hctl_, 0u) << strError;
    }

    static int CountPopups() {
        int cPopups = 0;
        HWND hwnd = GetWindow(vb::FormWindow(), GW_HWNDFIRST);
        for (; hwnd != 0; hwnd = GetWindow(hwnd, GW_HWNDNEXT)) {
            char szClass[64];
            GetClassName(hwnd, szClass, sizeof szClass);
            if (std::string(szClass) == kszPopupClass)
                ++cPopups;
        }
        return cPopups;
    }

    HCTL hctl_ = 0;
};

// ---- About box ----------------------------------------------------------------------------

struct ItemSeen {
    int id;
    std::string strClass;
    RECT rc; // in the dialog's client coordinates
};

struct DialogSeen {
    HWND hdlg = 0;
    RECT rcClient{};
    std::vector<ItemSeen> items;
    std::string strCaption;
    std::string strVersion;
    bool fPopupVisible = false;
    int nResult = -1;
    int cOpened = 0;
    int cClosed = 0;
};

class AboutBox : public DesignEnvironment {
protected:
    void SetUp() override {
        DesignEnvironment::SetUp();
        win::SetDialogObserver([this](HWND hdlg, bool fOpened, int nResult) {
            if (!fOpened) {
                ++seen_.cClosed;
                seen_.nResult = nResult;
                return;
            }
            ++seen_.cOpened;
            seen_.hdlg = hdlg;
            char sz[64];
            GetWindowText(hdlg, sz, sizeof sz);
            seen_.strCaption = sz;
            GetDlgItemText(hdlg, 1002, sz, sizeof sz);
            seen_.strVersion = sz;
            seen_.fPopupVisible = IsWindowVisible(popup_) != 0;
            GetClientRect(hdlg, &seen_.rcClient);
            for (HWND h = GetWindow(hdlg, GW_CHILD); h != 0; h = GetWindow(h, GW_HWNDNEXT)) {
                ItemSeen item{static_cast<int16_t>(GetWindowWord(h, GWW_ID)), "", {}};
                GetClassName(h, sz, sizeof sz);
                item.strClass = sz;
                GetWindowRect(h, &item.rc);
                POINT pt{item.rc.left, item.rc.top};
                ScreenToClient(hdlg, &pt);
                item.rc = {pt.x, pt.y, static_cast<int16_t>(pt.x + item.rc.right - item.rc.left),
                           static_cast<int16_t>(pt.y + item.rc.bottom - item.rc.top)};
                seen_.items.push_back(item);
            }
        });
    }

    // Clicks OK, button down and up at its centre, once the box waits for input.
    void ClickOkOnceShown(int* pcIdle) {
        win::SetIdleHook([pcIdle](uint32_t) {
            HWND hdlg = win::CurrentDialog();
            if (hdlg == 0 || ++*pcIdle > 1)
                return false; // nothing more to do: end the loop rather than wait
            RECT rc;
            GetWindowRect(GetDlgItem(hdlg, IDOK), &rc);
            POINT pt = {static_cast<int16_t>((rc.left + rc.right) / 2),
                        static_cast<int16_t>((rc.top + rc.bottom) / 2)};
            win::InjectMouse(WM_LBUTTONDOWN, pt, MK_LBUTTON);
            win::InjectMouse(WM_LBUTTONUP, pt, 0);
            return true;
        });
    }

    // Presses "..." on a property: the host sends HM_INITPROPPOPUP and shows what it gets.
    HWND PressPopupButton(WPARAM iProp) {
        LRESULT result = vb::SendControlMessage(hctl_, HM_INITPROPPOPUP, iProp, 0);
        EXPECT_EQ(HIWORD(static_cast<DWORD>(result)), 0);
        popup_ = static_cast<HWND>(LOWORD(static_cast<DWORD>(result)));
        return popup_;
    }

    HWND popup_ = 0;
    DialogSeen seen_;
};

// Once the box waits for input, the user clicks OK: button down and up at its centre.
TEST_F(AboutBox, ClickingOkClosesTheBoxWithOneAndThePopupGoes) {
    Load(false);
    int cIdle = 0;
    ClickOkOnceShown(&cIdle);

    HWND popup = PressPopupButton(IPROP_ABOUT);
    ASSERT_NE(popup, 0);
    EXPECT_TRUE(IsWindow(popup));
    EXPECT_EQ(CountPopups(), 1);
    EXPECT_EQ(seen_.cOpened, 0); // the box waits for the message the popup posts itself

    win::PumpMessages();
    win::SetIdleHook(nullptr);
    EXPECT_EQ(seen_.cOpened, 1);
    EXPECT_EQ(seen_.strCaption, "About VESKOT.VBX");
    EXPECT_EQ(seen_.strVersion, "Version 3.01.020");
    EXPECT_FALSE(seen_.fPopupVisible) << "the popup hides before the box opens";
    EXPECT_EQ(cIdle, 1);
    EXPECT_EQ(seen_.cClosed, 1);
    EXPECT_EQ(seen_.nResult, 1);
    EXPECT_FALSE(IsWindow(seen_.hdlg));
    EXPECT_FALSE(IsWindow(popup)) << "the popup does not outlive the box";
    EXPECT_EQ(win::CurrentDialog(), 0);
}

// Dialog 112 in 8 point MS Sans Serif: base units of the average width of the 52 letters,
// rounded, and the cell height, 6 x 13 as the font file gives them; every item at its
// template's place and size converted with them, as Windows rounds (MulDiv).
TEST_F(AboutBox, ItemsTakeTheirPlacesInTheDialogFontsUnits) {
    SKIP_WITHOUT_RASTER_FONTS();
    const wintest::FntStrike strike = wintest::StrikeOf("sserife.fon", 8);
    const int cxUnit =
        (strike.Extent("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz") / 26 + 1) / 2;
    const int cyUnit = strike.PixelHeight();
    ASSERT_EQ(cxUnit, 6);
    ASSERT_EQ(cyUnit, 13);
    const auto px = [&](int n) { return (n * cxUnit * 2 + 4) / 8; };
    const auto py = [&](int n) { return (n * cyUnit * 2 + 8) / 16; };

    Load(false);
    int cIdle = 0;
    ClickOkOnceShown(&cIdle);
    PressPopupButton(IPROP_ABOUT);
    win::PumpMessages();
    win::SetIdleHook(nullptr);
    ASSERT_EQ(seen_.cOpened, 1);
    EXPECT_EQ(seen_.rcClient.right, px(181));
    EXPECT_EQ(seen_.rcClient.bottom, py(75));
    struct Item {
        int id;
        const char* pszClass;
        int x, y, cx, cy; // dialog units
    };
    const Item aItems[] = {
        {1, "BUTTON", 65, 55, 50, 14},     {-1, "STATIC", 11, 18, 18, 20},
        {-1, "STATIC", 36, 18, 44, 8},     {1002, "STATIC", 87, 18, 56, 8},
        {1005, "STATIC", 36, 28, 133, 11},
    };
    ASSERT_EQ(seen_.items.size(), std::size(aItems));
    for (size_t i = 0; i < std::size(aItems); ++i) {
        const Item& want = aItems[i];
        const ItemSeen& got = seen_.items[i];
        SCOPED_TRACE(i);
        EXPECT_EQ(got.id, want.id);
        EXPECT_EQ(got.strClass, want.pszClass);
        EXPECT_EQ(got.rc.left, px(want.x));
        EXPECT_EQ(got.rc.top, py(want.y));
        EXPECT_EQ(got.rc.right - got.rc.left, px(want.cx));
        EXPECT_EQ(got.rc.bottom - got.rc.top, py(want.cy));
    }
    // The OK button: 97.5 rounds to 98, 89.375 to 89, 22.75 to 23.
    EXPECT_EQ(seen_.items[0].rc.left, 98);
    EXPECT_EQ(seen_.items[0].rc.top, 89);
    EXPECT_EQ(seen_.items[0].rc.bottom - seen_.items[0].rc.top, 23);
}

TEST_F(AboutBox, OtherPropertiesGetTheDefaultResultAndNoWindow) {
    Load(false);
    EXPECT_EQ(PressPopupButton(IPROP_ALIGNMENT), 0);
    EXPECT_EQ(PressPopupButton(IPROP_TEXT), 0);
    win::PumpMessages();
    EXPECT_EQ(CountPopups(), 0);
    EXPECT_EQ(seen_.cOpened, 0);
}

// A finished program has no About popup: its class is never registered.
TEST_F(AboutBox, AtRunTimeThereIsNoPopupClassAndNoPopup) {
    Load(true);
    WNDCLASS wc;
    EXPECT_FALSE(GetClassInfo(0, kszPopupClass, &wc));
    EXPECT_EQ(PressPopupButton(IPROP_ABOUT), 0);
    win::PumpMessages();
    EXPECT_EQ(CountPopups(), 0);
    EXPECT_EQ(seen_.cOpened, 0);
}

// A second registration of the class would fail and make VBINITCC fail with it.
TEST_F(AboutBox, SecondInitialisationRegistersThePopupClassOnlyOnce) {
    Load(false);
    WNDCLASS wc;
    ASSERT_TRUE(GetClassInfo(g_hInstance, kszPopupClass, &wc));
    EXPECT_EQ(wc.lpfnWndProc, ABOUTPOPUPWNDPROC);
    WNDCLASS again = {};
    again.lpfnWndProc = ABOUTPOPUPWNDPROC;
    again.hInstance = g_hInstance;
    again.lpszClassName = kszPopupClass;
    ASSERT_EQ(RegisterClass(&again), 0);

    EXPECT_TRUE(VBINITCC(0x0300, FALSE));
    EXPECT_TRUE(GetClassInfo(g_hInstance, kszPopupClass, &wc));
    EXPECT_NE(PressPopupButton(IPROP_ABOUT), 0);
}

// ---- Host version ---------------------------------------------------------------------

struct MessageBoxSeen {
    HWND owner;
    std::string strText;
    std::string strCaption;
    UINT style;
};

struct VersionCase {
    WORD usVersion;
    bool fRuntime;
    bool fAccepted;
};

void PrintTo(const VersionCase& c, std::ostream* os) {
    *os << "host " << std::hex << c.usVersion << (c.fRuntime ? " run time" : " design time");
}

class AboutHostVersion : public DesignEnvironment,
                         public testing::WithParamInterface<VersionCase> {};

// Versions compare unsigned: 0x8000 and above are new hosts, not negative ones.
TEST_P(AboutHostVersion, HostsBeforeTwoAreRefusedWithAMessageBox) {
    const VersionCase& c = GetParam();
    std::vector<MessageBoxSeen> boxes;
    win::SetMessageBoxPresenter(
        [&](HWND owner, const std::string& strText, const std::string& strCaption, UINT style) {
            boxes.push_back({owner, strText, strCaption, style});
            return IDOK;
        });
    EXPECT_EQ(vb::LoadLibrary(veskot::DateEditLibrary(), c.usVersion, c.fRuntime), c.fAccepted);
    win::SetMessageBoxPresenter(nullptr);
    EXPECT_EQ(vb::RegisteredModel("DateEdit") != nullptr, c.fAccepted);
    if (c.fAccepted) {
        EXPECT_TRUE(boxes.empty());
        return;
    }
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].owner, 0);
    EXPECT_EQ(boxes[0].strText, "VESKOT.VBX requires VB version 2.0 or later");
    EXPECT_EQ(boxes[0].strCaption, "Error loading VESKOT.VBX");
    EXPECT_EQ(boxes[0].style, static_cast<UINT>(MB_OK | MB_ICONSTOP));
}

INSTANTIATE_TEST_SUITE_P(
    AboutHostVersions, AboutHostVersion,
    testing::Values(VersionCase{0x0000, false, false}, VersionCase{0x01FF, false, false},
                    VersionCase{0x01FF, true, false}, VersionCase{0x0200, false, true},
                    VersionCase{0x0200, true, true}, VersionCase{0xFFFF, false, true}),
    testsupport::RowName());

// The refused load registered the popup class before the version test; the next load of
// the library must still succeed.
TEST_F(AboutBox, LoadAfterARefusedOldHostSucceeds) {
    win::SetMessageBoxPresenter(
        [](HWND, const std::string&, const std::string&, UINT) { return IDOK; });
    ASSERT_FALSE(vb::LoadLibrary(veskot::DateEditLibrary(), 0x01FF, false));
    win::SetMessageBoxPresenter(nullptr);
    Load(false);
    EXPECT_NE(vb::RegisteredModel("DateEdit"), nullptr);
}

// ---- Help -------------------------------------------------------------------------------

struct HelpCase {
    WORD wKind;
    WORD iIndex;
    DWORD idContext; // 0: the host's own help
};

struct HelpCall {
    std::string strFile;
    UINT command;
    DWORD data;
    bool fShown;
};

void PrintTo(const HelpCase& c, std::ostream* os) {
    *os << (c.wKind == 1   ? "property "
            : c.wKind == 2 ? "event "
                           : "control ")
        << c.iIndex << " kind " << c.wKind;
}

class HelpContext : public DesignEnvironment, public testing::WithParamInterface<HelpCase> {};

TEST_P(HelpContext, OpensTheTopicOrLeavesItToTheHost) {
    const HelpCase& c = GetParam();
    Load(false);
    std::vector<HelpCall> calls;
    win::SetHelpObserver([&](const std::string& strFile, UINT command, DWORD data, bool fShown) {
        calls.push_back({strFile, command, data, fShown});
    });
    EXPECT_EQ(
        vb::SendControlMessage(hctl_, HM_HELP, static_cast<WPARAM>(c.wKind | c.iIndex << 8), 0), 0);
    win::SetHelpObserver(nullptr);
    if (c.idContext == 0) {
        EXPECT_TRUE(vb::HelpWentToDefault());
        EXPECT_TRUE(calls.empty());
        return;
    }
    EXPECT_FALSE(vb::HelpWentToDefault());
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].strFile, "VESKOT.HLP");
    EXPECT_EQ(calls[0].command, static_cast<UINT>(HELP_CONTEXT));
    EXPECT_EQ(calls[0].data, c.idContext);
    EXPECT_TRUE(calls[0].fShown) << "the help file has the topic";
    EXPECT_FALSE(win::HelpTopicText("VESKOT.HLP", c.idContext).empty());
    EXPECT_FALSE(win::HelpTopicTitle().empty());
}

INSTANTIATE_TEST_SUITE_P(
    HelpContexts, HelpContext,
    testing::Values(HelpCase{1, IPROP_TEXT, 5}, HelpCase{1, IPROP_TIMESTEP, 4},
                    HelpCase{1, IPROP_ALIGNMENT, 2}, HelpCase{1, IPROP_FORMATOPTION, 3},
                    HelpCase{1, IPROP_TIMERESOLUTION, 7}, HelpCase{1, IPROP_FORMAT, 8},
                    HelpCase{1, IPROP_SHOWBUTTONS, 10}, HelpCase{1, IPROP_KEYBOARDENTRY, 11},
                    HelpCase{1, IPROP_WRAPAROUND, 9}, HelpCase{2, IEVENT_CHANGE, 6},
                    // Any kind but property and event is the control as a whole.
                    HelpCase{0, 0, 1}, HelpCase{0, IPROP_TEXT, 1}, HelpCase{255, 255, 1},
                    // No topic of their own.
                    HelpCase{1, IPROP_LANGUAGE, 0}, HelpCase{1, IPROP_ABOUT, 0},
                    HelpCase{1, IPROP_SECOND, 0}, HelpCase{1, 7, 0}, HelpCase{1, 255, 0},
                    HelpCase{2, 3, 0}, HelpCase{2, 255, 0}),
    testsupport::RowName());

} // namespace
