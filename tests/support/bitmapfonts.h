// bitmapfonts.h - whether the bitmap fonts the tests measure text in are installed: the
// system font is then a bitmap strike, not the scalable face that stands in without them.
// Tests that measure text skip without them; the fonts.bitmap_present test says why, once.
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

inline bool BitmapFontsPresent() {
    return IsBitmapFontFile(win::font::SystemFace().file());
}

} // namespace testsupport
