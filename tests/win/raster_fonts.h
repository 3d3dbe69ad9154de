// raster_fonts.h - for the tests whose expected values are those of the Windows raster fonts
// (fonts-wine): without the fonts such a test is skipped, and standard error says why once.
#pragma once

#include "font.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace wintest {

// The path of a file of the raster font folder.
inline std::string RasterFontFile(const char* name) {
    return (std::filesystem::path(win::font::RasterFontFolder()) / name).string();
}

inline bool RasterFontsMissing() {
    static const bool missing = [] {
        const bool absent = !std::filesystem::exists(RasterFontFile("sserife.fon")) ||
                            !std::filesystem::exists(RasterFontFile("vgasys.fon"));
        if (absent)
            std::fprintf(stderr,
                         "NOTE: the Windows raster fonts are not in %s (install fonts-wine): "
                         "the tests of their metrics and pixels are skipped\n",
                         win::font::RasterFontFolder().c_str());
        return absent;
    }();
    return missing;
}

} // namespace wintest

// Skips the current test when the raster fonts are missing.
#define SKIP_WITHOUT_RASTER_FONTS()                                                               \
    do {                                                                                          \
        if (wintest::RasterFontsMissing())                                                        \
            GTEST_SKIP() << "no Windows raster fonts";                                            \
    } while (0)
