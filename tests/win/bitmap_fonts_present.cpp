// bitmap_fonts_present.cpp - the check behind the fonts.bitmap_present test: exits 0 when
// the system font comes from the bitmap fonts, else names what fontconfig found instead and
// how to install them. The tests that measure text wait for it and skip without the fonts.
#include "bitmapfonts.h"

#include <cstdio>

int main() {
    const std::string file = win::font::SystemFace().file();
    if (testsupport::IsBitmapFontFile(file))
        return 0;
    std::fprintf(stderr,
                 "The bitmap fonts are missing: the system font is %s, not a bitmap strike.\n"
                 "The tests that measure text in them are not run. Install them with:\n"
                 "    sudo apt-get install xfonts-75dpi\n",
                 file.empty() ? "not found" : file.c_str());
    return 1;
}
