// fontstrikes - writes the strike table: the font strikes the program can draw with, read
// from the installed fonts with the program's own loader, as C++ data compiled into it.
//
//     fontstrikes OUTPUT.cpp
//
// The table holds every strike of the Windows raster families of the raster folder, and the
// X11 strikes the fallback mapping picks, with what it picks for every fallback family,
// weight, slant and height a request can reduce to (heights -kMaxPixels to kMaxPixels), as
// runs of heights. Glyph bits are packed, eight to a byte. The scalable fallback is not
// tabulated: it stays with the loader. Exit status 0, or 1 with a message on standard error
// when the table cannot be written.

#include "fontload.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace {

using win::font::BitmapStrike;
using win::font::Family;
using win::font::FontFiles;
using win::font::Glyph;
using win::font::Key;
using win::font::kMaxPixels;
using win::font::Metrics;
using win::font::StoredFace;

// Being noreturn, it ends every path that calls it, so callers go on as if the check had passed.
// The calls made while strikes are gathered come before main opens the output file, so a table
// written earlier is still intact after them.
[[noreturn]] void Fail(const std::string& message) {
    std::fprintf(stderr, "fontstrikes: %s\n", message.c_str());
    std::exit(1);
}

// A C++ string literal of the text.
std::string Quoted(const std::string& text) {
    // The text is walked as unsigned char so that a byte of 0x80 or more stays positive in the
    // range test and in the %o conversion. A newline becomes \012 and the byte 0xE9 becomes \351.
    std::string out = "\"";
    for (const unsigned char ch : text) {
        if (ch == '"' || ch == '\\') {
            out += '\\';
            out += static_cast<char>(ch);
        } else if (ch < 0x20 || ch >= 0x7F) {
            char octal[8];
            // Three digits are always written, because an octal escape ends after at most three: a
            // digit that follows in the text cannot be drawn into the escape.
            std::snprintf(octal, sizeof octal, "\\%03o", ch);
            out += octal;
        } else {
            out += static_cast<char>(ch);
        }
    }
    return out + "\"";
}

// Gathers the table as ready-made rows of source text, one string per array, with a count beside
// each. Rows refer to each other by position, so they can only be appended: a strike's number is
// its place in the strike array, and a strike row names where its glyphs and bits begin. Text
// joins the arrays once everything has been added.
class Writer {
public:
    // Adds a face's strike; returns its number.
    int AddStrike(const StoredFace& face, int index, int fixedSize) {
        std::ostringstream s;
        const Metrics& m = face.metrics();
        s << "    {" << Quoted(face.family()) << ", " << Quoted(face.file()) << ", " << index
          << ", " << fixedSize << ", " << face.pixelSize() << ",\n     {.height = " << m.height
          << ", .ascent = " << m.ascent << ", .descent = " << m.descent
          << ", .internalLeading = " << m.internalLeading
          << ", .externalLeading = " << m.externalLeading << ", .aveCharWidth = " << m.aveCharWidth
          << ", .maxCharWidth = " << m.maxCharWidth << ", .weight = " << m.weight
          << ", .italic = " << (m.italic ? "true" : "false") << ", .overhang = " << m.overhang
          << ", .sheared = " << (m.sheared ? "true" : "false")
          << ", .underlineRow = " << m.underlineRow << ", .strikeOutRow = " << m.strikeOutRow
          << ", .pitchAndFamily = " << int{m.pitchAndFamily}
          << ", .firstChar = " << int{m.firstChar} << ", .lastChar = " << int{m.lastChar}
          << ", .defaultChar = " << int{m.defaultChar} << ", .breakChar = " << int{m.breakChar}
          << "},\n     " << glyphCount_ << ", " << bitCount_ << "},\n";
        // The row is composed before the glyphs are added, so glyphCount_ and bitCount_ in it are
        // the strike's first glyph and first bit. Every strike adds exactly 256 glyphs, so strike
        // 2 starts at glyph 512.
        strikes_ += s.str();
        for (int ch = 0; ch < 256; ++ch)
            AddGlyph(face.glyphs_[ch], face.file());
        return strikeCount_++;
    }

    // The family owns the strikes numbered first to first + count - 1, so they must have been
    // added one after another.
    void AddRasterFamily(const std::string& lower, const std::string& name, int first, int count) {
        rasterFamilies_ += "    {" + Quoted(lower) + ", " + Quoted(name) + ", " +
                           std::to_string(first) + ", " + std::to_string(count) + "},\n";
        ++rasterFamilyCount_;
    }

    // Both ends of the run, from and to, belong to it.
    void AddRun(Family family, bool bold, bool italic, int from, int to, int strike) {
        runs_ += "    {" + std::to_string(static_cast<int>(family)) + ", " +
                 (bold ? "true" : "false") + ", " + (italic ? "true" : "false") + ", " +
                 std::to_string(from) + ", " + std::to_string(to) + ", " + std::to_string(strike) +
                 "},\n";
        ++runCount_;
    }

    std::string Text(const std::string& rasterFolder, const std::string& environment,
                     const std::set<std::string>& rasterFiles,
                     const std::set<std::string>& bitmapFiles) const {
        std::string bits;
        for (size_t i = 0; i < bytes_.size(); ++i)
            bits += std::to_string(bytes_[i]) + (i % 32 == 31 ? ",\n" : ",");
        // The arrays are put out before kFontTable, since its initializer names them.
        std::string out =
            "// Written by tools/fontstrikes from the fonts installed when the program was built.\n"
            "#include \"fontface.h\"\n\n"
            "namespace win::font {\n"
            "namespace {\n\n";
        out += Array("TableRasterFamily", "kRasterFamilies", rasterFamilies_, rasterFamilyCount_);
        out += Array("TableRun", "kRuns", runs_, runCount_);
        out += Array("TableStrike", "kStrikes", strikes_, strikeCount_);
        out += Array("TableGlyph", "kGlyphs", glyphs_, glyphCount_);
        out += Array("uint8_t", "kBits", bits, bytes_.size());
        out += Array("TableFile", "kRasterFiles", Files(rasterFiles), rasterFiles.size());
        out += Array("TableFile", "kBitmapFiles", Files(bitmapFiles), bitmapFiles.size());
        // The initializer is positional: the order of these values has to match the order of the
        // members of FontTable.
        out += "} // namespace\n\n"
               "const FontTable kFontTable = {\n    " +
               Quoted(rasterFolder) + ",\n    " + Quoted(environment) + ",\n    " +
               Span("kRasterFamilies", rasterFamilyCount_) + ",\n    " + Span("kRuns", runCount_) +
               ",\n    " + Span("kStrikes", strikeCount_) + ",\n    " +
               Span("kGlyphs", glyphCount_) + ",\n    " + Span("kBits", bytes_.size()) + ",\n    " +
               Span("kRasterFiles", rasterFiles.size()) + ",\n    " +
               Span("kBitmapFiles", bitmapFiles.size()) +
               ",\n};\n\n"
               "} // namespace win::font\n";
        return out;
    }

private:
    void AddGlyph(const Glyph& g, const std::string& file) {
        // Advance, left and top must fit a signed byte, -128 to 127, and width and height may not
        // exceed 255. Stopping here keeps a number that does not fit out of the generated array.
        if (g.advance < INT8_MIN || g.advance > INT8_MAX || g.left < INT8_MIN ||
            g.left > INT8_MAX || g.top < INT8_MIN || g.top > INT8_MAX || g.width > UINT8_MAX ||
            g.height > UINT8_MAX)
            Fail("a glyph of " + file + " is larger than the table holds");
        glyphs_ += "{" + std::to_string(g.advance) + "," + std::to_string(g.left) + "," +
                   std::to_string(g.top) + "," + std::to_string(g.width) + "," +
                   std::to_string(g.height) + "}" + (glyphCount_ % 8 == 7 ? ",\n" : ",");
        ++glyphCount_;
        for (const uint8_t ink : g.bits) {
            // A glyph's pixels follow the last glyph's without padding, so a glyph may begin in
            // the middle of a byte. A new byte is opened only when the count reaches a multiple of
            // 8, which also means back() exists before the first bit is set.
            if (bitCount_ % 8 == 0)
                bytes_.push_back(0);
            // The source has one byte a pixel, and any nonzero value is ink. The leftmost bit
            // comes first: bit 10 falls in byte 1 under the mask 0x80 >> 2, which is 0x20.
            if (ink != 0)
                bytes_.back() |= static_cast<uint8_t>(0x80 >> (bitCount_ % 8));
            ++bitCount_;
        }
    }

    // The set gives each path once and in sorted order. Size and time are taken when the text is
    // put together, not when the fonts were read.
    static std::string Files(const std::set<std::string>& files) {
        std::string out;
        for (const std::string& path : files) {
            const win::font::TableFile file = FontFiles::Describe(path);
            out += "    {" + Quoted(path) + ", " + std::to_string(file.size) + ", " +
                   std::to_string(file.mtime) + "},\n";
        }
        return out;
    }

    // An empty array cannot be declared: its span is empty.
    static std::string Array(const char* type, const char* name, const std::string& rows,
                             size_t count) {
        if (count == 0)
            return "";
        return std::string("constexpr ") + type + " " + name + "[] = {\n" + rows + "};\n\n";
    }
    static std::string Span(const char* name, size_t count) {
        // Array leaves out an array with no rows, so naming it here would not compile. Both
        // functions must be given the same count for the same array.
        return count == 0 ? "{nullptr, 0}" : "{" + std::string(name) + ", std::size(" + name + ")}";
    }

    std::string rasterFamilies_, runs_, strikes_, glyphs_;
    int rasterFamilyCount_ = 0, runCount_ = 0, strikeCount_ = 0;
    uint32_t glyphCount_ = 0, bitCount_ = 0;
    std::vector<uint8_t> bytes_;
};

} // namespace

int main(int argc, char** argv) {
    if (argc != 2)
        Fail("usage: fontstrikes OUTPUT.cpp");
    FontFiles files;
    Writer writer;
    std::set<std::string> rasterFiles, bitmapFiles;

    // The raster families, all or none: a strike that cannot be read leaves the raster fonts
    // to the loader, which then reads what it can, as without the table.
    const win::font::RasterFamilies& raster = files.ListRaster();
    // All faces are read and held before any is written, because the writer cannot take back a row
    // once it is added. A family without strikes gets no entry here and so no row in the table.
    std::map<std::string, std::vector<std::unique_ptr<StoredFace>>> faces;
    bool readable = true;
    for (const auto& [lower, family] : raster) {
        for (const win::font::RasterStrike& strike : family.strikes) {
            faces[lower].push_back(files.ReadRaster(strike, lower));
            // The read stands in its own statement above, so every strike is still tried after one
            // has failed.
            readable = readable && faces[lower].back() != nullptr;
        }
    }
    if (!readable) {
        std::fprintf(stderr, "fontstrikes: a raster strike cannot be read; the raster fonts "
                             "are left out of the table\n");
        // With no faces the loop below adds neither families nor raster files, and the X11 strikes
        // are numbered from 0. The program still goes on to write the table.
        faces.clear();
    }
    // Counts along with the numbers AddStrike gives, which holds only because the raster strikes
    // are the first ones added. Families of 3 and 2 strikes start at 0 and 3.
    int first = 0;
    for (const auto& [lower, own] : faces) {
        const win::font::RasterFamily& family = raster.at(lower);
        // The faces were pushed in the order of family.strikes, so index i means the same strike
        // in both lists.
        for (size_t i = 0; i < own.size(); ++i) {
            writer.AddStrike(*own[i], family.strikes[i].index, 0);
            rasterFiles.insert(family.strikes[i].file);
        }
        writer.AddRasterFamily(lower, family.name, first, static_cast<int>(own.size()));
        first += static_cast<int>(own.size());
    }

    // The X11 strikes, for every key a request can reduce to that names no raster family.
    std::map<std::tuple<std::string, int, int>, int> tabled; // strike -> table number, -1 none
    for (const Family family : {Family::Helvetica, Family::Times, Family::Courier}) {
        for (const bool bold : {false, true}) {
            for (const bool italic : {false, true}) {
                // A positive height chooses by cell, with one list of candidates for all.
                std::vector<BitmapStrike> byCell =
                    files.BitmapCandidates(Key{"", family, bold, italic, 1});
                // The run being built starts at runFrom and draws with runStrike, where -1 stands
                // for heights without a strike.
                int runFrom = -kMaxPixels, runStrike = -1;
                // The loop takes one step past kMaxPixels. That step looks nothing up and serves
                // only to close the last run.
                for (int height = -kMaxPixels; height <= kMaxPixels + 1; ++height) {
                    int strike = -1;
                    if (height <= kMaxPixels) {
                        const Key key{"", family, bold, italic, height};
                        const std::vector<BitmapStrike> candidates =
                            height > 0 ? byCell : files.BitmapCandidates(key);
                        // Every candidate's file is recorded, not just the chosen one's, since the
                        // choice was made among them all.
                        for (const BitmapStrike& c : candidates)
                            bitmapFiles.insert(c.file);
                        if (const BitmapStrike* best = FontFiles::NearestBitmap(candidates, key)) {
                            const auto id = std::make_tuple(best->file, best->index, best->strike);
                            // A strike that cannot be read keeps its -1, so it is not tried again,
                            // and the heights that pick it are left without a run rather than
                            // given the next best candidate.
                            auto [it, added] = tabled.try_emplace(id, -1);
                            if (added) {
                                if (const auto face = files.ReadBitmap(*best))
                                    it->second = writer.AddStrike(*face, best->index, best->strike);
                            }
                            strike = it->second;
                        }
                    }
                    // A run ends where the strike changes or the heights run out. The lowest
                    // height has no run before it and only sets runStrike. If -12 and -11 pick
                    // strike 4 and -10 picks strike 5, the step at -10 writes the run -12 to -11
                    // for strike 4 and starts a new one at -10.
                    if (height > -kMaxPixels && (strike != runStrike || height > kMaxPixels)) {
                        // Stretches without a strike are not written, so the runs of one style can
                        // have gaps between them but never overlap.
                        if (runStrike >= 0)
                            writer.AddRun(family, bold, italic, runFrom, height - 1, runStrike);
                        runFrom = height;
                    }
                    runStrike = strike;
                }
            }
        }
    }

    std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
    out << writer.Text(win::font::RasterFontFolder(), win::font::FontconfigEnvironment(),
                       rasterFiles, bitmapFiles);
    // Closing flushes what is still buffered and sets the stream's fail state if that goes wrong.
    // The test after it therefore covers opening, writing and the final flush alike.
    out.close();
    if (!out)
        Fail(std::string("cannot write ") + argv[1]);
    return 0;
}
