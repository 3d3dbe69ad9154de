// png_region_equal - for the window tests: whether two PNG pictures hold the same pixels in
// a rectangle. Usage: png_region_equal A.png B.png X Y W H; exit 0 when equal, 1 when not
// (the first difference is printed), 2 on bad arguments or unreadable files.
#include "winhost.h"

#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc != 7) {
        std::fprintf(stderr, "usage: png_region_equal A.png B.png X Y W H\n");
        return 2;
    }
    win::Image a, b;
    std::string error;
    if (!win::ReadPng(argv[1], &a, &error) || !win::ReadPng(argv[2], &b, &error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        return 2;
    }
    int x0 = std::atoi(argv[3]), y0 = std::atoi(argv[4]);
    int w = std::atoi(argv[5]), h = std::atoi(argv[6]);
    if (x0 < 0 || y0 < 0 || w <= 0 || h <= 0 || x0 + w > a.width || x0 + w > b.width ||
        y0 + h > a.height || y0 + h > b.height) {
        std::fprintf(stderr, "the rectangle lies outside a picture\n");
        return 2;
    }
    for (int y = y0; y < y0 + h; ++y) {
        for (int x = x0; x < x0 + w; ++x) {
            if (a.at(x, y) != b.at(x, y)) {
                std::printf("differ at (%d,%d): #%06X and #%06X\n", x, y, a.at(x, y), b.at(x, y));
                return 1;
            }
        }
    }
    return 0;
}
