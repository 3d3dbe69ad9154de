// PNG export and import: pictures survive a round trip pixel for pixel, files of other
// colour types read as RGB, and every failure says which file it was about.
#include "winhost.h"

#include <gtest/gtest.h>
#include <png.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// Writes pictures to PNG files, reads them back and compares size and pixels, with libpng itself
// writing the colour types that the exporter is not asked for. Files live in a directory named
// after the process id, so test processes running at once do not share it; it is made before a
// test and removed with its contents afterwards. Failing calls are made both with and without a
// place for the message.
class PngTest : public ::testing::Test {
protected:
    void SetUp() override {
        dir =
            std::filesystem::path(testing::TempDir()) / ("veskot-png-" + std::to_string(getpid()));
        std::filesystem::create_directories(dir);
    }
    void TearDown() override { std::filesystem::remove_all(dir); }

    std::string Path(const std::string& name) const { return (dir / name).string(); }

    std::filesystem::path dir;
};

TEST_F(PngTest, RoundTripKeepsEveryPixel) {
    win::Image image;
    image.width = 4;
    image.height = 3;
    // Twelve pixels, row after row from the top, each as 0xRRGGBB. Black, white, the pure
    // primaries and values with three different channels would show swapped or lost channels.
    image.pixels = {0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0x808080,
                    0x123456, 0xFEDCBA, 0x010203, 0xC0C0C0, 0x008080, 0x800000};
    const std::string path = Path("round.png");
    std::string error;
    ASSERT_TRUE(win::WritePng(path, image, &error)) << error;
    win::Image back;
    ASSERT_TRUE(win::ReadPng(path, &back, &error)) << error;
    EXPECT_EQ(back.width, 4);
    EXPECT_EQ(back.height, 3);
    EXPECT_EQ(back.pixels, image.pixels);
    // Column 2 of row 1 is entry 1 * 4 + 2 = 6. Swapped arguments would read another colour.
    EXPECT_EQ(back.at(2, 1), 0x123456u);
}

// A screen is written with a palette (packed four bits to the byte for at most 16 colours)
// and only a picture of more than 256 colours in true colour: each reads back the same.
TEST_F(PngTest, EveryWayOfWritingKeepsEveryPixel) {
    struct Case {
        const char* what;
        int width, height;
        uint32_t colours; // pixel i has colour (i / 3) % colours: runs of three
    };
    // Sizes leave room for three pixels of each colour: 31 * 30 = 930 against 257 * 3 = 771. With
    // four bits a pixel, a row of 9 ends in the middle of a byte. The counts 16 and 17, and 256
    // and 257, lie on both sides of a change of format.
    const Case cases[] = {
        {"16 colours, an odd width", 9, 6, 16},
        {"17 colours", 9, 8, 17},
        {"256 colours", 31, 30, 256},
        {"257 colours: true colour", 31, 30, 257},
        {"one pixel", 1, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        win::Image image;
        image.width = c.width;
        image.height = c.height;
        // The index times 0x001001 stays distinct and within 24 bits: with 17 colours, i = 50
        // gives 50 / 3 = 16 and colour 0x010010.
        for (uint32_t i = 0; i < static_cast<uint32_t>(c.width * c.height); ++i)
            image.pixels.push_back(((i / 3) % c.colours) * 0x001001); // distinct, 24 bits
        const std::string path = Path("depth.png");
        std::string error;
        ASSERT_TRUE(win::WritePng(path, image, &error)) << error;
        win::Image back;
        ASSERT_TRUE(win::ReadPng(path, &back, &error)) << error;
        EXPECT_EQ(back.width, c.width);
        EXPECT_EQ(back.pixels, image.pixels);
    }
}

TEST_F(PngTest, OtherColourTypesReadAsRgb) {
    // The colour map holds three bytes an entry and is empty for formats without one.
    struct Case {
        const char* name;
        png_uint_32 format;
        std::vector<png_byte> data; // two pixels in the format
        std::vector<png_byte> colormap;
        std::vector<uint32_t> expected;
    };
    // The palette case lists its indices in reverse: index 1 picks 250, 128, 7, which is 0xFA8007,
    // and index 0 picks 0x010203. A gray value is repeated in the three channels.
    const Case cases[] = {
        {"gray", PNG_FORMAT_GRAY, {0x00, 0x9C}, {}, {0x000000, 0x9C9C9C}},
        // Alpha is dropped, not composed: a transparent pixel keeps its colour.
        {"rgba", PNG_FORMAT_RGBA, {10, 20, 30, 0, 200, 100, 50, 255}, {}, {0x0A141E, 0xC86432}},
        {"gray-alpha", PNG_FORMAT_GA, {0x40, 0xFF, 0xF0, 0x80}, {}, {0x404040, 0xF0F0F0}},
        {"palette", PNG_FORMAT_RGB_COLORMAP, {1, 0}, {1, 2, 3, 250, 128, 7}, {0xFA8007, 0x010203}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // libpng's simplified interface wants the structure zeroed and its version set before use.
        png_image png{};
        png.version = PNG_IMAGE_VERSION;
        png.width = 2;
        png.height = 1;
        png.format = c.format;
        png.colormap_entries = static_cast<png_uint_32>(c.colormap.size() / 3);
        const std::string path = Path(std::string(c.name) + ".png");
        // The row stride of 0 means rows without padding. The call returns zero on failure and
        // leaves the reason in png.message.
        ASSERT_NE(png_image_write_to_file(&png, path.c_str(), 0, c.data.data(), 0,
                                          c.colormap.empty() ? nullptr : c.colormap.data()),
                  0)
            << png.message;
        win::Image image;
        std::string error;
        ASSERT_TRUE(win::ReadPng(path, &image, &error)) << error;
        EXPECT_EQ(image.width, 2);
        EXPECT_EQ(image.height, 1);
        EXPECT_EQ(image.pixels, c.expected);
    }
}

TEST_F(PngTest, FailuresNameTheFile) {
    const std::string garbage = Path("garbage.png");
    std::ofstream(garbage) << "this is not a picture\n";
    win::Image good;
    good.width = 2;
    good.height = 2;
    good.pixels = {1, 2, 3, 4};
    // Claims 2 by 2 pixels but holds three, so writing by width and height would read past the
    // end.
    win::Image shortOfPixels = good;
    shortOfPixels.pixels.pop_back();
    win::Image empty;

    // Its parent directory does not exist, so the file cannot be created.
    const std::string unwritable = Path("no-such-dir/out.png");
    const std::string missing = Path("missing.png");
    // The path is what the message must contain; the call takes the place for the message, which
    // may be null.
    struct Case {
        const char* what;
        std::string path;
        std::function<bool(std::string*)> call;
    };
    const Case cases[] = {
        {"unwritable path", unwritable,
         [&](std::string* e) { return win::WritePng(unwritable, good, e); }},
        {"too few pixels", Path("short.png"),
         [&](std::string* e) { return win::WritePng(Path("short.png"), shortOfPixels, e); }},
        {"empty image", Path("empty.png"),
         [&](std::string* e) { return win::WritePng(Path("empty.png"), empty, e); }},
        {"garbage file", garbage,
         [&](std::string* e) {
             // Starts as a copy of a valid picture, so a failed read that had already changed the
             // pixels would show.
             win::Image image = good;
             const bool ok = win::ReadPng(garbage, &image, e);
             EXPECT_EQ(image.pixels, good.pixels); // left as it was
             return ok;
         }},
        {"missing file", missing,
         [&](std::string* e) {
             win::Image image;
             return win::ReadPng(missing, &image, e);
         }},
        {"no image", missing, [&](std::string* e) { return win::ReadPng(missing, nullptr, e); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string error;
        EXPECT_FALSE(c.call(&error));
        EXPECT_NE(error.find(c.path), std::string::npos) << error;
        EXPECT_FALSE(c.call(nullptr)); // no message wanted: still no crash
    }
    // Neither of the two failed writes left a file behind.
    EXPECT_FALSE(std::filesystem::exists(Path("short.png")));
}

} // namespace
