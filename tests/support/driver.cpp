// driver.cpp - the decoding of bytes into messages and the host set-up of driver.h.
#include "driver.h"

#include "dateedit.h"
#include "invariants.h"
#include "readback.h"
#include "vbhost.h"
#include "winhost.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <optional>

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

// The hidden control of the read-back oracle, and the WIN.INI keys it sets for itself and
// puts back afterwards.
constexpr char kOracleName[] = "ReadBack";
constexpr std::array<const char*, 9> kAppliedKeys = {
    "sLanguage", "sShortDate", "sLongDate", "iDate", "sTime", "iTime", "iTLZero", "s1159", "s2359"};

// The controls the driver keeps at most, those it was given included.
constexpr size_t kMaxControls = 20;

// Event handlers stay quiet while an oracle sends its own messages.
class HandlersOff {
public:
    explicit HandlersOff(bool& inHandler) : flag_(inHandler), was_(inHandler) { flag_ = true; }
    ~HandlersOff() { flag_ = was_; }
    HandlersOff(const HandlersOff&) = delete;
    HandlersOff& operator=(const HandlersOff&) = delete;

private:
    bool& flag_;
    bool was_;
};

bool SameValue(const DATETIMEREC& a, const DATETIMEREC& b) {
    return a.nSecond == b.nSecond && a.nMinute == b.nMinute && a.nHour == b.nHour &&
           a.nDay == b.nDay && a.nMonth == b.nMonth && a.nYear == b.nYear;
}

bool AtCalendarEnd(const DATETIMEREC& dt) {
    return (dt.nYear == 0 && dt.nMonth == 0 && dt.nDay == 1) ||
           (dt.nYear == 199 && dt.nMonth == 11 && dt.nDay == 31);
}

std::string Stamp(const DATETIMEREC& dt) {
    char sz[48];
    wsprintf(sz, "%04d-%02d-%02d %02d:%02d:%02d", dt.nYear + 1900, dt.nMonth + 1, dt.nDay, dt.nHour,
             dt.nMinute, dt.nSecond);
    return sz;
}

// Whether a step of a field of kind nKind from before, and the opposite step, may leave
// another value than before: a clamp at an end of the calendar, a month or year step from a
// day that a shorter month lacks, or a minute or second step of nStep units (TimeStep) that
// rounds the field to a multiple of the step or does not divide the hour.
bool ClampMayIntervene(int nKind, int nStep, const DATETIMEREC& before, const DATETIMEREC& after,
                       const DATETIMEREC& back) {
    if (AtCalendarEnd(after) || AtCalendarEnd(back))
        return true;
    switch (nKind) {
    case FLD_MONTH:
    case FLD_MONTH2:
    case FLD_MONTH_ABBR:
    case FLD_MONTH_NAME:
    case FLD_YEAR_UNUSED:
    case FLD_YEAR2:
    case FLD_YEAR4: return before.nDay > 28;
    case FLD_MINUTE:
    case FLD_MINUTE2: return nStep > 1 && (60 % nStep != 0 || before.nMinute % nStep != 0);
    case FLD_SECOND:
    case FLD_SECOND2: return nStep > 1 && (60 % nStep != 0 || before.nSecond % nStep != 0);
    default: return false;
    }
}

// A key pressed and released in the control's window, wherever the focus is.
void PressKey(HWND hwnd, int vk) {
    SendMessage(hwnd, WM_KEYDOWN, static_cast<WPARAM>(vk), 0);
    SendMessage(hwnd, WM_KEYUP, static_cast<WPARAM>(vk), 0);
    win::PumpMessages();
}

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

Driver::Driver(std::function<uint8_t()> next, bool designEnvironment, bool anySize)
    : next_(std::move(next)), designEnvironment_(designEnvironment), anySize_(anySize) {
    vb::SetEventSink([this](HCTL hctl, const std::string& event) {
        if (event == "Change" && !inHandler_ && hctl != oracle_) {
            inHandler_ = true;
            ChangeHandler(hctl);
            inHandler_ = false;
        }
    });
    FindControls();
}

Driver::~Driver() {
    vb::SetEventSink(nullptr);
    if (shiftHeld_)
        win::InjectKey(WM_KEYUP, VK_SHIFT);
    if (rightHeld_)
        win::InjectMouse(WM_RBUTTONUP, {0, 0}, 0);
    win::PumpMessages();
    if (oracle_ != 0 && vb::FindControl(kOracleName) == oracle_)
        vb::DestroyControl(oracle_);
}

// The controls of the form but the oracle's, which is made when the form has none.
void Driver::FindControls() {
    HandlersOff quiet(inHandler_);
    oracle_ = vb::FindControl(kOracleName);
    if (oracle_ == 0) {
        // Below every control the driver makes or moves (they stay within 300 pixels).
        oracle_ = AddControl(kOracleName, 0, 420, 300, 26);
        if (oracle_ == 0)
            invariants::Violation("no control for the read-back");
        vb::SetProperty(oracle_, "Visible", false);
    }
    controls_.clear();
    for (HCTL hctl : vb::Controls()) {
        if (hctl != oracle_)
            controls_.push_back(hctl);
    }
    if (controls_.empty())
        invariants::Violation("no control to send messages to");
}

// The value of a control shown by the oracle's control under the next of the consistent
// settings and FormatOption 0, 1 or 2 in turn, and its display text read back.
void Driver::CheckReadBack(HCTL hctl) {
    const DATEEDITDATA* pData = DerefData(hctl);
    if (!pData->fHasValue)
        return;
    const DATETIMEREC value = pData->dtValue;
    static const std::vector<readback::IntlSettings> settings = readback::ConsistentSettings();
    const readback::IntlSettings& use = settings[readBacks_ % settings.size()];
    const auto nOption = static_cast<int>(readBacks_ / settings.size() % 3);
    ++readBacks_;

    HandlersOff quiet(inHandler_);
    std::array<std::optional<std::string>, kAppliedKeys.size()> saved;
    for (size_t i = 0; i < kAppliedKeys.size(); ++i) {
        static constexpr char kMissing[] = "\x7f(missing)";
        char sz[512];
        GetProfileString("intl", kAppliedKeys[i], kMissing, sz, sizeof sz);
        if (std::string(sz) != kMissing)
            saved[i] = sz;
    }
    DATEEDITDATA* pOracle = DerefData(oracle_);
    pOracle->dtValue = value;
    pOracle->fHasValue = 1;
    RenderFields(oracle_);
    const std::string fault = readback::ReadBackFaultUnder(oracle_, use, nOption);
    for (size_t i = 0; i < kAppliedKeys.size(); ++i)
        WriteProfileString("intl", kAppliedKeys[i], saved[i] ? saved[i]->c_str() : nullptr);
    if (!fault.empty())
        invariants::Violation("Text = Text " + fault);
}

std::string OppositeStepFault(HCTL hctl, int vk) {
    const DATEEDITDATA* pData = DerefData(hctl);
    if (!pData->fHasValue || pData->iCurField < 0)
        return "";
    const DATETIMEREC before = pData->dtValue;
    const int nKind = pData->aFields[pData->iCurField].nKind;
    const int nStep = std::abs(pData->nTimeStep);
    const bool fWrap = pData->fWrapAround != 0;
    const HWND hwnd = vb::ControlWindow(hctl);
    PressKey(hwnd, vk);
    pData = DerefData(hctl);
    const DATETIMEREC after = pData->dtValue;
    if (!pData->fHasValue || SameValue(after, before))
        return "";
    PressKey(hwnd, vk == VK_UP ? VK_DOWN : VK_UP);
    pData = DerefData(hctl);
    const DATETIMEREC back = pData->dtValue;
    if ((pData->fHasValue && SameValue(back, before)) ||
        ClampMayIntervene(nKind, nStep, before, after, back))
        return "";
    return std::string(vk == VK_UP ? "up" : "down") + " from " + Stamp(before) + " in field kind " +
           std::to_string(nKind) + (fWrap ? " (WrapAround)" : "") + " gave " + Stamp(after) +
           ", and the opposite step " + Stamp(back) + " (control " + vb::ControlName(hctl) + ")";
}

// The step oracle on one of the controls, its handlers quiet.
void Driver::CheckOppositeStep(HCTL hctl, int vk) {
    HandlersOff quiet(inHandler_);
    if (const std::string fault = OppositeStepFault(hctl, vk); !fault.empty())
        invariants::Violation(fault);
}

// Basic code in the Change event of the control; most events have none.
void Driver::ChangeHandler(HCTL hctl) {
    uint8_t b = next_();
    switch (b < 224 ? 0 : b % 6) {
    case 1:
        if (vb::SetProperty(hctl, "Text", MakeText(next_)) == 0)
            CheckReadBack(hctl);
        break;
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
    if (vk == VK_UP || vk == VK_DOWN) {
        for (HCTL hctl : controls_) {
            if (vb::ControlWindow(hctl) == GetFocus())
                CheckOppositeStep(hctl, vk);
        }
    }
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
    const HCTL hctl = PickControl();
    HWND hwnd = vb::ControlWindow(hctl);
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
    if (msg == WM_LBUTTONDOWN || msg == WM_LBUTTONDBLCLK)
        CheckOppositeStep(hctl, (b & 0x40) ? VK_DOWN : VK_UP); // a press may step
    WPARAM keys = (msg == WM_LBUTTONDOWN || msg == WM_LBUTTONDBLCLK || (b & 0x80)) ? MK_LBUTTON : 0;
    keys |= (shiftHeld_ ? MK_SHIFT : 0) | (rightHeld_ ? MK_RBUTTON : 0);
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
    if (vb::SetProperty(hctl, prop.name, value) == 0 && prop.name == "Text")
        CheckReadBack(hctl);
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

// Shift, or the right button over a control, goes down or up; what follows carries it.
void Driver::Hold() {
    if (next_() & 1) {
        win::InjectKey(shiftHeld_ ? WM_KEYUP : WM_KEYDOWN, VK_SHIFT);
        shiftHeld_ = !shiftHeld_;
        return;
    }
    RECT rc;
    GetWindowRect(vb::ControlWindow(PickControl()), &rc);
    const POINT pt = {static_cast<int16_t>(rc.left + 2), static_cast<int16_t>(rc.top + 2)};
    rightHeld_ = !rightHeld_;
    win::InjectMouse(rightHeld_ ? WM_RBUTTONDOWN : WM_RBUTTONUP, pt,
                     (shiftHeld_ ? MK_SHIFT : 0) | (rightHeld_ ? MK_RBUTTON : 0));
}

// Any date and time the clock takes (an impossible day is refused and changes nothing).
void Driver::SetClock() {
    win::SetLocalDateTime({1980 + next_() % 120, 1 + next_() % 12, 1 + next_() % 31, next_() % 24,
                           next_() % 60, next_() % 60});
}

// A new control, one control destroyed, or the form saved and loaded again. No handler runs
// meanwhile: the list of controls is out of date until the end.
void Driver::Lifecycle() {
    HandlersOff quiet(inHandler_);
    const uint8_t b = next_();
    if (b < 112) {
        if (controls_.size() >= kMaxControls)
            return;
        std::string name;
        do
            name = "New" + std::to_string(++created_);
        while (vb::FindControl(name) != 0);
        AddControl(name, next_() % 300, next_() % 200, 40 + next_() % 260, 12 + next_() % 36);
    } else if (b < 224) {
        if (controls_.size() <= 1)
            return;
        vb::DestroyControl(PickControl());
    } else {
        std::string text, error;
        if (vb::SaveFormText(&text, &error) && !vb::LoadFormText(text, "reload.frm", &error))
            invariants::Violation("the saved form does not load again: " + error);
    }
    FindControls();
}

void Driver::Rare(uint8_t op) {
    switch (op >> 4 & 3) {
    case 0:
        if (designEnvironment_)
            vb::SetMode((op & 0x40) ? vb::MODE_DESIGN : vb::MODE_RUN);
        break;
    case 1: Hold(); break;
    case 2: SetClock(); break;
    default: Lifecycle(); break;
    }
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
    case 14: Rare(op); break;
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
