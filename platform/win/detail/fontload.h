// fontload.h - the font loader: finds fonts with fontconfig (the project's own configuration)
// and reads them with FreeType. Native only; the strike table's tool and its test use it
// directly, the mapper through the Loader seam (fontface.h).
#pragma once

#include "fontface.h"

#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace win::font {

// An X11 bitmap strike: a fixed size of a font file.
struct BitmapStrike {
    std::string family; // as the face's family() gives it: the name asked for
    std::string file;
    int index = 0;  // the face of the file
    int strike = 0; // the fixed size of the face
    int pixels = 0; // its em height
    int cell = 0;   // its ascent plus descent
};

class FontFiles final : public Loader {
public:
    FontFiles();
    ~FontFiles() override;
    FontFiles(const FontFiles&) = delete;
    FontFiles& operator=(const FontFiles&) = delete;

    bool Unchanged(const TableFile& file) override;
    const RasterFamilies& ListRaster() override;
    std::unique_ptr<StoredFace> ReadRaster(const RasterStrike& strike,
                                           const std::string& family) override;
    Face* FindBitmap(const Key& key) override;
    Face* FindScalable(const Key& key) override;

    // The key's family's X11 strikes that cover code page 1252, in the weight, slant, width
    // and foundry fontconfig ranks first for the key, in fontconfig's order.
    std::vector<BitmapStrike> BitmapCandidates(const Key& key);
    // Of these, the strike nearest to the key's height (em height, or cell for a positive
    // height), of two as near the larger, of two the same the first; null when none.
    static const BitmapStrike* NearestBitmap(const std::vector<BitmapStrike>& strikes,
                                             const Key& key);
    std::unique_ptr<StoredFace> ReadBitmap(const BitmapStrike& strike);
    // The file as it is now, as the table records it.
    static TableFile Describe(const std::string& path);

    // From here on, nothing is found or read.
    void Release();

private:
    struct Handles;
    bool Open();

    std::unique_ptr<Handles> handles_;
    bool opened_ = false;
    bool rasterListed_ = false;
    RasterFamilies raster_;
    std::map<std::pair<std::string, int>, std::vector<BitmapStrike>> fileStrikes_;
    std::map<std::tuple<std::string, int, int>, std::unique_ptr<StoredFace>> faces_;
};

} // namespace win::font
