// webpng.cpp - WritePng in the web build, which has no libpng or zlib: an 8-bit RGB PNG whose
// pixels are stored uncompressed (deflate's stored blocks), through ReplaceFile. Larger than
// what png.cpp writes natively, the same pixels.
#include "winhost.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>

namespace win {
namespace {

uint32_t Crc32(const std::string& bytes, size_t from) {
    static const std::array<uint32_t, 256> table = [] {
        std::array<uint32_t, 256> t{};
        for (uint32_t n = 0; n < 256; ++n) {
            uint32_t c = n;
            for (int k = 0; k < 8; ++k)
                c = (c & 1) ? 0xEDB88320u ^ (c >> 1) : c >> 1;
            t[n] = c;
        }
        return t;
    }();
    uint32_t c = 0xFFFFFFFFu;
    for (size_t i = from; i < bytes.size(); ++i)
        c = table[(c ^ static_cast<uint8_t>(bytes[i])) & 0xFF] ^ (c >> 8);
    return c ^ 0xFFFFFFFFu;
}

void PutBig32(std::string* out, uint32_t n) {
    for (int shift = 24; shift >= 0; shift -= 8)
        out->push_back(static_cast<char>((n >> shift) & 0xFF));
}

// A chunk: its length, its type and data, and the CRC of both.
void PutChunk(std::string* png, const char* type, const std::string& data) {
    PutBig32(png, static_cast<uint32_t>(data.size()));
    size_t from = png->size();
    png->append(type, 4);
    png->append(data);
    PutBig32(png, Crc32(*png, from));
}

} // namespace

bool WritePng(const std::string& path, const Image& image, std::string* error) {
    if (image.width <= 0 || image.height <= 0) {
        if (error)
            *error = "cannot write " + path + ": the picture is empty";
        return false;
    }
    // The rows, each after its filter byte 0 (none), then as a zlib stream of stored blocks.
    std::string raw;
    raw.reserve(static_cast<size_t>(image.width * 3 + 1) * image.height);
    for (int y = 0; y < image.height; ++y) {
        raw.push_back('\0');
        for (int x = 0; x < image.width; ++x) {
            uint32_t c = image.at(x, y);
            raw.push_back(static_cast<char>((c >> 16) & 0xFF));
            raw.push_back(static_cast<char>((c >> 8) & 0xFF));
            raw.push_back(static_cast<char>(c & 0xFF));
        }
    }
    std::string z = "\x78\x01"; // deflate, 32 KB window, no dictionary
    for (size_t at = 0; at < raw.size();) {
        size_t n = std::min<size_t>(raw.size() - at, 65535);
        bool last = at + n == raw.size();
        z.push_back(last ? '\x01' : '\x00');
        z.push_back(static_cast<char>(n & 0xFF));
        z.push_back(static_cast<char>(n >> 8));
        z.push_back(static_cast<char>(~n & 0xFF));
        z.push_back(static_cast<char>((~n >> 8) & 0xFF));
        z.append(raw, at, n);
        at += n;
    }
    uint32_t a = 1, b = 0; // Adler-32 of the rows
    for (char ch : raw) {
        a = (a + static_cast<uint8_t>(ch)) % 65521;
        b = (b + a) % 65521;
    }
    PutBig32(&z, (b << 16) | a);

    std::string header;
    PutBig32(&header, static_cast<uint32_t>(image.width));
    PutBig32(&header, static_cast<uint32_t>(image.height));
    header +=
        std::string("\x08\x02\x00\x00\x00", 5); // 8 bits, RGB, deflate, no filter, no interlace
    std::string png = "\x89PNG\r\n\x1a\n";
    PutChunk(&png, "IHDR", header);
    PutChunk(&png, "IDAT", z);
    PutChunk(&png, "IEND", "");
    return ReplaceFile(path, png, error);
}

} // namespace win
