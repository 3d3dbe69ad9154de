// bitmapfonts.h - whether the bitmap fonts the tests measure text in are installed: the
// Windows raster fonts of fonts-wine, which draw MS Sans Serif and the system font, not the
// X11 or scalable faces that stand in without them. Tests that measure text skip without
// them; the fonts.bitmap_present test says why, once.
#pragma once

#include "font.h"

#include <string>

namespace testsupport {

inline constexpr char kNoBitmapFonts[] =
    "the bitmap fonts are missing: this test measures text in them (see fonts.bitmap_present)";

inline bool IsBitmapFontFile(const std::string& file) {
    for (const char* suffix : {".pcf", ".pcf.gz", ".bdf", ".fon"}) {
        const std::string s(suffix);
        if (file.size() >= s.size() && file.compare(file.size() - s.size(), s.size(), s) == 0)
            return true;
    }
    return false;
}

// A Windows raster font file (FNT strikes in a .fon), not an X11 or scalable stand-in.
inline bool IsRasterFontFile(const std::string& file) {
    const std::string suffix = ".fon";
    return file.size() >= suffix.size() &&
           file.compare(file.size() - suffix.size(), suffix.size(), suffix) == 0;
}

inline bool BitmapFontsPresent() {
    return IsRasterFontFile(win::font::SystemFace().file()) &&
           IsRasterFontFile(win::font::Realize({-11, 400, false, "MS Sans Serif"}).file());
}

} // namespace testsupport
