// invariants.cpp - the checks of invariants.h over the instance record as the host holds it.
#include "invariants.h"

#include "dateedit.h"
#include "vbhost.h"
#include "winhost.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <vector>

namespace invariants {
namespace {

std::string& Context() {
    static std::string context;
    return context;
}

[[noreturn]] void Fail(HCTL hctl, const std::string& what) {
    Violation(what + " (control " + vb::ControlName(hctl) + ")");
}

bool Terminated(const char* pch, size_t cb) {
    return std::memchr(pch, 0, cb) != nullptr;
}

// The compiler expands the composites (short and long date, time) and never stores an end
// marker or the unused year kind: every field is one that renders or a literal.
bool IsListedKind(int nKind) {
    return nKind >= FLD_DAY && nKind <= FLD_LITERAL && nKind != FLD_SHORTDATE &&
           nKind != FLD_LONGDATE && nKind != FLD_YEAR_UNUSED && nKind != FLD_TIME;
}

void CheckRange(HCTL hctl, const char* name, int value, int low, int high) {
    if (value < low || value > high)
        Fail(hctl, std::string(name) + " " + std::to_string(value) + " outside " +
                       std::to_string(low) + "-" + std::to_string(high));
}

// Days from 1 March of year 0 of the civil calendar to a date (month 1-12), by eras of 400
// years: a calendar of its own, apart from the control's, to check the control's by.
int32_t DaysFromCivil(int nYear, int nMonth, int nDay) {
    nYear -= nMonth <= 2 ? 1 : 0;
    const int nEra = nYear / 400;              // years >= 0 here
    const int nYearOfEra = nYear - nEra * 400; // [0, 399]
    const int nDayOfYear = (153 * (nMonth + (nMonth > 2 ? -3 : 9)) + 2) / 5 + nDay - 1; // [0, 365]
    const int nDayOfEra = nYearOfEra * 365 + nYearOfEra / 4 - nYearOfEra / 100 + nDayOfYear;
    return nEra * 146097 + nDayOfEra;
}

// What the fields show: second, minute, hour, day of its month, month, year 1900-2099; and,
// by the civil calendar, the weekday and the DateSerial of the date (Basic's day 0 is 30
// December 1899). The day of the year is left out: "now" leaves it alone, and the calendar
// computes it when it is needed.
void CheckValue(HCTL hctl, const DATEEDITDATA& data) {
    const DATETIMEREC& dt = data.dtValue;
    CheckRange(hctl, "nSecond", dt.nSecond, 0, 59);
    CheckRange(hctl, "nMinute", dt.nMinute, 0, 59);
    CheckRange(hctl, "nHour", dt.nHour, 0, 23);
    CheckRange(hctl, "nMonth", dt.nMonth, 0, 11);
    CheckRange(hctl, "nYear", dt.nYear, 0, 199);
    CheckRange(hctl, "nDay", dt.nDay, 1, DaysInMonth(dt.nMonth, dt.nYear));
    static const int32_t lSerialZero = DaysFromCivil(1899, 12, 30);
    const int32_t lDays = DaysFromCivil(dt.nYear + 1900, dt.nMonth + 1, dt.nDay);
    const int nWeekday = (lDays + 3) % 7; // day 0, 1 March of year 0, is a Wednesday
    if (dt.nWeekday != nWeekday)
        Fail(hctl, "nWeekday " + std::to_string(dt.nWeekday) + " is not the date's " +
                       std::to_string(nWeekday));
    vb::Value serial;
    if (vb::GetProperty(hctl, "DateSerial", &serial) != 0 ||
        serial != vb::Value(lDays - lSerialZero))
        Fail(hctl, "DateSerial is not " + std::to_string(lDays - lSerialZero));
}

void CheckDateEdit(HCTL hctl, const DATEEDITDATA& data) {
    CheckRange(hctl, "cFields", data.cFields, 0, MAX_FIELDS);
    for (int i = 0; i < MAX_FIELDS; ++i) {
        const FIELDREC& field = data.aFields[i];
        if (!Terminated(field.szText, sizeof field.szText))
            Fail(hctl, "szText of field " + std::to_string(i) + " not terminated");
        if (i < data.cFields && !IsListedKind(field.nKind))
            Fail(hctl, "field " + std::to_string(i) + " has kind " + std::to_string(field.nKind));
    }
    int iCur = data.iCurField;
    if (iCur != -1) {
        CheckRange(hctl, "iCurField", iCur, 0, data.cFields - 1);
        if (data.aFields[iCur].nKind == FLD_LITERAL)
            Fail(hctl, "iCurField " + std::to_string(iCur) + " is a literal");
    }
    if (!Terminated(data.achTyped, sizeof data.achTyped))
        Fail(hctl, "achTyped not terminated");
    CheckRange(hctl, "fHasValue", data.fHasValue, 0, 1);
    if (data.fHasValue)
        CheckValue(hctl, data);
}

// The host strings a record holds: its custom string properties stored in the record.
int HeldStrings(HCTL hctl) {
    const MODEL* model = vb::ControlModel(hctl);
    const auto* record = static_cast<const uint8_t*>(vb::ControlRecord(hctl));
    int count = 0;
    for (const PROPENTRY* p = model->pPropList; p != nullptr && *p != nullptr; ++p) {
        if (StdNumber(*p) >= 0 || (*p)->offData == 0)
            continue;
        const DWORD type = (*p)->fl & PTYPE_MASK;
        uint32_t handle;
        std::memcpy(&handle, record + (*p)->offData, sizeof handle);
        if ((type == PTYPE_HSTR || type == PTYPE_HSZ) && handle != 0)
            ++count;
    }
    return count;
}

// What lives in the host and the stand-in between messages: the strings the records hold
// and no other; the form, the controls' windows and the help window and no other; at most
// the two spin timers of a control, running only while the pointer is captured (a press
// starts them, its release stops them); a capture only by a window that exists.
void CheckHostCounts(const std::vector<HCTL>& controls) {
    int strings = 0, windows = 0;
    for (HCTL hctl : controls) {
        strings += HeldStrings(hctl);
        windows += vb::ControlWindow(hctl) != 0 ? 1 : 0;
    }
    if (vb::LiveStringCount() != strings)
        Violation(std::to_string(vb::LiveStringCount()) + " host strings alive, " +
                  std::to_string(strings) + " held by the records");
    windows += (vb::FormWindow() != 0 ? 1 : 0) + (win::HelpWindow() != 0 ? 1 : 0);
    if (win::LiveWindowCount() != windows)
        Violation(std::to_string(win::LiveWindowCount()) + " windows alive for " +
                  std::to_string(windows) + " the form, its controls and help have");
    const int timers = win::LiveTimerCount();
    if (timers > 2 * static_cast<int>(controls.size()))
        Violation(std::to_string(timers) + " timers alive for " + std::to_string(controls.size()) +
                  " controls");
    const HWND capture = GetCapture();
    if (timers != 0 && capture == 0)
        Violation(std::to_string(timers) + " timers alive with no capture held");
    if (capture != 0 && !IsWindow(capture))
        Violation("the capture is held by window " + std::to_string(capture) +
                  ", which does not exist");
}

} // namespace

void Violation(const std::string& what) {
    std::fprintf(stderr, "invariant violated: %s%s%s\n", what.c_str(),
                 Context().empty() ? "" : "; ", Context().c_str());
    std::fflush(stderr);
    std::abort();
}

void SetContext(const std::string& context) {
    Context() = context;
}

void CheckControl(HCTL hctl) {
    if (!vb::RecordGuardsIntact(hctl))
        Fail(hctl, "guard bytes beside the instance record overwritten");
    const MODEL* model = vb::ControlModel(hctl);
    if (model == nullptr || std::strcmp(model->pszClassName, "DateEdit") != 0)
        return;
    if (vb::ControlRecordSize(hctl) != sizeof(DATEEDITDATA))
        Fail(hctl, "record size " + std::to_string(vb::ControlRecordSize(hctl)));
    CheckDateEdit(hctl, *static_cast<const DATEEDITDATA*>(vb::ControlRecord(hctl)));
}

void CheckAllControls() {
    const std::vector<HCTL> controls = vb::Controls();
    for (HCTL hctl : controls)
        CheckControl(hctl);
    CheckHostCounts(controls);
}

void PumpChecked() {
    // What was alive after the previous pump: a message and its paints may leave no more.
    static std::optional<win::GdiStats> last;
    auto current = [] {
        win::GdiStats stats = win::GetGdiStats();
        stats.objects -= vb::OwnedGdiObjects();
        return stats;
    };
    const win::GdiStats before = current();
    win::PumpMessages();
    const win::GdiStats after = current();
    auto check = [](const char* what, int was, int is, const char* when) {
        if (is > was)
            Violation(std::string(what) + ": " + std::to_string(was) + " " + when + ", " +
                      std::to_string(is) + " after");
    };
    check("GDI objects alive", before.objects, after.objects, "before the paints");
    check("dirty DC releases", before.dirtyReleases, after.dirtyReleases, "before the paints");
    check("refused DeleteObject calls", before.failedDeletes, after.failedDeletes,
          "before the paints");
    if (last) {
        check("GDI objects alive", last->objects, after.objects, "before the message");
        check("dirty DC releases", last->dirtyReleases, after.dirtyReleases, "before the message");
        check("refused DeleteObject calls", last->failedDeletes, after.failedDeletes,
              "before the message");
    }
    if (after.dcs != 0)
        Violation(std::to_string(after.dcs) + " device contexts held once the queue is empty");
    last = after;
}

} // namespace invariants
