// invariants.h - the statements that hold for every DateEdit control between any two
// messages, checked by the fuzz targets and the soak test. A violation prints what broke,
// with the context set by the caller (a seed, a message number), and aborts.
#pragma once

#include "hostapi.h"

#include <string>

namespace invariants {

// A text printed with every violation, so that a run can be reproduced.
void SetContext(const std::string& context);

// Reports a broken rule (with the context) and aborts.
[[noreturn]] void Violation(const std::string& what);

// The record of one control: guard bytes intact and, for a DateEdit control, the field list,
// the selection, the texts, the value flag and the value's ranges.
void CheckControl(HCTL hctl);
// CheckControl for every control of the form, then what the host and the stand-in keep
// alive: host strings, windows, timers and the capture.
void CheckAllControls();

// Empties the message queue (paints included) and checks that neither the paints nor the
// message since the last call left a GDI object alive that was not alive before (the
// host's own brushes and fonts aside), released a DC dirty or had a DeleteObject refused,
// and that no device context is held.
void PumpChecked();

} // namespace invariants
