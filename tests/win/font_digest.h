// font_digest.h - what a process realises for a wide set of font requests, one line each:
// the face, its metrics and a hash of every glyph. Two processes that print the same lines
// draw the same text; the font table tests compare a program that has only the strike table
// with one that loads every font.
#pragma once

#include "font.h"
#include "winhost.h"

#include <climits>
#include <cstdint>
#include <string>
#include <vector>

namespace fontdigest {

inline std::vector<win::font::Request> Requests() {
    std::vector<int> heights = {INT_MIN, -300, -257, -256, -100, 0, 100, 256, 257, 300, INT_MAX};
    for (int height = -30; height <= 30; ++height)
        heights.push_back(height);
    std::vector<win::font::Request> out;
    for (const char* face :
         {"", "MS Sans Serif", "helv", "System", "Courier", "Fixedsys", "Small Fonts", "Arial",
          "Times New Roman", "Tms Rmn", "Courier New", "Wingdings"}) {
        for (const int height : heights) {
            for (const int weight : {400, 700}) {
                for (const bool italic : {false, true})
                    out.push_back({height, weight, italic, face});
            }
        }
    }
    return out;
}

// FNV-1a over everything a glyph draws and measures.
inline uint64_t GlyphHash(win::font::Face& face) {
    uint64_t hash = 14695981039346656037u;
    const auto mix = [&hash](int value) {
        hash = (hash ^ static_cast<uint32_t>(value)) * 1099511628211u;
    };
    for (int ch = 0; ch < 256; ++ch) {
        const win::font::Glyph& g = face.glyph(static_cast<uint8_t>(ch));
        for (const int value : {g.advance, g.left, g.top, g.width, g.height})
            mix(value);
        for (const uint8_t ink : g.bits)
            mix(ink);
    }
    return hash;
}

inline std::string Line(const win::font::Request& request, win::font::Face& face) {
    const win::font::Metrics& m = face.metrics();
    std::string out = "\"" + request.faceName + "\" " + std::to_string(request.height) + " " +
                      std::to_string(request.weight) + (request.italic ? " italic" : "") + ": " +
                      face.family() + " " + face.file() + " " + std::to_string(face.pixelSize());
    for (const int value :
         {m.height, m.ascent, m.descent, m.internalLeading, m.externalLeading, m.aveCharWidth,
          m.maxCharWidth, m.weight, int{m.italic}, m.overhang, int{m.sheared}, m.underlineRow,
          m.strikeOutRow, int{m.pitchAndFamily}, int{m.firstChar}, int{m.lastChar},
          int{m.defaultChar}, int{m.breakChar}})
        out += " " + std::to_string(value);
    return out + " " + std::to_string(GlyphHash(face)) + "\n";
}

// Every request's line, then the system font's and the face names a font list offers.
inline std::string Digest() {
    std::string out;
    for (const win::font::Request& request : Requests())
        out += Line(request, win::font::Realize(request));
    out += Line({0, 700, false, "(system font)"}, win::font::SystemFace());
    for (const std::string& name : win::FontFaces())
        out += name + "\n";
    return out;
}

} // namespace fontdigest
