// props.cpp - the property handlers: DateEditGetProperty answers HM_GETPROPERTY and
// DateEditSetProperty HM_SETPROPERTY for the properties the host does not keep itself;
// SetFormatOption is also the creation default. Anything else goes to default processing.
#include "dateedit.h"

#include <cstring>

namespace {

constexpr char kszAbout[] = "Press '...' for information";

struct FormatOptionText {
    LPCSTR pszFormat;
    WORD cch;
};
// Indexed by the FormatOption value, so the row order is fixed. Each count leaves out the
// terminating null: "ddd ddddd" is 3 + 1 + 5 = 9.
constexpr FormatOptionText kFormatOptions[] = {
    /* 0 date and time */ {"ddd ddddd ttttt", 15},
    /* 1 date only     */ {"ddd ddddd", 9},
    /* 2 time only     */ {"ttttt", 5},
};
static_assert(sizeof kFormatOptions / sizeof kFormatOptions[0] == 3);

// The type of value alone decides how many bytes are written, so each caller must pass exactly the
// property's own width: int16_t for a PTYPE_SHORT, float for a PTYPE_REAL. Copying bytes puts no
// alignment demand on pValue.
template <typename T> void PutValue(LPVOID pValue, T value) {
    std::memcpy(pValue, &value, sizeof value);
}

// The value of a component property: -1 while the control holds no value.
int16_t Component(const DATEEDITDATA* pData, int16_t nValue) {
    return pData->fHasValue ? nValue : static_cast<int16_t>(-1);
}

ERR GetText(HCTL hctl, LPVOID pValue) {
    char szText[80];
    int cch = GetDisplayText(hctl, szText, sizeof szText);
    HSTR hstr = HostCreateString(szText, static_cast<WORD>(cch));
    // On failure pValue is left unwritten; on success the new string handle passes to the caller.
    if (hstr == 0)
        return ERR_OUTOFMEMORY;
    PutValue(pValue, hstr);
    return 0;
}

int32_t DateSerial(DATEEDITDATA* pData) {
    if (!pData->fHasValue)
        return DAYNUM_EMPTY;
    // The shift by 2 applies to real dates only; the empty marker above is returned unshifted. The
    // record itself is passed, not a copy, so normalising works on the stored value.
    return NormaliseDateTime(&pData->dtValue) + 2;
}

// The time as a fraction of a day: 18:00:00 is 64800 seconds and gives 0.75. Real times start at
// 0, so -1 can't be mistaken for one.
float TimeSerial(const DATEEDITDATA* pData) {
    if (!pData->fHasValue)
        return -1.0f;
    const DATETIMEREC& dt = pData->dtValue;
    // Widened before multiplying, because a day's seconds run up to 86399, beyond 16 bits.
    int32_t lSeconds = (static_cast<int32_t>(dt.nHour) * 60 + dt.nMinute) * 60 + dt.nSecond;
    return static_cast<float>(lSeconds * (1.0 / 86400.0));
}

ERR SetAlignment(HCTL hctl, int16_t nValue) {
    if (nValue < 0 || nValue > 2)
        return ERR_INVPROPVAL;
    DATEEDITDATA* pData = DerefData(hctl);
    if (nValue == pData->nAlignment)
        return 0;
    pData->nAlignment = nValue;
    InvalidateLayout(hctl);
    return 0;
}

// No range test: any change, True (-1) after 1 included, lays the control out again.
ERR SetShowButtons(HCTL hctl, HWND hwnd, int16_t nValue) {
    DATEEDITDATA* pData = DerefData(hctl);
    if (nValue != pData->fShowButtons) {
        pData->fShowButtons = nValue;
        LayoutControl(hctl, hwnd);
    }
    return 0;
}

ERR SetTimeResolution(HCTL hctl, int16_t nValue) {
    if (nValue < 0 || nValue > 1)
        return ERR_INVPROPVAL;
    DATEEDITDATA* pData = DerefData(hctl);
    if (nValue == pData->nTimeResolution)
        return 0;
    // Stored before compiling, since CompileFormat receives only the control handle and has to
    // find the new value in the record.
    pData->nTimeResolution = nValue;
    CompileFormat(hctl);
    return 0;
}

} // namespace

// Choosing the option already in force is not skipped: it writes the preset text again, replacing
// whatever Format held.
ERR SetFormatOption(HCTL hctl, int nOption) {
    if (nOption < 0 || nOption > 2)
        return ERR_INVPROPVAL;
    const FormatOptionText& option = kFormatOptions[nOption];
    HostSetString(&DerefData(hctl)->hstrFormat, option.pszFormat, option.cch);
    // The record is looked up afresh after the host call rather than through a pointer held across
    // it.
    DerefData(hctl)->nFormatOption = static_cast<int16_t>(nOption);
    CompileFormat(hctl);
    return 0;
}

ERR DateEditGetProperty(HCTL hctl, HWND hwnd, WORD iProp, LPVOID pValue) {
    DATEEDITDATA* pData = DerefData(hctl);
    const DATETIMEREC& dt = pData->dtValue;
    switch (iProp) {
    case IPROP_TEXT: return GetText(hctl, pValue);
    case IPROP_ABOUT: PutValue(pValue, HostCreateHsz(hctl, kszAbout)); return 0;
    case IPROP_DATESERIAL: PutValue(pValue, DateSerial(pData)); return 0;
    case IPROP_TIMESERIAL: PutValue(pValue, TimeSerial(pData)); return 0;
    case IPROP_DAYOFWEEK: PutValue(pValue, Component(pData, dt.nWeekday)); return 0;
    case IPROP_DAYOFMONTH: PutValue(pValue, Component(pData, dt.nDay)); return 0;
    case IPROP_MONTH:
        // Months are stored from 0 and years from 1900, so 0 reads as 1 and 95 as 1995. Component
        // drops the adjusted number when there is no value, so the result is then -1, not 0.
        PutValue(pValue, Component(pData, static_cast<int16_t>(dt.nMonth + 1)));
        return 0;
    case IPROP_YEAR:
        PutValue(pValue, Component(pData, static_cast<int16_t>(dt.nYear + 1900)));
        return 0;
    case IPROP_HOUR: PutValue(pValue, Component(pData, dt.nHour)); return 0;
    case IPROP_MINUTE: PutValue(pValue, Component(pData, dt.nMinute)); return 0;
    case IPROP_SECOND: PutValue(pValue, Component(pData, dt.nSecond)); return 0;
    default: break;
    }
    return HostDefControlProc(hctl, hwnd, HM_GETPROPERTY, iProp, reinterpret_cast<LPARAM>(pValue));
}

ERR DateEditSetProperty(HCTL hctl, HWND hwnd, WORD iProp, LONG lValue) {
    // Only the low word counts for numeric properties, so True arrives as -1. Text takes the full
    // lValue as a string handle.
    int16_t nValue = static_cast<int16_t>(LOWORD(static_cast<DWORD>(lValue)));
    switch (iProp) {
    case IPROP_TEXT: return SetTextProperty(hctl, static_cast<HSTR>(lValue));
    case IPROP_ALIGNMENT: return SetAlignment(hctl, nValue);
    case IPROP_FORMATOPTION: return SetFormatOption(hctl, nValue);
    case IPROP_TIMERESOLUTION: return SetTimeResolution(hctl, nValue);
    // The host has already stored the new text under PF_SETDATA, so lValue is not needed here.
    case IPROP_FORMAT: CompileFormat(hctl); return 0;
    case IPROP_SHOWBUTTONS: return SetShowButtons(hctl, hwnd, nValue);
    case IPROP_LANGUAGE: SetLanguageProp(hctl); return 0;
    default: break;
    }
    return HostDefControlProc(hctl, hwnd, HM_SETPROPERTY, iProp, lValue);
}
