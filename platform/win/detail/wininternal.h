// wininternal.h - what the stand-in's own files share and nobody else sees: the tick clock
// and the reset of each module's state.
#pragma once

#include <cstdint>

namespace win::detail {

// Milliseconds on the tick clock: real since start, or virtual.
uint32_t TickNow();

// The earliest due time of any timer, if it is at or before limit (window.cpp).
bool NextTimerDue(uint32_t limit, uint32_t* due);

// Each module returns its state to the start state; win::Reset calls them all.
void ResetClock();
void ResetDateTime();
void ResetProfile();
void ResetWindows();
void ResetGdi();
void ResetDialogs();
void ResetHelp();
void ResetSystemMenu();

} // namespace win::detail
