// step.cpp - StepField: the up and down keys and the spin buttons change the value of the
// current field by one unit (TimeStep units for minutes or seconds), wrapping inside the
// field or carrying into the others by WrapAround.
#include "dateedit.h"

namespace {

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
    case UNIT_DAY: {
        int nDay = dt.nDay + s;
        int cDays = DaysInMonth(dt.nMonth, dt.nYear);
        if (nDay > cDays)
            nDay = 1;
        else if (nDay < 1)
            nDay = cDays;
        dt.nDay = static_cast<int16_t>(nDay);
        break;
    }
    case UNIT_MONTH: {
        int nMonth = dt.nMonth + s;
        dt.nMonth = static_cast<int16_t>(nMonth > 11 ? 0 : nMonth < 0 ? 11 : nMonth);
        break;
    }
    case UNIT_YEAR: {
        int nYear = dt.nYear + s;
        dt.nYear = static_cast<int16_t>(nYear > 199 ? 0 : nYear < 0 ? 199 : nYear);
        break;
    }
    case UNIT_HOUR: {
        int nHour = dt.nHour + s;
        dt.nHour = static_cast<int16_t>(nHour > 23 ? 0 : nHour < 0 ? 23 : nHour);
        break;
    }
    case UNIT_MINUTE: dt.nMinute = WrapSixty(SteppedSixty(dt.nMinute, s)); break;
    case UNIT_SECOND: dt.nSecond = WrapSixty(SteppedSixty(dt.nSecond, s)); break;
    case UNIT_HALFDAY:
        dt.nHour = static_cast<int16_t>((((dt.nHour + 12 * s) % 24) + 24) % 24);
        break;
    default: break; // UNIT_NONE: a kind that steps nothing
    }
}

void StepCarrying(DATETIMEREC& dt, Unit unit, int s) {
    switch (unit) {
    case UNIT_DAY: dt.nDay = static_cast<int16_t>(dt.nDay + s); break;
    case UNIT_MONTH: dt.nMonth = static_cast<int16_t>(dt.nMonth + s); break;
    case UNIT_YEAR: dt.nYear = static_cast<int16_t>(dt.nYear + s); break;
    case UNIT_HOUR: dt.nHour = static_cast<int16_t>(dt.nHour + s); break;
    case UNIT_MINUTE: CarrySixty(SteppedSixty(dt.nMinute, s), &dt.nMinute, &dt.nHour); break;
    case UNIT_SECOND: CarrySixty(SteppedSixty(dt.nSecond, s), &dt.nSecond, &dt.nMinute); break;
    case UNIT_HALFDAY: dt.nHour = static_cast<int16_t>(dt.nHour + 12 * s); break;
    default: break; // UNIT_NONE: a kind that steps nothing
    }
}

} // namespace

int16_t StepField(HCTL hctl, int nDirection) {
    DATEEDITDATA* pData = DerefData(hctl);
    DATETIMEREC dt = pData->dtValue;
    if (pData->iCurField < 0)
        return 0;
    ClearTyped(pData);
    Unit unit = FieldKindOf(pData->aFields[pData->iCurField].nKind).nSteps;
    int s = nDirection > 0 ? 1 : -1;
    // TimeStep scales the smallest time field of the format; 0 steps as 1.
    bool fScaled = (unit == UNIT_MINUTE && pData->fNoSeconds == 1) ||
                   (unit == UNIT_SECOND && pData->fNoSeconds == 0);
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
