// png.cpp - screen pictures to and from PNG files, through libpng's simplified API.
//
// Offers win::WritePng (8-bit RGB, through ReplaceFile) and win::ReadPng (any PNG libpng can
// convert to 8-bit RGBA: RGB, RGBA, grey, palette; alpha dropped).

#include "winhost.h"

#include <png.h>

#include <cstdint>
#include <string>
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

} // namespace

bool WritePng(const std::string& path, const Image& image, std::string* error) {
    if (image.width <= 0 || image.height <= 0 ||
        !SizeIsSane(static_cast<uint64_t>(image.width), static_cast<uint64_t>(image.height)) ||
        image.pixels.size() != static_cast<size_t>(image.width) * image.height)
        return FailWrite(error, path,
                         "no PNG of " + std::to_string(image.width) + " x " +
                             std::to_string(image.height) + " pixels from " +
                             std::to_string(image.pixels.size()) + " pixel values");
    std::vector<png_byte> rgb;
    rgb.reserve(image.pixels.size() * 3);
    for (const uint32_t pixel : image.pixels) {
        rgb.push_back(static_cast<png_byte>(pixel >> 16));
        rgb.push_back(static_cast<png_byte>(pixel >> 8));
        rgb.push_back(static_cast<png_byte>(pixel));
    }
    // Encoded in memory first, so that the file is replaced as every file is (ReplaceFile).
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(image.width);
    png.height = static_cast<png_uint_32>(image.height);
    png.format = PNG_FORMAT_RGB;
    png_alloc_size_t size = 0;
    std::vector<png_byte> encoded;
    bool ok = png_image_write_to_memory(&png, nullptr, &size, 0, rgb.data(), 0, nullptr) != 0;
    if (ok) {
        encoded.resize(size);
        ok = png_image_write_to_memory(&png, encoded.data(), &size, 0, rgb.data(), 0, nullptr) != 0;
    }
    if (!ok) {
        const std::string message = png.message;
        png_image_free(&png);
        return FailWrite(error, path, "cannot encode PNG: " + message);
    }
    return ReplaceFile(path, std::string_view(reinterpret_cast<const char*>(encoded.data()), size),
                       error);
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
