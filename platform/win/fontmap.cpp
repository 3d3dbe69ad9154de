// fontmap.cpp - realises logical fonts from the strike table, and from the loader where the
// table cannot answer.
//
// Offers win::font::Realize and SystemFace, and win::FontFaces: the Windows
// raster fonts mapped as Windows 3.1 maps raster fonts, with GDI's bold and italic
// simulations; for other faces the X11 Helvetica, Times and Courier bitmap strikes, DejaVu at
// a matching size when those are missing (loaded, never in the table), and a face of empty
// boxes when no font can be had at all. The table is used where fonts are loaded too when it
// was made from the same raster folder and fontconfig setup and its files are unchanged, so
// that both ways give the same faces; the loader then opens only for what the table lacks.

#include "fontface.h"

#include "winhost.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

namespace win::font {
namespace {

class Mapper {
public:
    Face& Realize(const Request& request) {
        const RasterFamilies& raster = Raster();
        const std::string wanted = RasterFamilyOf(request.faceName);
        const auto family = raster.find(wanted);
        Key key = KeyOf(request, family != raster.end());
        if (const auto it = requests_.find(key); it != requests_.end())
            return *it->second;
        Face* face = family != raster.end() ? FromRaster(family->second, key) : nullptr;
        bool missedRaster = face == nullptr && (wanted == "ms sans serif" || wanted == "system");
        if (face == nullptr)
            face = FromTable(key);
        if (face == nullptr && loader_ != nullptr)
            face = loader_->FindBitmap(key);
        if (face == nullptr && loader_ != nullptr)
            face = loader_->FindScalable(key);
        if (face == nullptr) {
            if (!box_)
                box_ = BuildBoxFace();
            face = box_.get();
            missedRaster = true;
        }
        if (missedRaster && !toldFallback_) {
            toldFallback_ = true;
            TellFallback(*face);
        }
        requests_.emplace(std::move(key), face);
        return *face;
    }

    // The raster families, from the table when it is current, else as the loader finds them.
    const RasterFamilies& Raster() {
        if (!rasterFromTable_) {
            rasterFromTable_ =
                kFontTable.rasterFamilies.size > 0 &&
                (loader_ == nullptr || (RasterFontFolder() == kFontTable.rasterFolder &&
                                        Unchanged(kFontTable.rasterFiles)));
            if (*rasterFromTable_)
                ListTableRaster();
        }
        if (*rasterFromTable_ || loader_ == nullptr)
            return tableRaster_;
        return loader_->ListRaster();
    }

private:
    bool Unchanged(TableSpan<TableFile> files) const {
        return std::all_of(files.begin(), files.end(),
                           [this](const TableFile& file) { return loader_->Unchanged(file); });
    }

    void ListTableRaster() {
        for (const TableRasterFamily& family : kFontTable.rasterFamilies) {
            RasterFamily& entry = tableRaster_[family.lower];
            entry.name = family.name;
            for (int i = family.first; i < family.first + family.count; ++i) {
                const TableStrike& strike = kFontTable.strikes.data[i];
                entry.strikes.push_back(
                    {strike.file, strike.index, strike.metrics.height, strike.pixelSize});
                tableStrikes_.emplace(std::make_pair(std::string(strike.file), strike.index),
                                      &strike);
            }
        }
    }

    // The strike Windows 3.1 maps the key to, with the simulation it needs; null when the
    // strike cannot be read.
    Face* FromRaster(const RasterFamily& family, const Key& key) {
        const RasterStrike* strike = NearestRaster(family.strikes, key);
        if (strike == nullptr)
            return nullptr;
        auto& own = rasterFaces_[std::make_tuple(strike->file, strike->index, Simulation{})];
        if (!own)
            own = *rasterFromTable_
                      ? FaceOf(kFontTable, *tableStrikes_.at({strike->file, strike->index}))
                      : loader_->ReadRaster(*strike, key.raster);
        if (!own)
            return nullptr;
        const Simulation simulation{key.bold && own->metrics().weight < 600,
                                    key.italic && !own->metrics().italic};
        if (simulation == Simulation{})
            return own.get();
        auto& slot = rasterFaces_[std::make_tuple(strike->file, strike->index, simulation)];
        if (!slot)
            slot = Simulate(*own, simulation);
        return slot.get();
    }

    // The X11 strike the table maps the key to, when the table is current.
    Face* FromTable(const Key& key) {
        if (!bitmapFromTable_)
            bitmapFromTable_ =
                loader_ == nullptr || (RasterFontFolder() == kFontTable.rasterFolder &&
                                       FontconfigEnvironment() == kFontTable.fontconfigEnv &&
                                       Unchanged(kFontTable.bitmapFiles));
        if (!*bitmapFromTable_)
            return nullptr;
        for (const TableRun& run : kFontTable.runs) {
            if (run.family == static_cast<uint8_t>(key.family) && run.bold == key.bold &&
                run.italic == key.italic && run.from <= key.height && key.height <= run.to) {
                auto& slot = bitmapFaces_[run.strike];
                if (!slot)
                    slot = FaceOf(kFontTable, kFontTable.strikes.data[run.strike]);
                return slot.get();
            }
        }
        return nullptr;
    }

    void TellFallback(const Face& face) const {
        const std::string standIn =
            face.file().empty() ? "empty boxes" : face.family() + " (" + face.file() + ")";
        if (loader_ != nullptr)
            std::fprintf(stderr,
                         "veskot: no Windows raster fonts in %s (Debian package fonts-wine); "
                         "%s stands in for MS Sans Serif and System\n",
                         RasterFontFolder().c_str(), standIn.c_str());
        else
            std::fprintf(stderr,
                         "veskot: no Windows raster fonts in the program's font table (Debian "
                         "package fonts-wine was missing when it was built); %s stands in for "
                         "MS Sans Serif and System\n",
                         standIn.c_str());
    }

    Loader* const loader_ = FontLoader();
    std::optional<bool> rasterFromTable_;
    std::optional<bool> bitmapFromTable_;
    RasterFamilies tableRaster_;
    std::map<std::pair<std::string, int>, const TableStrike*> tableStrikes_;
    std::map<std::tuple<std::string, int, Simulation>, std::unique_ptr<StoredFace>> rasterFaces_;
    std::map<int, std::unique_ptr<StoredFace>> bitmapFaces_; // by table strike
    std::map<Key, Face*> requests_;
    std::unique_ptr<StoredFace> box_;
    bool toldFallback_ = false;
};

// The faces are never destroyed, so references handed out stay valid while other modules
// shut down.
Mapper& TheMapper() {
    static Mapper* const mapper = new Mapper();
    return *mapper;
}

} // namespace

Face& Realize(const Request& request) {
    return TheMapper().Realize(request);
}

Face& SystemFace() {
    static Face& face = Realize(Request{0, 700, false, "System"});
    return face;
}

} // namespace win::font

namespace win {

std::vector<std::string> FontFaces() {
    std::map<std::string, std::string> faces;
    for (const auto& [lower, family] : font::TheMapper().Raster())
        faces.emplace(lower, family.name);
    for (const auto& entry : font::kFaceNames)
        faces.emplace(font::Lowercase(entry.first), entry.first);
    std::vector<std::string> names;
    for (const auto& [lower, name] : faces)
        names.push_back(name);
    return names;
}

} // namespace win
