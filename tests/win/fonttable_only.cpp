// fonttable_only.cpp - a program that links the strike table alone, as the web build does
// (veskot_fonttable: no FreeType, no fontconfig), and prints the font digest of
// font_digest.h for the font table test to compare with a program that loads the fonts.
#include "font_digest.h"

#include <cstdio>

int main() {
    std::fputs(fontdigest::Digest().c_str(), stdout);
    return 0;
}
