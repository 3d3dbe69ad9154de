// library.h - the DateEdit library of control/ as the host loads it.
#pragma once

#include "vbhost.h"

namespace veskot {

vb::Library DateEditLibrary();

// Makes the help file of the library, VESKOT.HLP, known to the Windows Help stand-in.
void RegisterHelp();

} // namespace veskot
