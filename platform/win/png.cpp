// png.cpp - screen pictures to and from PNG files, through libpng's simplified API.
//
// Offers win::WritePng (8-bit RGB, through ReplaceFile) and win::ReadPng (any PNG libpng can
// convert to 8-bit RGBA: RGB, RGBA, grey, palette; alpha dropped).

#include "winhost.h"

#include <png.h>
#include <zlib.h>

#include <array>
#include <csetjmp>

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace win {
namespace {

// Larger pictures are refused rather than allocated: ours are screens of a few megapixels.
constexpr uint64_t kMaxPixels = uint64_t{1} << 26;

bool Fail(std::string* error, const std::string& path, const std::string& what) {
    if (error != nullptr)
        *error = path + ": " + what;
    return false;
}

// For writing: "cannot write PATH: reason", as ReplaceFile words its own failures.
bool FailWrite(std::string* error, const std::string& path, const std::string& what) {
    return Fail(error, "cannot write " + path, what);
}

bool SizeIsSane(uint64_t width, uint64_t height) {
    return width > 0 && height > 0 && width * height <= kMaxPixels;
}

// A screen's colours are few: with at most 256 the file holds a palette and one index a
// pixel, packed four bits to the byte for at most 16. Returns false for more colours.
struct Indexed {
    std::vector<png_color> palette;
    std::vector<png_byte> rows; // packed, row after row
    int bitDepth = 8;
    size_t rowBytes = 0;
};

bool ToIndexed(const Image& image, Indexed* indexed) {
    // The index of each colour (0x00RRGGBB) met so far, by a hash of the colour: open addressing
    // over four times the palette's size, so that a probe seldom goes far.
    constexpr size_t kSlots = 1024;
    std::array<uint32_t, kSlots> colours{};
    std::array<int16_t, kSlots> slots;
    slots.fill(-1);
    const size_t count = image.pixels.size();
    std::vector<png_byte> index(count);
    auto& palette = indexed->palette;
    // One look-up a run of one colour.
    for (size_t i = 0; i < count;) {
        const uint32_t c = image.pixels[i];
        size_t slot = (c * 2654435761u) >> 22;
        while (slots[slot] >= 0 && colours[slot] != c)
            slot = (slot + 1) % kSlots;
        if (slots[slot] < 0) {
            if (palette.size() == 256)
                return false;
            slots[slot] = static_cast<int16_t>(palette.size());
            colours[slot] = c;
            palette.push_back(png_color{static_cast<png_byte>(c >> 16),
                                        static_cast<png_byte>(c >> 8), static_cast<png_byte>(c)});
        }
        size_t end = i + 1;
        while (end < count && image.pixels[end] == c)
            ++end;
        std::fill(index.begin() + static_cast<ptrdiff_t>(i),
                  index.begin() + static_cast<ptrdiff_t>(end), static_cast<png_byte>(slots[slot]));
        i = end;
    }
    if (palette.size() > 16) {
        indexed->bitDepth = 8;
        indexed->rowBytes = static_cast<size_t>(image.width);
        indexed->rows = std::move(index);
        return true;
    }
    indexed->bitDepth = 4;
    indexed->rowBytes = (static_cast<size_t>(image.width) + 1) / 2;
    indexed->rows.resize(indexed->rowBytes * image.height);
    for (int y = 0; y < image.height; ++y) {
        const png_byte* in = index.data() + static_cast<size_t>(y) * image.width;
        png_byte* out = indexed->rows.data() + static_cast<size_t>(y) * indexed->rowBytes;
        int x = 0;
        for (; x + 1 < image.width; x += 2)
            *out++ = static_cast<png_byte>(in[x] << 4 | in[x + 1]);
        if (x < image.width)
            *out = static_cast<png_byte>(in[x] << 4);
    }
    return true;
}

// The bytes of the PNG file of the image, encoded for screens: flat areas of few colours.
// Runs of one index (or, in true colour, the zero bytes the Sub filter makes of one colour)
// are what zlib's run-length strategy takes without searching for earlier matches; a
// screen compresses about as well as with the default filters and level at a small
// fraction of the work.
bool Encode(const Image& image, std::vector<png_byte>* file) {
    // Everything with a destructor is made before setjmp: libpng's errors jump back here.
    Indexed indexed;
    const bool paletted = ToIndexed(image, &indexed);
    std::vector<png_byte> row(paletted ? 0 : static_cast<size_t>(image.width) * 3);
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(
        png, file,
        [](png_structp p, png_bytep data, size_t length) {
            auto* out = static_cast<std::vector<png_byte>*>(png_get_io_ptr(p));
            out->insert(out->end(), data, data + length);
        },
        nullptr);
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.width),
                 static_cast<png_uint_32>(image.height), paletted ? indexed.bitDepth : 8,
                 paletted ? PNG_COLOR_TYPE_PALETTE : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    if (paletted)
        png_set_PLTE(png, info, indexed.palette.data(), static_cast<int>(indexed.palette.size()));
    png_set_filter(png, PNG_FILTER_TYPE_BASE, paletted ? PNG_FILTER_NONE : PNG_FILTER_SUB);
    png_set_compression_strategy(png, Z_RLE);
    png_set_compression_level(png, 1);
    png_write_info(png, info);
    const uint32_t* pixel = image.pixels.data();
    for (int y = 0; y < image.height; ++y) {
        if (paletted) {
            png_write_row(png, indexed.rows.data() + static_cast<size_t>(y) * indexed.rowBytes);
            continue;
        }
        png_byte* out = row.data();
        for (int x = 0; x < image.width; ++x, ++pixel) {
            *out++ = static_cast<png_byte>(*pixel >> 16);
            *out++ = static_cast<png_byte>(*pixel >> 8);
            *out++ = static_cast<png_byte>(*pixel);
        }
        png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

} // namespace

bool WritePng(const std::string& path, const Image& image, std::string* error) {
    if (image.width <= 0 || image.height <= 0 ||
        !SizeIsSane(static_cast<uint64_t>(image.width), static_cast<uint64_t>(image.height)) ||
        image.pixels.size() != static_cast<size_t>(image.width) * image.height)
        return FailWrite(error, path,
                         "no PNG of " + std::to_string(image.width) + " x " +
                             std::to_string(image.height) + " pixels from " +
                             std::to_string(image.pixels.size()) + " pixel values");
    // Encoded in memory first, so that the file is replaced as every file is (ReplaceFile).
    std::vector<png_byte> file;
    if (!Encode(image, &file))
        return FailWrite(error, path, "cannot encode PNG: libpng failed");
    return ReplaceFile(
        path, std::string_view(reinterpret_cast<const char*>(file.data()), file.size()), error);
}

bool ReadPng(const std::string& path, Image* image, std::string* error) {
    if (image == nullptr)
        return Fail(error, path, "no image to read the PNG into");
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&png, path.c_str()) == 0) {
        const std::string message = png.message;
        png_image_free(&png);
        return Fail(error, path, "cannot read PNG: " + message);
    }
    if (!SizeIsSane(png.width, png.height)) {
        const std::string size = std::to_string(png.width) + " x " + std::to_string(png.height);
        png_image_free(&png);
        return Fail(error, path, "PNG of " + size + " pixels is too large");
    }
    // Read as RGBA, so that alpha is dropped rather than composed onto a background.
    png.format = PNG_FORMAT_RGBA;
    std::vector<png_byte> rgba(PNG_IMAGE_SIZE(png));
    if (png_image_finish_read(&png, nullptr, rgba.data(), 0, nullptr) == 0) {
        const std::string message = png.message;
        png_image_free(&png);
        return Fail(error, path, "cannot read PNG: " + message);
    }
    Image out;
    out.width = static_cast<int>(png.width);
    out.height = static_cast<int>(png.height);
    out.pixels.resize(static_cast<size_t>(out.width) * out.height);
    for (size_t i = 0; i < out.pixels.size(); ++i) {
        const png_byte* p = &rgba[i * 4];
        out.pixels[i] = uint32_t{p[0]} << 16 | uint32_t{p[1]} << 8 | p[2];
    }
    *image = std::move(out);
    return true;
}

} // namespace win
