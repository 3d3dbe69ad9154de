// invariants.cpp - the checks of invariants.h over the instance record as the host holds it.
#include "invariants.h"

#include "dateedit.h"
#include "vbhost.h"
#include "winhost.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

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

// What the fields show: second, minute, hour, day of its month, month, year 1900-2099 and
// the weekday that goes with the date.
void CheckValue(HCTL hctl, const DATEEDITDATA& data) {
    const DATETIMEREC& dt = data.dtValue;
    CheckRange(hctl, "nSecond", dt.nSecond, 0, 59);
    CheckRange(hctl, "nMinute", dt.nMinute, 0, 59);
    CheckRange(hctl, "nHour", dt.nHour, 0, 23);
    CheckRange(hctl, "nMonth", dt.nMonth, 0, 11);
    CheckRange(hctl, "nYear", dt.nYear, 0, 199);
    CheckRange(hctl, "nDay", dt.nDay, 1, DaysInMonth(dt.nMonth, dt.nYear));
    DATETIMEREC normal = dt;
    NormaliseDateTime(&normal);
    if (normal.nWeekday != dt.nWeekday)
        Fail(hctl, "nWeekday " + std::to_string(dt.nWeekday) + " is not the date's " +
                       std::to_string(normal.nWeekday));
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
    for (HCTL hctl : vb::Controls())
        CheckControl(hctl);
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
