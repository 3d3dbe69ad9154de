// fontnoload.cpp - the fonts of a program that loads none at run time (the web build): every
// face comes from the strike table, or is the face of empty boxes.
//
// Offers win::font::FontLoader, which has no loader to give.

#include "fontface.h"

namespace win::font {

Loader* FontLoader() {
    return nullptr;
}

} // namespace win::font
