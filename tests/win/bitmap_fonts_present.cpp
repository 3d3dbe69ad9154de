// bitmap_fonts_present.cpp - the check behind the fonts.bitmap_present test: exits 0 when
// MS Sans Serif and the system font come from the Windows raster fonts, else names the
// folder they were looked for in and how to install them. The tests that measure text wait
// for it and skip without the fonts.
#include "bitmapfonts.h"

#include <cstdio>

int main() {
    if (testsupport::BitmapFontsPresent())
        return 0;
    std::fprintf(stderr,
                 "The Windows raster fonts are missing from %s: MS Sans Serif and the system\n"
                 "font are drawn with stand-ins. The tests that measure text in them are not run.\n"
                 "Install them with:\n"
                 "    sudo apt-get install fonts-wine\n",
                 win::font::RasterFontFolder().c_str());
    return 1;
}
