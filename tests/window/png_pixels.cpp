// png_pixels - for the window tests: the colours of a PNG picture's pixels. Usage: png_pixels
// FILE.png X,Y...; prints #RRGGBB a pixel, one a line; exit 2 on a bad argument or file.
#include "winhost.h"

#include <cstdio>

int main(int argc, char** argv) {
    win::Image image;
    std::string error;
    if (argc < 3 || !win::ReadPng(argv[1], &image, &error)) {
        std::fprintf(stderr, "%s\n",
                     argc < 3 ? "usage: png_pixels FILE.png X,Y..." : error.c_str());
        return 2;
    }
    for (int i = 2; i < argc; ++i) {
        int x = -1, y = -1;
        if (std::sscanf(argv[i], "%d,%d", &x, &y) != 2 || x < 0 || y < 0 || x >= image.width ||
            y >= image.height) {
            std::fprintf(stderr, "not a pixel of the picture: %s\n", argv[i]);
            return 2;
        }
        std::printf("#%06X\n", image.at(x, y));
    }
    return 0;
}
