// bitmap.cpp - draws a module's bitmap resources (palette indices, one a pixel) pixel by pixel.
// Offers win::DrawResourceBitmap.
#include "winhost.h"

namespace win {

bool DrawResourceBitmap(HDC hdc, int x, int y, HINSTANCE instance, UINT id) {
    const MODULERESOURCES* res = ModuleResources(instance);
    for (UINT i = 0; res != nullptr && i < res->cBitmaps; ++i) {
        const RESBITMAP& bmp = res->bitmaps[i];
        if (bmp.id != id || bmp.pixels == nullptr || bmp.palette == nullptr)
            continue;
        for (int row = 0; row < bmp.height; ++row) {
            for (int col = 0; col < bmp.width; ++col) {
                BYTE index = bmp.pixels[row * bmp.width + col];
                if (index < bmp.colors) // an index past the palette stays undrawn
                    SetPixel(hdc, x + col, y + row, bmp.palette[index]);
            }
        }
        return true;
    }
    return false;
}

} // namespace win
