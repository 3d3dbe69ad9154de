// step.cpp - StepField: the up and down keys and the spin buttons change the value of the
// current field by one unit (TimeStep units for minutes or seconds), wrapping inside the
// field or carrying into the others by WrapAround.
#include "dateedit.h"

namespace {

enum class Unit { None, Day, Month, Year, Hour, Minute, Second, HalfDay };

Unit UnitOf(int nKind) {
    switch (nKind) {
    case FLD_DAY:
    case FLD_DAY2:
    case FLD_WDAY_ABBR:
    case FLD_WDAY_NAME: return Unit::Day;
    case FLD_MONTH:
    case FLD_MONTH2:
    case FLD_MONTH_ABBR:
    case FLD_MONTH_NAME: return Unit::Month;
    case FLD_YEAR_UNUSED:
    case FLD_YEAR2:
    case FLD_YEAR4: return Unit::Year;
    case FLD_HOUR:
    case FLD_HOUR2:
    case FLD_HOUR12:
    case FLD_HOUR12_2: return Unit::Hour;
    case FLD_MINUTE:
    case FLD_MINUTE2: return Unit::Minute;
    case FLD_SECOND:
    case FLD_SECOND2: return Unit::Second;
    case FLD_AMPM: return Unit::HalfDay;
    default: return Unit::None;
    }
}

int FloorDiv(int a, int b) {
    return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0);
}

// A minute or second value after a step of s (already multiplied by TimeStep): rounded
// toward zero to a multiple of s. Computed in 32 bits; s is never 0.
int SteppedSixty(int v, int s) {
    v = v + s;
    return v - v % s;
}

// Wrap: the value folded into 0-59, the larger units untouched.
int16_t WrapSixty(int v) {
    return static_cast<int16_t>(((v % 60) + 60) % 60);
}

// Carry: the whole minutes or hours of the value go into the next unit now, so the stored
// 16-bit field never overflows; the normalisation would carry them the same way.
void CarrySixty(int v, int16_t* pnField, int16_t* pnNext) {
    *pnNext = static_cast<int16_t>(*pnNext + FloorDiv(v, 60));
    *pnField = static_cast<int16_t>(v - FloorDiv(v, 60) * 60);
}

void StepWrapping(DATETIMEREC& dt, Unit unit, int s) {
    switch (unit) {
    case Unit::Day: {
        int nDay = dt.nDay + s;
        int cDays = DaysInMonth(dt.nMonth, dt.nYear);
        if (nDay > cDays)
            nDay = 1;
        else if (nDay < 1)
            nDay = cDays;
        dt.nDay = static_cast<int16_t>(nDay);
        break;
    }
    case Unit::Month: {
        int nMonth = dt.nMonth + s;
        dt.nMonth = static_cast<int16_t>(nMonth > 11 ? 0 : nMonth < 0 ? 11 : nMonth);
        break;
    }
    case Unit::Year: {
        int nYear = dt.nYear + s;
        dt.nYear = static_cast<int16_t>(nYear > 199 ? 0 : nYear < 0 ? 199 : nYear);
        break;
    }
    case Unit::Hour: {
        int nHour = dt.nHour + s;
        dt.nHour = static_cast<int16_t>(nHour > 23 ? 0 : nHour < 0 ? 23 : nHour);
        break;
    }
    case Unit::Minute: dt.nMinute = WrapSixty(SteppedSixty(dt.nMinute, s)); break;
    case Unit::Second: dt.nSecond = WrapSixty(SteppedSixty(dt.nSecond, s)); break;
    case Unit::HalfDay:
        dt.nHour = static_cast<int16_t>((((dt.nHour + 12 * s) % 24) + 24) % 24);
        break;
    case Unit::None: break;
    }
}

void StepCarrying(DATETIMEREC& dt, Unit unit, int s) {
    switch (unit) {
    case Unit::Day: dt.nDay = static_cast<int16_t>(dt.nDay + s); break;
    case Unit::Month: dt.nMonth = static_cast<int16_t>(dt.nMonth + s); break;
    case Unit::Year: dt.nYear = static_cast<int16_t>(dt.nYear + s); break;
    case Unit::Hour: dt.nHour = static_cast<int16_t>(dt.nHour + s); break;
    case Unit::Minute: CarrySixty(SteppedSixty(dt.nMinute, s), &dt.nMinute, &dt.nHour); break;
    case Unit::Second: CarrySixty(SteppedSixty(dt.nSecond, s), &dt.nSecond, &dt.nMinute); break;
    case Unit::HalfDay: dt.nHour = static_cast<int16_t>(dt.nHour + 12 * s); break;
    case Unit::None: break;
    }
}

} // namespace

int16_t StepField(HCTL hctl, int nDirection) {
    DATEEDITDATA* pData = DerefData(hctl);
    DATETIMEREC dt = pData->dtValue;
    if (pData->iCurField < 0)
        return 0;
    ClearTyped(pData);
    Unit unit = UnitOf(pData->aFields[pData->iCurField].nKind);
    int s = nDirection > 0 ? 1 : -1;
    // TimeStep scales the smallest time field of the format; 0 steps as 1.
    bool fScaled = (unit == Unit::Minute && pData->fNoSeconds == 1) ||
                   (unit == Unit::Second && pData->fNoSeconds == 0);
    if (fScaled && pData->nTimeStep != 0)
        s = s * pData->nTimeStep;
    if (pData->fWrapAround)
        StepWrapping(dt, unit, s);
    else
        StepCarrying(dt, unit, s);
    NormaliseDateTime(&dt);
    pData->dtValue = dt;
    RenderValueChange(hctl);
    return 0;
}
