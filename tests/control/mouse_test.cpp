// mouse_test.cpp - the pointer on a hosted control: clicks selecting fields (never literal
// text) and keeping what was typed into the current one, presses where no button can spin,
// and a held spin button let go by a release outside the window or by the host's method 5.
#include "hosted.h"

#include <cstring>

namespace {

class Mouse : public HostedControl {
protected:
    void SetUp() override {
        HostedControl::SetUp();
        win::UseVirtualClock(true);
    }
    void Send(UINT msg, WPARAM keys, int x, int y) {
        SendMessage(Window(), msg, keys, MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y)));
    }
    void Press(int x, int y) { Send(WM_LBUTTONDOWN, MK_LBUTTON, x, y); }
    void Release(int x, int y) { Send(WM_LBUTTONUP, 0, x, y); }
    void Click(int x, int y) {
        Press(x, y);
        Release(x, y);
    }
    std::string Typed() const { return std::string(Data()->achTyped, TYPED_SIZE).c_str(); }
    static POINT Centre(const RECT& rc) {
        return {static_cast<int16_t>((rc.left + rc.right) / 2),
                static_cast<int16_t>((rc.top + rc.bottom) / 2)};
    }
    // A minute field at 10:00 with the control's own spin buttons.
    void UseMinuteField() {
        SetFormat("nn");
        SetValue(2000, 1, 1, 10, 0, 0);
        SelectField(hctl_, 0);
        ptUp_ = Centre(Data()->rcSpinUp);
        ptDown_ = Centre(Data()->rcSpinDown);
        cChanges_ = 0;
    }
    int Minute() const { return Data()->dtValue.nMinute; }
    bool AnyPressed() const { return Data()->fUpPressed != 0 || Data()->fDownPressed != 0; }

    POINT ptUp_ = {};
    POINT ptDown_ = {};
};

TEST_F(Mouse, ClicksSelectTheFieldUnderThePointerButNeverLiteralText) {
    SetFormat("d/m/yyyy"); // fields 0, 2 and 4 at 0, 20 and 40; literals at 10 and 30
    SetValue(1995, 4, 15, 0, 0, 0);
    PlaceFields();
    cChanges_ = 0;
    struct ClickCase {
        int x;
        int iExpected;
    };
    for (const ClickCase& c : {ClickCase{24, 2}, ClickCase{14, 2}, ClickCase{9, 2},
                               ClickCase{44, 4}, ClickCase{34, 4}, ClickCase{4, 0}}) {
        Click(c.x, 5);
        EXPECT_EQ(CurrentField(), c.iExpected) << "x " << c.x;
    }
    EXPECT_EQ(cChanges_, 0);
    EXPECT_EQ(DisplayText(), "15/4/1995");
}

TEST_F(Mouse, ClickOnTheCurrentFieldKeepsWhatWasTypedIntoIt) {
    SetFormat("d/m/yyyy");
    SetValue(1995, 4, 15, 0, 0, 0);
    PlaceFields();
    Click(4, 5);
    SendMessage(Window(), WM_CHAR, '1', 0);
    Click(4, 5);
    EXPECT_EQ(Typed(), "1");
    SendMessage(Window(), WM_CHAR, '2', 0);
    EXPECT_EQ(DisplayText(), "12/4/1995");
    Click(24, 5); // another field: the entry ends
    EXPECT_EQ(Typed(), "");
}

TEST_F(Mouse, PressesWhereNoButtonCanSpinChangeNothing) {
    UseMinuteField();
    SetProp("ShowButtons", false);
    for (POINT pt : {ptUp_, ptDown_}) {
        Press(pt.x, pt.y);
        EXPECT_FALSE(AnyPressed());
        win::AdvanceClock(1000);
        Release(pt.x, pt.y);
    }
    EXPECT_EQ(Minute(), 0);
    EXPECT_EQ(cChanges_, 0);

    SetProp("ShowButtons", true);
    SetFormat(""); // no fields at all
    cChanges_ = 0;
    Press(ptUp_.x, ptUp_.y);
    EXPECT_FALSE(AnyPressed());
    win::AdvanceClock(1000);
    EXPECT_EQ(cChanges_, 0);
    EXPECT_EQ(CurrentField(), -1);
}

TEST_F(Mouse, ReleaseOutsideTheWindowLetsTheButtonGo) {
    UseMinuteField();
    POINT pt = ptUp_;
    ClientToScreen(Window(), &pt);
    win::InjectMouse(WM_LBUTTONDOWN, pt, MK_LBUTTON);
    win::PumpMessages();
    ASSERT_EQ(int{Data()->fUpPressed}, 1);
    EXPECT_EQ(GetCapture(), Window());
    win::AdvanceClock(250);
    ASSERT_EQ(Minute(), 2);

    // Straight off the right edge, where no move reaches the control first.
    RECT rcWindow;
    GetWindowRect(Window(), &rcWindow);
    POINT ptOutside = {static_cast<int16_t>(rcWindow.right + 20), pt.y};
    win::InjectMouse(WM_LBUTTONUP, ptOutside, 0);
    win::PumpMessages();
    EXPECT_FALSE(AnyPressed());
    EXPECT_NE(GetCapture(), Window());
    win::AdvanceClock(1000);
    EXPECT_EQ(Minute(), 2); // the repeat has stopped
    EXPECT_EQ(cChanges_, 2);
}

TEST_F(Mouse, MethodFiveReleasesEitherButton) {
    UseMinuteField();
    struct Held {
        POINT pt;
        RECT rcButton;
        int nMinute; // after the press
    };
    for (const Held& held :
         {Held{ptUp_, Data()->rcSpinUp, 1}, Held{ptDown_, Data()->rcSpinDown, 0}}) {
        Press(held.pt.x, held.pt.y);
        ASSERT_TRUE(AnyPressed());
        ASSERT_EQ(Minute(), held.nMinute);
        ValidateRect(Window(), nullptr);
        vb::SendControlMessage(hctl_, HM_METHOD, 5, 0);
        EXPECT_FALSE(AnyPressed());
        EXPECT_EQ(UpdateRect(), held.rcButton); // redrawn raised
        win::AdvanceClock(1000);
        EXPECT_EQ(Minute(), held.nMinute);
        // Neither the delay nor the repeat timer is left running.
        EXPECT_EQ(KillTimer(Window(), 1) + KillTimer(Window(), 2), 0);
        Release(held.pt.x, held.pt.y);
    }
    EXPECT_EQ(cChanges_, 2);
}

} // namespace
