// webpng.cpp - WritePng in the web build, which has no libpng: the page shows its screen in
// its canvas and writes no PNG file, so a `shot` there fails with a message that says so.
#include "winhost.h"

namespace win {

bool WritePng(const std::string& path, const Image&, std::string* error) {
    if (error)
        *error = "cannot write " + path + ": the web page writes no PNG files";
    return false;
}

} // namespace win
