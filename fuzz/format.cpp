// format.cpp - fuzz target: the Format property assigned through the host with fuzzed
// WIN.INI "intl" settings, then a value, a paint and the Text read back. The first byte holds
// the switches (design mode, TimeResolution, the language, "now"); the rest are texts split
// at NUL bytes: the format, then sShortDate, sLongDate, sTime, iTime, iTlzero, s1159, s2359,
// iDate, then the value's text. Last, the value must read back (readback.h) under the
// consistent settings and FormatOption the switches pick.
#include "driver.h"
#include "invariants.h"
#include "readback.h"
#include "vbhost.h"
#include "winhost.h"

#include <array>
#include <string>
#include <vector>

namespace {

constexpr std::array<const char*, 8> kIntlKeys = {"sShortDate", "sLongDate", "sTime", "iTime",
                                                  "iTlzero",    "s1159",     "s2359", "iDate"};

constexpr std::array<const char*, 4> kLanguages = {"default", "German", "fra", "Icelandic"};

std::vector<std::string> SplitAtNul(const uint8_t* data, size_t size) {
    std::vector<std::string> parts(1);
    for (size_t i = 0; i < size; ++i) {
        if (data[i] == 0)
            parts.emplace_back();
        else
            parts.back() += static_cast<char>(data[i]);
    }
    return parts;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1)
        return 0;
    HCTL hctl = driver::OneControl(true);
    const uint8_t flags = data[0];
    const std::vector<std::string> parts = SplitAtNul(data + 1, size - 1);

    vb::SetMode(vb::MODE_RUN);
    vb::SetProperty(hctl, "FormatOption", static_cast<int32_t>(0)); // as the read-back left it
    WriteProfileString("intl", nullptr, nullptr);                   // the section starts empty
    for (size_t i = 0; i < kIntlKeys.size() && i + 1 < parts.size(); ++i)
        WriteProfileString("intl", kIntlKeys[i], parts[i + 1].c_str());
    SendMessage(HWND_BROADCAST, WM_WININICHANGE, 0, reinterpret_cast<LPARAM>("intl"));
    vb::SetProperty(hctl, "Language", kLanguages[(flags >> 2) % kLanguages.size()]);
    vb::SetProperty(hctl, "TimeResolution", static_cast<int32_t>((flags >> 1) & 1));

    vb::SetProperty(hctl, "Format", parts[0]);
    const size_t iValue = kIntlKeys.size() + 1;
    const std::string text = (flags & 0x10)          ? "now"
                             : parts.size() > iValue ? parts[iValue]
                                                     : "29/2/1996 23:59:58";
    vb::SetProperty(hctl, "Text", text);
    if (flags & 1)
        vb::SetMode(vb::MODE_DESIGN);
    InvalidateRect(vb::ControlWindow(hctl), nullptr, TRUE);
    invariants::PumpChecked();
    vb::Value shown;
    if (vb::GetProperty(hctl, "Text", &shown) != 0)
        invariants::Violation("Text cannot be read back");
    char window[100];
    SendMessage(vb::ControlWindow(hctl), WM_GETTEXT, sizeof window,
                reinterpret_cast<LPARAM>(window));
    invariants::CheckAllControls();

    static const std::vector<readback::IntlSettings> settings = readback::ConsistentSettings();
    const readback::IntlSettings& use = settings[(flags * 7u + size) % settings.size()];
    vb::SetMode(vb::MODE_RUN);
    if (const std::string fault = readback::ReadBackFaultUnder(hctl, use, (flags >> 5) % 3);
        !fault.empty())
        invariants::Violation("Text = Text " + fault);
    invariants::PumpChecked();
    return 0;
}
