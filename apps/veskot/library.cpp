// library.cpp - hands the control library's resources and entry points to the host, and
// its help file to the Windows Help stand-in.
#include "library.h"

#include "winhost.h"

#include <cstdio>

extern const char kVeskotHelpSource[]; // the help source, embedded by the build

namespace veskot {

vb::Library DateEditLibrary() {
    return vb::Library{&VeskotResources, VeskotLibMain, VBINITCC, WEP};
}

void RegisterHelp() {
    std::string error;
    if (!win::RegisterHelpFile("VESKOT.HLP", kVeskotHelpSource, &error))
        std::fprintf(stderr, "veskot: the help file is damaged: %s\n", error.c_str());
}

} // namespace veskot
