// library.h - the DateEdit library of control/ as the host loads it.
#pragma once

#include "vbhost.h"

namespace veskot {

vb::Library DateEditLibrary();

} // namespace veskot
