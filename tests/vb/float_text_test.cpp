// The text of a Single in a form file, against the standard library's shortest form.
#include "vbhost.h"

#include <gtest/gtest.h>

#include <bit>
#include <charconv>
#include <cstdint>
#include <limits>
#include <random>
#include <string>

namespace {

// Checks vb::ShortestFloatText against std::to_chars, whose plain form writes the shortest text
// that reads back as the same float. Standard builds the expected text, and the test compares the
// two on chosen edge values and then on random bit patterns.
std::string Standard(float value) {
    char buffer[64];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    EXPECT_EQ(ec, std::errc());
    return std::string(buffer, end);
}

TEST(ShortestFloatText, WritesWhatToCharsWrites) {
    const float edges[] = {0.0f,
                           -0.0f,
                           1.0f,
                           0.1f,
                           1e10f,
                           1e-5f,
                           123456792.0f,
                           1234567.0f,
                           0.0001f,
                           100.0f,
                           1e21f,
                           3.4028235e38f,
                           std::numeric_limits<float>::min(),
                           std::numeric_limits<float>::denorm_min(),
                           std::numeric_limits<float>::infinity(),
                           -std::numeric_limits<float>::infinity(),
                           std::numeric_limits<float>::quiet_NaN(),
                           2.5f,
                           -7.75f,
                           16777216.0f};
    for (float f : edges)
        EXPECT_EQ(vb::ShortestFloatText(f), Standard(f)) << Standard(f);
    // Random bit patterns: every exponent and sign, subnormals, infinities and NaNs.
    std::mt19937 random(21);
    // The fixed seed gives the same values on every run. About one pattern in 256 has all exponent
    // bits set, so over a thousand are infinities or NaNs. ASSERT stops at the first mismatch
    // instead of reporting thousands.
    for (int i = 0; i < 300000; ++i) {
        float f = std::bit_cast<float>(static_cast<uint32_t>(random()));
        ASSERT_EQ(vb::ShortestFloatText(f), Standard(f)) << Standard(f);
    }
}

} // namespace
