// soak_test.cpp - a long run of random messages over sixteen controls with random formats
// (or the settings' own), languages and WrapAround, every invariant and oracle checked after every
// message. The seed is fixed, so a failure (which names the seed and the message) can be run again;
// VESKOT_SOAK_SEED gives another seed.
#include "driver.h"
#include "invariants.h"
#include "vbhost.h"
#include "winhost.h"

#include <gtest/gtest.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>

namespace {

constexpr uint32_t kDefaultSeed = 19950101;
constexpr int kControls = 16;

uint32_t Seed() {
    const char* text = std::getenv("VESKOT_SOAK_SEED");
    return text != nullptr ? static_cast<uint32_t>(std::strtoul(text, nullptr, 10)) : kDefaultSeed;
}

TEST(Soak, RandomMessagesKeepEveryInvariant) {
    const uint32_t seed = Seed();
    std::mt19937 rng(seed);
    auto next = [&rng] { return static_cast<uint8_t>(rng() >> 24); };
    ASSERT_TRUE(driver::StartHost(true)) << "seed " << seed;

    static constexpr std::array<const char*, 14> kLanguages = {
        "Danish",    "Dutch",   "English",   "Finnish",    "French",  "French Canadian", "German",
        "Icelandic", "Italian", "Norwegian", "Portuguese", "Spanish", "Swedish",         "default"};
    for (int i = 0; i < kControls; ++i) {
        HCTL hctl = driver::AddControl("Date" + std::to_string(i + 1), (i % 2) * 240, (i / 2) * 40,
                                       220, 26);
        ASSERT_NE(hctl, 0u);
        // Half of them with the format of the settings, as most forms have it.
        vb::SetProperty(hctl, "Format", next() & 1 ? driver::MakeText(next) : std::string());
        vb::SetProperty(hctl, "Language", kLanguages[next() % kLanguages.size()]);
        vb::SetProperty(hctl, "Text", next() & 1 ? "now" : "29/2/1996 23:59:59");
        vb::SetProperty(hctl, "WrapAround", (next() & 1) != 0);
    }
    vb::SetMode(vb::MODE_RUN);
    win::PumpMessages(); // the first paints make the brushes the host keeps

    driver::Driver messages(next, true, false);
    const auto start = std::chrono::steady_clock::now();
    std::string context;
    for (int n = 0; n < SOAK_MESSAGES; ++n) {
        context = "soak seed " + std::to_string(seed) + ", message " + std::to_string(n);
        invariants::SetContext(context);
        messages.Step();
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("soak: %d messages from %d controls (%zu at the end) in %.1f s (seed %u)\n",
                SOAK_MESSAGES, kControls, vb::Controls().size(), seconds, seed);
    vb::Reset();
}

} // namespace
