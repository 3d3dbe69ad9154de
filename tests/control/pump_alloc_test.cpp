// pump_alloc_test.cpp - a key through the message pump, with the events it raises and the
// paint that follows, allocates nothing on the heap once the first few keys have passed,
// whether the host moves the instance record at every event and invalidation or not. The
// process's operator new is replaced to count (what the containers and strings of the host
// and the stand-ins allocate through); this test has a process of its own for that.
#include "dateedit.h"
#include "vbhost.h"
#include "winhost.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

namespace {

thread_local bool t_counting = false;
thread_local long t_allocations = 0;

} // namespace

void* operator new(size_t size) {
    if (t_counting)
        ++t_allocations;
    if (void* block = std::malloc(size == 0 ? 1 : size))
        return block;
    throw std::bad_alloc();
}
// The pair of the operator new above: GCC cannot see that the two belong together.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void operator delete(void* block) noexcept {
    std::free(block);
}
void operator delete(void* block, size_t) noexcept {
    std::free(block);
}
#pragma GCC diagnostic pop

namespace {

struct PumpCase {
    bool relocation;
    int key; // UP steps the field, '1' types a digit through WM_CHAR
};

class PumpAllocations : public testing::TestWithParam<PumpCase> {
protected:
    void SetUp() override {
        vb::Reset();
        const vb::Library library = {&VeskotResources, VeskotLibMain, VBINITCC, WEP};
        ASSERT_TRUE(vb::LoadLibrary(library, 0x0300, true));
        std::string error;
        hctl_ = vb::CreateControl("DateEdit", "Date1", 0, 0, 200, 24, &error);
        ASSERT_NE(hctl_, 0u) << error;
        ASSERT_EQ(vb::SetProperty(hctl_, "Text", std::string("1/1/1995 21:05:07")), 0);
        vb::SetEventSink([this](HCTL, const std::string&) { ++events_; });
        vb::SetRecordRelocation(GetParam().relocation);
        SetFocus(vb::ControlWindow(hctl_));
        win::PumpMessages();
    }
    void TearDown() override {
        vb::SetEventSink(nullptr);
        vb::Reset();
    }

    // Key down, the queue emptied (the character, the events, the paint), key up, emptied.
    void Key() {
        HWND hwnd = vb::ControlWindow(hctl_);
        PostMessage(hwnd, WM_KEYDOWN, static_cast<WPARAM>(GetParam().key), 1);
        win::PumpMessages();
        PostMessage(hwnd, WM_KEYUP, static_cast<WPARAM>(GetParam().key),
                    static_cast<LPARAM>(static_cast<int32_t>(0xC0000001u)));
        win::PumpMessages();
    }

    HCTL hctl_ = 0;
    long events_ = 0;
};

TEST_P(PumpAllocations, KeyAndPaintAllocateNothing) {
    for (int i = 0; i < 20; ++i) // the rings, pools and moved-from blocks fill up
        Key();
    const long eventsBefore = events_;
    t_allocations = 0;
    t_counting = true;
    for (int i = 0; i < 200; ++i)
        Key();
    t_counting = false;
    EXPECT_EQ(t_allocations, 0);
    // KeyDown and KeyUp, and KeyPress or Change: the keys reached the control.
    EXPECT_GE(events_ - eventsBefore, 200 * 3);
}

INSTANTIATE_TEST_SUITE_P(Keys, PumpAllocations,
                         testing::Values(PumpCase{false, VK_UP}, PumpCase{true, VK_UP},
                                         PumpCase{false, '1'}, PumpCase{true, '1'}),
                         [](const testing::TestParamInfo<PumpCase>& info) {
                             return std::string(info.param.relocation ? "Moving" : "Fixed") +
                                    (info.param.key == VK_UP ? "Up" : "Digit");
                         });

} // namespace
