// driver.h - random use of DateEdit controls from a stream of bytes, shared by the message
// fuzz target (the fuzzer's input) and the soak test (a seeded generator): the host set up
// with a virtual clock, then one message at a time decoded from the bytes — keys,
// characters, mouse moves and presses, timer ticks, focus changes, property sets of any
// property with any value, WIN.INI changes with their broadcast, design and run mode —
// each followed by the message pump and the invariant checks.
#pragma once

#include "hostapi.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace driver {

// Resets the host and the Windows stand-in, fixes the clock at 1 January 1995 12:00 (a
// virtual tick clock), loads the library in the design environment (design: starts in
// design mode) or as a finished program, and returns false when that fails.
bool StartHost(bool designEnvironment);

// A DateEdit control at a pixel position of the form; 0 on failure.
HCTL AddControl(const std::string& name, int x, int y, int width, int height);

// For the fuzz targets that give every input the same control: the host (StartHost) with
// one control "Date1" of 220 x 26 pixels, made and painted once per process.
HCTL OneControl(bool designEnvironment);

// A text made of pieces that matter to the control (format tokens, names, numbers,
// separators) and a few raw bytes, as many pieces as the byte source gives (at most 12).
std::string MakeText(const std::function<uint8_t()>& next);

// The step oracle: the key (VK_UP or VK_DOWN) and then the opposite one to the control's
// window; returns "" when the value came back, or did not change, or a clamp or
// a rounding may have come between (see Driver), else what went wrong.
std::string OppositeStepFault(HCTL hctl, int vk);

// Decodes one message at a time from next() and sends it to the form's controls (the ones
// there when it starts, then those it makes and the form reloads). While it lives it
// is the host's event sink: a Change event may run Basic code of its own, one level deep,
// that sets Text, Format or Language, clears the value or moves the focus. Positions and
// sizes stay within a few hundred pixels unless anySize: then every value the host takes,
// up to windows of 32767 pixels, which make every paint slow. Besides messages it creates
// and destroys controls, saves the form and loads it again, holds Shift and the right
// button, and sets the clock anywhere in 1980-2099 (the years the DOS clock shows).
//
// Two oracles run beside the invariants. Every text the parser reads is shown on a control
// of its own, hidden, under consistent settings (readback.h), and its display text must
// read back. Before every key up or down and every press (which may step by a spin button)
// the driver tries a step and the opposite one on the control, and
// the value must come back (OppositeStepFault), unless a clamp or a rounding came between
// (an end of the calendar, a day beyond 28 under a month or year step, a TimeStep that is
// not a whole number of the field's units).
class Driver {
public:
    Driver(std::function<uint8_t()> next, bool designEnvironment, bool anySize);
    ~Driver();
    Driver(const Driver&) = delete;
    Driver& operator=(const Driver&) = delete;
    // One message, then the pump and every invariant.
    void Step();

private:
    HCTL PickControl();
    void Key();
    void Char();
    void Mouse();
    void Focus();
    void SetProperty();
    void GetProperty();
    void ChangeIntl();
    void WindowText();
    void ChangeHandler(HCTL hctl);
    void Rare(uint8_t op);
    void Lifecycle();
    void Hold();
    void SetClock();
    void FindControls();
    void CheckReadBack(HCTL hctl);
    void CheckOppositeStep(HCTL hctl, int vk);

    std::vector<HCTL> controls_;
    std::function<uint8_t()> next_;
    bool designEnvironment_;
    bool anySize_;
    bool inHandler_ = false;
    bool shiftHeld_ = false;
    bool rightHeld_ = false;
    HCTL oracle_ = 0;      // the hidden control that reads every parsed value back
    size_t readBacks_ = 0; // picks the settings of the next read-back
    int created_ = 0;      // names the controls made here
};

} // namespace driver
