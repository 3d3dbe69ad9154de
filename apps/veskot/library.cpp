// library.cpp - hands the control library's resources and entry points to the host.
#include "library.h"

namespace veskot {

vb::Library DateEditLibrary() {
    return vb::Library{&VeskotResources, VeskotLibMain, VBINITCC, WEP};
}

} // namespace veskot
