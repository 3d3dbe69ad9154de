// messages.cpp - fuzz target: message sequences. The input is a byte stream that the driver
// decodes into keys, characters, mouse moves and presses, timer ticks, focus changes,
// property sets, WIN.INI changes with their broadcast, mode switches, Shift and the right
// button held, clock settings, new and destroyed controls and the form saved and loaded
// again, over three controls to start with, in the design environment; every invariant and
// the driver's oracles (read-back and opposite steps) are checked after every message. The
// first three bytes set the start: which controls have WrapAround and a value ("now"), and
// the day the clock shows, anywhere in 1980-2099.
#include "driver.h"
#include "invariants.h"
#include "vbhost.h"
#include "winhost.h"

#include <chrono>
#include <vector>

namespace {

// The host and its form live as long as the process (a new form each time would cost more
// than the messages); every input starts with new controls, an empty WIN.INI, design mode
// and the clock at noon of the day the input gives.
void FreshControls(uint8_t flags, unsigned nDay) {
    static const bool started = driver::StartHost(true);
    if (!started)
        invariants::Violation("the host does not start");
    for (HCTL hctl : vb::Controls())
        vb::DestroyControl(hctl);
    win::UseMemoryProfile();
    using namespace std::chrono;
    // 43830 days from 1 January 1980 to 31 December 2099.
    const year_month_day ymd{sys_days{year{1980} / January / 1} + days{nDay % 43830}};
    win::SetLocalDateTime({static_cast<int>(ymd.year()), static_cast<int>(unsigned{ymd.month()}),
                           static_cast<int>(unsigned{ymd.day()}), 12, 0, 0});
    vb::SetMode(vb::MODE_DESIGN);
    std::vector<HCTL> controls = {driver::AddControl("Date1", 0, 0, 220, 26),
                                  driver::AddControl("Date2", 0, 40, 120, 20),
                                  driver::AddControl("Date3", 230, 0, 90, 60)};
    for (size_t i = 0; i < controls.size(); ++i) {
        if (controls[i] == 0)
            invariants::Violation("no control");
        vb::SetProperty(controls[i], "WrapAround", (flags >> i & 1) != 0);
        if (flags >> (i + 3) & 1)
            vb::SetProperty(controls[i], "Text", "now");
    }
    win::PumpMessages(); // the first paints make the host's brushes
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    size_t i = 0;
    auto next = [&] { return i < size ? data[i++] : uint8_t{0}; };
    const uint8_t flags = next();
    const unsigned nDay = next() << 8;
    FreshControls(flags, nDay | next());
    driver::Driver messages(next, true, true);
    while (i < size)
        messages.Step();
    return 0;
}
