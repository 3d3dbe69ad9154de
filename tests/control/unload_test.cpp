// unload_test.cpp - a Change handler that destroys its own control, unloads the form or
// resets the host: the control keeps its record and window until its message has returned
// to the host, then goes with its window (and the form's, and the library), whether the
// Change came from a typed digit, a step, a spin button press or a Text set. Run under
// AddressSanitizer, a read after the free fails.
#include "hosted.h"

#include <functional>
#include <utility>
#include <vector>

namespace {

class ChangeHandlerUnloads : public HostedControl {
protected:
    void SetUp() override {
        HostedControl::SetUp();
        win::UseVirtualClock(true);
    }

    // A fresh Date1 showing minutes, its only field selected, with the focus (after a reset,
    // in a host set up again).
    void Recreate() {
        if (!vb::IsLoaded())
            SetUp();
        if (vb::FindControl("Date1") == 0) {
            std::string error;
            hctl_ = vb::CreateControl("DateEdit", "Date1", 0, 0, 200, 24, &error);
            ASSERT_NE(hctl_, 0u) << error;
        }
        SetFormat("nn");
        SetValue(2000, 1, 1, 10, 0, 0);
        SetFocus(Window());
        SelectField(hctl_, 0);
        win::PumpMessages();
    }

    void Post(UINT msg, WPARAM wp, LPARAM lp) {
        PostMessage(Window(), msg, wp, lp);
        win::PumpMessages();
    }
};

TEST_F(ChangeHandlerUnloads, ControlGoesOnceItsMessageHasReturned) {
    struct Trigger {
        const char* name;
        std::function<void()> fire;
    };
    const Trigger triggers[] = {
        {"typed digit", [this] { Post(WM_CHAR, '5', 1); }},
        {"step", [this] { Post(WM_KEYDOWN, VK_UP, 1); }},
        {"spin button press",
         [this] {
             const RECT rc = Data()->rcSpinUp;
             Post(WM_LBUTTONDOWN, MK_LBUTTON,
                  MAKELPARAM(static_cast<WORD>((rc.left + rc.right) / 2),
                             static_cast<WORD>((rc.top + rc.bottom) / 2)));
             win::AdvanceClock(2000); // the auto-repeat timers of the gone control
         }},
        {"Text set",
         [this] { EXPECT_EQ(vb::SetProperty(hctl_, "Text", std::string("10:30")), 0); }},
    };
    struct Unload {
        const char* name;
        void (*run)(HCTL hctl);
    };
    const Unload unloads[] = {
        {"DestroyControl", [](HCTL hctl) { vb::DestroyControl(hctl); }},
        {"UnloadForm", [](HCTL) { vb::UnloadForm(); }},
        {"Reset", [](HCTL) { vb::Reset(); }},
    };
    for (const Unload& unload : unloads) {
        for (const Trigger& trigger : triggers) {
            SCOPED_TRACE(std::string(unload.name) + " during a " + trigger.name);
            Recreate();
            const HCTL hctl = hctl_;
            const HWND hwnd = Window();
            const HWND form = vb::FormWindow();
            int handled = 0;
            onChange_ = [&] {
                if (handled++ > 0)
                    return;
                unload.run(hctl);
                EXPECT_EQ(vb::FindControl("Date1"), 0u);
                EXPECT_TRUE(vb::Controls().empty());
                // Still there for the control, which has not returned yet.
                EXPECT_NE(HostDerefControl(hctl), nullptr);
                EXPECT_TRUE(IsWindow(hwnd));
                EXPECT_TRUE(IsWindow(form));
            };
            cChanges_ = 0;
            trigger.fire();
            onChange_ = nullptr;
            EXPECT_EQ(handled, 1);
            EXPECT_EQ(HostDerefControl(hctl), nullptr);
            EXPECT_FALSE(IsWindow(hwnd));
            EXPECT_EQ(vb::FindControl("Date1"), 0u);
            const bool formUnloaded = unload.run != unloads[0].run;
            EXPECT_EQ(IsWindow(form) != FALSE, !formUnloaded);
            EXPECT_EQ(vb::FormWindow() != 0, !formUnloaded);
            EXPECT_EQ(vb::IsLoaded(), unload.run != unloads[2].run);
        }
    }
}

// A handler that unloads the form and creates a control keeps the form for it.
TEST_F(ChangeHandlerUnloads, ControlCreatedAfterTheUnloadKeepsTheForm) {
    Recreate();
    const HWND form = vb::FormWindow();
    HCTL fresh = 0;
    bool handled = false;
    onChange_ = [&] {
        if (std::exchange(handled, true))
            return; // the new control's first Change
        vb::UnloadForm();
        fresh = vb::CreateControl("DateEdit", "Date1", 0, 0, 200, 24, nullptr);
    };
    Post(WM_KEYDOWN, VK_UP, 1);
    onChange_ = nullptr;
    ASSERT_NE(fresh, 0u);
    EXPECT_EQ(vb::Controls(), std::vector<HCTL>{fresh});
    EXPECT_EQ(vb::FormWindow(), form);
    EXPECT_TRUE(IsWindow(vb::ControlWindow(fresh)));
}

} // namespace
