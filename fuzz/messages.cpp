// messages.cpp - fuzz target: message sequences. The input is a byte stream that the driver
// decodes into keys, characters, mouse moves and presses, timer ticks, focus changes,
// property sets, WIN.INI changes with their broadcast and mode switches, over three controls
// in the design environment; every invariant is checked after every message.
#include "driver.h"
#include "invariants.h"
#include "vbhost.h"
#include "winhost.h"

#include <vector>

namespace {

// The host and its form live as long as the process (a new form each time would cost more
// than the messages); every input starts with new controls, an empty WIN.INI, design mode
// and the clock at its start.
std::vector<HCTL> FreshControls() {
    static const bool started = driver::StartHost(true);
    if (!started)
        invariants::Violation("the host does not start");
    for (HCTL hctl : vb::Controls())
        vb::DestroyControl(hctl);
    win::UseMemoryProfile();
    win::SetLocalDateTime({1995, 1, 1, 12, 0, 0});
    vb::SetMode(vb::MODE_DESIGN);
    std::vector<HCTL> controls = {driver::AddControl("Date1", 0, 0, 220, 26),
                                  driver::AddControl("Date2", 0, 40, 120, 20),
                                  driver::AddControl("Date3", 230, 0, 90, 60)};
    for (HCTL hctl : controls) {
        if (hctl == 0)
            invariants::Violation("no control");
    }
    win::PumpMessages(); // the first paints make the host's brushes
    return controls;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<HCTL> controls = FreshControls();
    size_t i = 0;
    auto next = [&] { return i < size ? data[i++] : uint8_t{0}; };
    driver::Driver messages(controls, next, true, true);
    while (i < size)
        messages.Step();
    return 0;
}
