// render.cpp - field text rendering: RenderFields computes the text of every field from the
// value, repaints the fields whose text changed and raises Change through NotifyChange, and
// RenderValueChange does so for the fields whose units changed; also the control's whole
// text, the Format and Language texts, Hour12 and InvalidateLayout.
#include "dateedit.h"

#include <bit>
#include <cstdint>
#include <cstring>

namespace {

constexpr int DISPLAY_SIZE = 82; // 81 characters and a zero

int FieldCount(const DATEEDITDATA* pData) {
    int cFields = pData->cFields;
    return cFields < 0 ? 0 : cFields > MAX_FIELDS ? MAX_FIELDS : cFields;
}

// A number in decimal as wsprintf's "%d" (cMinDigits 1), "%02d" or "%04d" writes it: at
// least cMinDigits characters, a minus sign first when negative, then zeros, then digits.
void FormatNumber(LPSTR pszText, int nValue, int cMinDigits) {
    static constexpr char kszPairs[] = "00010203040506070809101112131415161718192021222324"
                                       "25262728293031323334353637383940414243444546474849"
                                       "50515253545556575859606162636465666768697071727374"
                                       "75767778798081828384858687888990919293949596979899";
    if (nValue >= 0 && nValue < 100 && cMinDigits <= 2) { // nearly every field
        const char* pchPair = kszPairs + 2 * nValue;
        if (nValue >= 10 || cMinDigits == 2)
            *pszText++ = pchPair[0];
        *pszText++ = pchPair[1];
        *pszText = '\0';
        return;
    }
    char achDigits[12];
    int cDigits = 0;
    unsigned uValue =
        nValue < 0 ? 0u - static_cast<unsigned>(nValue) : static_cast<unsigned>(nValue);
    do {
        achDigits[cDigits++] = static_cast<char>('0' + uValue % 10);
        uValue /= 10;
    } while (uValue != 0);
    int cchNumber = cDigits;
    if (nValue < 0) {
        *pszText++ = '-';
        ++cchNumber;
    }
    for (int i = cchNumber; i < cMinDigits; ++i)
        *pszText++ = '0';
    while (cDigits > 0)
        *pszText++ = achDigits[--cDigits];
    *pszText = '\0';
}

// The text for the value of a field of a kind that shows a unit: a number written into
// achNumber (at most 6 characters and a zero) or a name of the language.
LPCSTR FieldText(const FIELDKIND& kind, const DATETIMEREC* pdt, int idLanguage, LPSTR achNumber) {
    int nValue = pdt->*kind.pnMember;
    if (kind.pfnName != nullptr)
        return kind.pfnName(idLanguage, nValue);
    switch (kind.nShows) {
    case UNIT_MONTH: nValue = nValue + 1; break; // kept from 0
    case UNIT_YEAR: nValue = kind.cMinDigits == 4 ? nValue + 1900 : nValue % 100; break;
    case UNIT_HOUR: nValue = kind.nGroup == GROUP_HOUR12 ? Hour12(nValue) : nValue; break;
    default: break;
    }
    FormatNumber(achNumber, nValue, kind.cMinDigits);
    return achNumber;
}

// Whether a field shows the text as it keeps it: cut to FIELD_TEXT_SIZE - 1 characters.
bool FieldShows(const char* pszField, LPCSTR pszText) {
    for (int i = 0; i < FIELD_TEXT_SIZE - 1; ++i) {
        if (pszField[i] != pszText[i])
            return false;
        if (pszText[i] == '\0')
            return true;
    }
    return pszField[FIELD_TEXT_SIZE - 1] == '\0';
}

// The index of the first zero byte in memory of eight bytes read as a number, 8 for none.
// Little end first, the borrow of (qw - 0x01...) marks the lowest zero byte exactly; the
// other order needs every zero byte marked exactly, high bits only.
int FirstZeroByte(uint64_t qw) {
    constexpr uint64_t kOnes = 0x0101010101010101u;
    constexpr uint64_t kHighs = 0x8080808080808080u;
    constexpr uint64_t kLows = ~kHighs;
    if constexpr (std::endian::native == std::endian::little) {
        const uint64_t qwZeros = (qw - kOnes) & ~qw & kHighs;
        return qwZeros != 0 ? std::countr_zero(qwZeros) / 8 : 8;
    } else {
        const uint64_t qwZeros = ~(((qw & kLows) + kLows) | qw | kLows);
        return qwZeros != 0 ? std::countl_zero(qwZeros) / 8 : 8;
    }
}

// Copies a field's text to pchTo eight characters at a time, up to and including the eight
// that hold its end, so pchTo needs room for FIELD_TEXT_SIZE - 1 characters; returns the
// length, at most that.
int CopyFieldWords(char* pchTo, const char* pszField) {
    static_assert((FIELD_TEXT_SIZE - 1) % 8 == 0);
    for (int i = 0; i < FIELD_TEXT_SIZE - 1; i += 8) {
        uint64_t qw;
        std::memcpy(&qw, pszField + i, sizeof qw);
        std::memcpy(pchTo + i, &qw, sizeof qw);
        if (int iByte = FirstZeroByte(qw); iByte < 8)
            return i + iByte;
    }
    return FIELD_TEXT_SIZE - 1;
}

// At most FIELD_TEXT_SIZE - 1 characters and a zero.
void CopyFieldText(LPSTR pszTo, const char* pszFrom) {
    int i = 0;
    for (; i < FIELD_TEXT_SIZE - 1 && pszFrom[i] != '\0'; ++i)
        pszTo[i] = pszFrom[i];
    pszTo[i] = '\0';
}

// Copies at most cbBuffer - 1 characters of a host string and a zero; none: an empty text.
void CopyPropertyText(HSTR hstr, LPSTR pszBuffer, int cbBuffer) {
    if (pszBuffer == nullptr || cbBuffer <= 0)
        return;
    pszBuffer[0] = '\0';
    if (hstr != 0)
        HostCopyString(hstr, pszBuffer,
                       static_cast<WORD>(cbBuffer > 0xFFFF ? 0xFFFF : cbBuffer - 1));
}

// One bit for each of the four 16-bit lanes of qw that is not zero, lane 0 (the low bits) as
// bit 0: a lane's top bit is set by adding 0x7FFF to its other fifteen, and the multiplier
// gathers the four top bits into bits 48-51 with no two products meeting.
DWORD NonZeroLanes(uint64_t qw) {
    constexpr uint64_t kLows = 0x7FFF7FFF7FFF7FFFu;
    const uint64_t qwTops = (((qw & kLows) + kLows) | qw) & ~kLows;
    constexpr uint64_t kGather = (1ull << 48) | (1ull << 33) | (1ull << 18) | (1ull << 3);
    return static_cast<DWORD>(((qwTops >> 15) * kGather) >> 48);
}

// The units in which two values differ, bit 1 << unit each: a unit is its member's place, so
// the members are compared four at a time where the low byte comes first.
DWORD UnitsChanged(const DATETIMEREC& a, const DATETIMEREC& b) {
    if constexpr (std::endian::native == std::endian::little) {
        uint64_t aqwA[2], aqwB[2];
        std::memcpy(aqwA, &a, sizeof aqwA);
        std::memcpy(aqwB, &b, sizeof aqwB);
        static_assert(UNIT_SECOND == 0 && UNIT_MONTH == 4 && UNIT_WEEKDAY == 6);
        return NonZeroLanes(aqwA[0] ^ aqwB[0]) | (NonZeroLanes(aqwA[1] ^ aqwB[1]) & 0x7) << 4;
    } else {
        int16_t anA[UNIT_WEEKDAY + 1], anB[UNIT_WEEKDAY + 1];
        std::memcpy(anA, &a, sizeof anA);
        std::memcpy(anB, &b, sizeof anB);
        DWORD dwUnits = 0;
        for (int i = UNIT_SECOND; i <= UNIT_WEEKDAY; ++i)
            dwUnits |= static_cast<DWORD>(anA[i] != anB[i]) << i;
        return dwUnits;
    }
}

// What the fields of the control rendered last show: the value they were rendered from, in
// its language, with its number of fields and which of them show each unit (hctl 0: none).
// A field list is compiled only after ClearFields has emptied it, and only renders write the
// texts of a compiled list, so until the next render or ClearFields each field of that
// control shows the text of this value. Replaced by every render with a value; emptied by a
// render without one and by ClearFields.
struct RenderStamp {
    HCTL hctl;
    DATETIMEREC dt;
    int16_t idLanguage;
    int16_t cFields;
    DWORD adwFields[CUNITS]; // bit i for field i
};
RenderStamp g_lastRender = {};

// Renders field i, which shows a unit, from the value: a text that differs is stored and
// its rectangle repainted. Returns the record, which the host may have moved meanwhile.
DATEEDITDATA* RenderField(HCTL hctl, DATEEDITDATA* pData, int i, const DATETIMEREC& dt) {
    FIELDREC* pField = &pData->aFields[i];
    char achNumber[12];
    LPCSTR pszText = FieldText(FieldKindOf(pField->nKind), &dt, pData->idLanguage, achNumber);
    if (FieldShows(pField->szText, pszText))
        return pData;
    CopyFieldText(pField->szText, pszText);
    RECT rc = pField->rc;
    HostInvalidate(hctl, &rc, FALSE);
    return DerefData(hctl);
}

// The end of every render: the selection is never a literal field nor beyond the list, and
// Change is raised.
void FinishRender(HCTL hctl, const DATEEDITDATA* pData, int cFields) {
    if (!pData->fHasValue) {
        SelectFirstField(hctl);
    } else {
        int iCur = pData->iCurField;
        if (iCur >= cFields || (iCur >= 0 && pData->aFields[iCur].nKind == FLD_LITERAL))
            SelectLastField(hctl);
    }
    NotifyChange(hctl);
}

} // namespace

void RenderFields(HCTL hctl) {
    DATEEDITDATA* pData = DerefData(hctl);
    DATETIMEREC dt = pData->dtValue;
    int cFields = FieldCount(pData);
    RenderStamp stamp = {hctl, dt, pData->idLanguage, pData->cFields, {}};
    if (pData->fHasValue) {
        for (int i = 0; i < cFields; ++i) {
            int nUnit = FieldKindOf(pData->aFields[i].nKind).nShows;
            if (nUnit == UNIT_NONE)
                continue;
            stamp.adwFields[nUnit] |= 1u << i;
            pData = RenderField(hctl, pData, i, dt);
        }
    }
    g_lastRender = pData->fHasValue ? stamp : RenderStamp{};
    FinishRender(hctl, pData, cFields);
}

void RenderValueChange(HCTL hctl) {
    DATEEDITDATA* pData = DerefData(hctl);
    RenderStamp& last = g_lastRender;
    if (last.hctl != hctl || !pData->fHasValue || last.idLanguage != pData->idLanguage ||
        last.cFields != pData->cFields) {
        RenderFields(hctl);
        return;
    }
    DATETIMEREC dt = pData->dtValue;
    DWORD dwFields = 0;
    for (DWORD dwUnits = UnitsChanged(last.dt, dt); dwUnits != 0; dwUnits &= dwUnits - 1)
        dwFields |= last.adwFields[std::countr_zero(dwUnits)];
    for (; dwFields != 0; dwFields &= dwFields - 1)
        pData = RenderField(hctl, pData, std::countr_zero(dwFields), dt);
    last.dt = dt;
    FinishRender(hctl, pData, FieldCount(pData));
}

void ClearFields(DATEEDITDATA* pData) {
    pData->cFields = 0;
    g_lastRender = RenderStamp{};
}

int Hour12(int nHour) {
    int nHour12 = static_cast<WORD>(nHour) % 12;
    return nHour12 == 0 ? 12 : nHour12;
}

void NotifyChange(HCTL hctl) {
    HostSetControlFlags(hctl, CTLFLG_DATACHANGED, CTLFLG_DATACHANGED);
    DATEEDITDATA* pData = DerefData(hctl);
    if (pData->fInChange)
        return; // Change is already being raised further up the call chain
    pData->fInChange = 1;
    HostFireEvent(hctl, IEVENT_CHANGE, nullptr);
    DerefData(hctl)->fInChange = 0;
}

void InvalidateLayout(HCTL hctl) {
    DATEEDITDATA* pData = DerefData(hctl);
    pData->fLayoutStale = 1;
    RECT rc = pData->rcText;
    HostInvalidate(hctl, &rc, TRUE);
}

int GetDisplayText(HCTL hctl, LPSTR pszBuffer, int cbBuffer) {
    if (pszBuffer == nullptr || cbBuffer <= 0)
        return 0;
    // The fields one after another, at most DISPLAY_SIZE - 1 characters, and no more than
    // the buffer takes with its zero; the rest of the buffer is zeros. The fields are copied
    // into a work buffer with room for a whole field beyond the limit.
    const int cchMax = cbBuffer - 1 < DISPLAY_SIZE - 1 ? cbBuffer - 1 : DISPLAY_SIZE - 1;
    char achWork[DISPLAY_SIZE + FIELD_TEXT_SIZE];
    int cchWork = 0;
    const DATEEDITDATA* pData = DerefData(hctl);
    if (pData->fHasValue) {
        int cFields = FieldCount(pData);
        for (int i = 0; i < cFields && cchWork < cchMax; ++i) {
            cchWork += CopyFieldWords(achWork + cchWork, pData->aFields[i].szText);
        }
    }
    const int cch = cchWork < cchMax ? cchWork : cchMax;
    std::memcpy(pszBuffer, achWork, static_cast<size_t>(cch));
    std::memset(pszBuffer + cch, 0, static_cast<size_t>(cbBuffer - cch));
    return cch;
}

void GetFormatText(HCTL hctl, LPSTR pszBuffer, int cbBuffer) {
    CopyPropertyText(DerefData(hctl)->hstrFormat, pszBuffer, cbBuffer);
}

void GetLanguageText(HCTL hctl, LPSTR pszBuffer, int cbBuffer) {
    CopyPropertyText(DerefData(hctl)->hstrLanguage, pszBuffer, cbBuffer);
}
