// text.cpp - fuzz target: the Text property assigned through the host. The first byte picks
// the WIN.INI date order (0, 1, 2 or a wrong one), the second the Language (the thirteen
// languages, "default" with the WIN.INI language, or an unknown one); the rest is the text.
// A text either sets a value or is refused with the control's own error and message. A value
// set must read back (readback.h): under the consistent settings and FormatOption that the
// first two bytes pick again, the text the control shows sets the same value; then every
// field, stepped up and down with WrapAround as a bit of the first byte says, comes back
// (driver::OppositeStepFault).
#include "dateedit.h"
#include "driver.h"
#include "invariants.h"
#include "readback.h"
#include "vbhost.h"
#include "winhost.h"

#include <array>
#include <string>
#include <vector>

namespace {

constexpr ERR kInvalidText = 26500;

constexpr std::array<const char*, 16> kLanguages = {
    "Danish",  "Dutch",     "English",   "Finnish",   "French",     "French Canadian",
    "German",  "Icelandic", "Italian",   "Norwegian", "Portuguese", "Spanish",
    "Swedish", "default",   "Esperanto", ""};

constexpr std::array<const char*, 4> kDateOrders = {"0", "1", "2", "7"};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 2)
        return 0;
    HCTL hctl = driver::OneControl(false);
    vb::SendControlMessage(hctl, HM_METHOD, 10, 0); // no value to start from
    vb::SetProperty(hctl, "FormatOption", static_cast<int32_t>(0));
    WriteProfileString("intl", nullptr, nullptr); // the read-back's settings go
    WriteProfileString("intl", "iDate", kDateOrders[data[0] % kDateOrders.size()]);
    WriteProfileString("intl", "sLanguage", data[0] & 0x80 ? "deu" : nullptr);
    SendMessage(HWND_BROADCAST, WM_WININICHANGE, 0, reinterpret_cast<LPARAM>("intl"));
    vb::SetProperty(hctl, "Language", kLanguages[data[1] % kLanguages.size()]);

    const std::string text(reinterpret_cast<const char*>(data + 2), size - 2);
    ERR err = vb::SetProperty(hctl, "Text", text);
    if (err == kInvalidText) {
        if (vb::ErrorMessage(err).rfind("Invalid date/time text: ", 0) != 0)
            invariants::Violation("refused text with the message \"" + vb::ErrorMessage(err) +
                                  "\"");
    } else if (err != 0) {
        invariants::Violation("Text refused with error " + std::to_string(err));
    }
    vb::Value shown;
    if (vb::GetProperty(hctl, "Text", &shown) != 0)
        invariants::Violation("Text cannot be read back");
    invariants::PumpChecked();
    invariants::CheckAllControls();

    static const std::vector<readback::IntlSettings> settings = readback::ConsistentSettings();
    const readback::IntlSettings& use = settings[(data[0] * 16 + data[1]) % settings.size()];
    if (const std::string fault = readback::ReadBackFaultUnder(hctl, use, data[1] / 16 % 3);
        !fault.empty())
        invariants::Violation("Text = Text " + fault);

    vb::SetProperty(hctl, "WrapAround", (data[0] & 0x40) != 0);
    const HWND hwnd = vb::ControlWindow(hctl);
    SetFocus(hwnd);
    SendMessage(hwnd, WM_KEYDOWN, VK_HOME, 0);
    for (int i = DerefData(hctl)->cFields; i > 0; --i) {
        for (int vk : {VK_UP, VK_DOWN}) {
            if (const std::string fault = driver::OppositeStepFault(hctl, vk); !fault.empty())
                invariants::Violation(fault);
        }
        SendMessage(hwnd, WM_KEYDOWN, VK_RIGHT, 0);
    }
    invariants::PumpChecked();
    return 0;
}
