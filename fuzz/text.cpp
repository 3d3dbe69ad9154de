// text.cpp - fuzz target: the Text property assigned through the host. The first byte picks
// the WIN.INI date order (0, 1, 2 or a wrong one), the second the Language (the thirteen
// languages, "default" with the WIN.INI language, or an unknown one); the rest is the text.
// A text either sets a value or is refused with the control's own error and message.
#include "driver.h"
#include "invariants.h"
#include "vbhost.h"
#include "winhost.h"

#include <array>
#include <string>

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
    return 0;
}
