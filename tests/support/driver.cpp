// driver.cpp - the decoding of bytes into messages and the host set-up of driver.h.
#include "driver.h"

#include "dateedit.h"
#include "invariants.h"
#include "vbhost.h"
#include "winhost.h"

#include <algorithm>
#include <array>

namespace driver {
namespace {

// The pieces texts are made of: format tokens, words the parser and typing know, numbers
// and separators.
constexpr std::array<const char*, 52> kPieces = {
    "d",   "dd",   "ddd", "dddd", "ddddd", "dddddd", "m",     "mm", "mmm",   "mmmm",  "y",
    "yy",  "yyyy", "h",   "hh",   "n",     "nn",     "s",     "ss", "ttttt", "AM/PM", "AMPM",
    "am",  "pm",   "a",   "p",    " ",     "/",      ":",     "-",  ".",     ",",     "'",
    "now", "jan",  "Dec", "sun",  "Mon",   "st",     "th",    "0",  "1",     "12",    "29",
    "31",  "59",   "61",  "99",   "1995",  "2099",   "65536", "\t",
};

constexpr std::array<int, 16> kKeys = {
    VK_UP,   VK_DOWN,   VK_LEFT,   VK_RIGHT, VK_HOME,  VK_END,  VK_TAB,   VK_RETURN,
    VK_BACK, VK_ESCAPE, VK_DELETE, VK_SPACE, VK_PRIOR, VK_NEXT, VK_SHIFT, VK_F1};

constexpr char kTypedChars[] = "0123456789/:-. apmAPMjfsdnJFSDN";

constexpr std::array<const char*, 11> kIntlKeys = {
    "iDate", "sShortDate", "sLongDate", "sTime", "iTime",  "iTlzero",
    "s1159", "s2359",      "sLanguage", "sDate", "iLzero",
};

constexpr std::array<const char*, 16> kLanguages = {
    "Danish",  "Dutch", "English",    "Finnish", "French", "French Canadian", "German", "isl",
    "Italian", "nor",   "Portuguese", "Spanish", "sve",    "default",         "",       "Klingon",
};

// 491505 twips: the largest size the host takes, 32767 pixels.
constexpr std::array<int32_t, 13> kNumbers = {0,  1,     2,    -1,         12,     32767, -32768,
                                              60, 65536, 1440, 0x7FFFFFFF, 491505, 3};

} // namespace

bool StartHost(bool designEnvironment) {
    vb::Reset();
    win::UseVirtualClock(true);
    win::SetLocalDateTime({1995, 1, 1, 12, 0, 0});
    const vb::Library library = {&VeskotResources, VeskotLibMain, VBINITCC, WEP};
    return vb::LoadLibrary(library, 0x0300, !designEnvironment);
}

HCTL AddControl(const std::string& name, int x, int y, int width, int height) {
    std::string error;
    return vb::CreateControl("DateEdit", name, x, y, width, height, &error);
}

HCTL OneControl(bool designEnvironment) {
    static const HCTL hctl = [designEnvironment] {
        HCTL h = StartHost(designEnvironment) ? AddControl("Date1", 0, 0, 220, 26) : 0;
        if (h == 0)
            invariants::Violation("the host does not start");
        win::PumpMessages(); // the first paint makes the host's brush
        return h;
    }();
    return hctl;
}

std::string MakeText(const std::function<uint8_t()>& next) {
    std::string text;
    for (int n = next() % 13; n > 0; --n) {
        uint8_t b = next();
        if (b < 224)
            text += kPieces[b % kPieces.size()];
        else
            text += static_cast<char>(next());
    }
    return text;
}

Driver::Driver(std::vector<HCTL> controls, std::function<uint8_t()> next, bool designEnvironment,
               bool anySize)
    : controls_(std::move(controls)), next_(std::move(next)), designEnvironment_(designEnvironment),
      anySize_(anySize) {
    vb::SetEventSink([this](HCTL hctl, const std::string& event) {
        if (event == "Change" && !inHandler_) {
            inHandler_ = true;
            ChangeHandler(hctl);
            inHandler_ = false;
        }
    });
}

Driver::~Driver() {
    vb::SetEventSink(nullptr);
}

// Basic code in the Change event of the control; most events have none.
void Driver::ChangeHandler(HCTL hctl) {
    uint8_t b = next_();
    switch (b < 224 ? 0 : b % 6) {
    case 1: vb::SetProperty(hctl, "Text", MakeText(next_)); break;
    case 2: vb::SetProperty(hctl, "Format", MakeText(next_)); break;
    case 3: vb::SetProperty(hctl, "Language", kLanguages[next_() % kLanguages.size()]); break;
    case 4: vb::SendControlMessage(hctl, HM_METHOD, 10, 0); break;
    case 5: SetFocus(vb::ControlWindow(PickControl())); break;
    default: break;
    }
}

HCTL Driver::PickControl() {
    return controls_[next_() % controls_.size()];
}

void Driver::Key() {
    uint8_t b = next_();
    int vk = b < 192 ? kKeys[b % kKeys.size()] : next_();
    win::InjectKey(WM_KEYDOWN, vk);
    win::InjectKey(WM_KEYUP, vk);
}

void Driver::Char() {
    uint8_t b = next_();
    win::InjectChar(b < 192 ? kTypedChars[b % (sizeof kTypedChars - 1)] : static_cast<char>(b));
}

// A press, release, move (held or not) or double click near or inside a control.
void Driver::Mouse() {
    static constexpr UINT kMessages[] = {WM_LBUTTONDOWN, WM_LBUTTONUP, WM_MOUSEMOVE, WM_MOUSEMOVE,
                                         WM_LBUTTONDBLCLK};
    HWND hwnd = vb::ControlWindow(PickControl());
    if (hwnd == 0)
        return;
    uint8_t b = next_();
    RECT rc;
    GetWindowRect(hwnd, &rc);
    POINT pt = {static_cast<int16_t>(rc.left - 4 + next_() % (rc.right - rc.left + 8)),
                static_cast<int16_t>(rc.top - 4 + next_() % (rc.bottom - rc.top + 8))};
    // Within the form's client area: a press on its control-menu box would close the form.
    RECT client;
    GetClientRect(vb::FormWindow(), &client);
    POINT origin{0, 0};
    ClientToScreen(vb::FormWindow(), &origin);
    pt.x = static_cast<int16_t>(std::clamp<int>(pt.x, origin.x, origin.x + client.right - 1));
    pt.y = static_cast<int16_t>(std::clamp<int>(pt.y, origin.y, origin.y + client.bottom - 1));
    UINT msg = kMessages[b % 5];
    WPARAM keys = (msg == WM_LBUTTONDOWN || msg == WM_LBUTTONDBLCLK || (b & 0x80)) ? MK_LBUTTON : 0;
    win::InjectMouse(msg, pt, keys);
}

void Driver::Focus() {
    uint8_t b = next_();
    if (b < 32)
        SetFocus(0);
    else if (b < 48)
        SetFocus(vb::FormWindow());
    else
        SetFocus(vb::ControlWindow(controls_[b % controls_.size()]));
}

// Any property of the model, the host's standard ones included, with a value of any type.
void Driver::SetProperty() {
    HCTL hctl = PickControl();
    const std::vector<vb::PropertyDesc> props = vb::ModelProperties(vb::ControlModel(hctl));
    const vb::PropertyDesc& prop = props[next_() % props.size()];
    if (prop.name == "Name")
        return; // a new name is no use to anything here, and names must stay unique
    vb::Value value;
    if (!anySize_ && (prop.name == "Left" || prop.name == "Top" || prop.name == "Width" ||
                      prop.name == "Height")) {
        // Places within 254 pixels each way (15 twips a pixel), widths up to 304 pixels and
        // heights up to 47, as controls of one line have them; negatives are refused.
        int8_t b = static_cast<int8_t>(next_());
        value = prop.name == "Width" ? b * 36 : prop.name == "Height" ? b % 48 * 15 : b * 30;
        vb::SetProperty(hctl, prop.name, value);
        return;
    }
    switch (next_() % 6) {
    case 0: value = kNumbers[next_() % kNumbers.size()]; break;
    case 1: value = static_cast<int32_t>(static_cast<int16_t>(next_() << 8 | next_())); break;
    case 2: value = (next_() & 1) != 0; break;
    case 3: value = static_cast<float>(static_cast<int8_t>(next_())) * 1.5f; break;
    case 4: value = kLanguages[next_() % kLanguages.size()]; break;
    default: value = MakeText(next_); break;
    }
    vb::SetProperty(hctl, prop.name, value);
}

void Driver::GetProperty() {
    static constexpr const char* kNames[] = {"Text",      "DateSerial", "TimeSerial",
                                             "DayOfWeek", "Year",       "Format",
                                             "Language",  "(About)",    "Hour"};
    vb::Value value;
    vb::GetProperty(PickControl(), kNames[next_() % 9], &value);
}

// A WIN.INI "intl" setting changes and every window hears of it.
void Driver::ChangeIntl() {
    const char* key = kIntlKeys[next_() % kIntlKeys.size()];
    std::string value = MakeText(next_);
    uint8_t b = next_();
    WriteProfileString("intl", key, b < 16 ? nullptr : value.c_str());
    LPCSTR section = (b & 0x20) ? nullptr : "intl";
    SendMessage(HWND_BROADCAST, WM_WININICHANGE, 0, reinterpret_cast<LPARAM>(section));
}

// The window text into a buffer of exactly the size given.
void Driver::WindowText() {
    HWND hwnd = vb::ControlWindow(PickControl());
    std::vector<char> buffer(next_() % 100 + 1);
    SendMessage(hwnd, WM_GETTEXT, buffer.size(), reinterpret_cast<LPARAM>(buffer.data()));
    SendMessage(hwnd, WM_GETTEXTLENGTH, 0, 0);
}

void Driver::Step() {
    uint8_t op = next_();
    switch (op % 16) {
    case 0:
    case 1:
    case 2: Key(); break;
    case 3:
    case 4:
    case 5: Char(); break;
    case 6:
    case 7: Mouse(); break;
    case 8: win::AdvanceClock(next_() * 4u); break;
    case 9: Focus(); break;
    case 10:
    case 11: SetProperty(); break;
    case 12: GetProperty(); break;
    case 13: ChangeIntl(); break;
    case 14:
        if (designEnvironment_)
            vb::SetMode((op & 0x10) ? vb::MODE_DESIGN : vb::MODE_RUN);
        break;
    default:
        if (op & 0x10)
            WindowText();
        else
            vb::SendControlMessage(PickControl(), HM_METHOD, (op & 0x20) ? 10 : 5, 0);
        break;
    }
    invariants::PumpChecked();
    invariants::CheckAllControls();
}

} // namespace driver
