// render.cpp - field text rendering: RenderFields computes the text of every field from the
// value, repaints the fields whose text changed and raises Change through NotifyChange; also
// the control's whole text, the Format and Language texts, Hour12 and InvalidateLayout.
#include "dateedit.h"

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
    if (nValue >= 0 && nValue < 100 && cMinDigits <= 2) { // nearly every field
        if (nValue >= 10 || cMinDigits == 2)
            *pszText++ = static_cast<char>('0' + nValue / 10);
        *pszText++ = static_cast<char>('0' + nValue % 10);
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

// The text of a non-literal field for the value; FALSE for a kind that shows no value.
BOOL FieldText(int nKind, const DATETIMEREC* pdt, int idLanguage, LPSTR pszText) {
    LPCSTR pszName = nullptr;
    switch (nKind) {
    case FLD_DAY: FormatNumber(pszText, pdt->nDay, 1); break;
    case FLD_DAY2: FormatNumber(pszText, pdt->nDay, 2); break;
    case FLD_WDAY_ABBR: pszName = GetDayAbbr(idLanguage, pdt->nWeekday); break;
    case FLD_WDAY_NAME: pszName = GetDayName(idLanguage, pdt->nWeekday); break;
    case FLD_MONTH: FormatNumber(pszText, pdt->nMonth + 1, 1); break;
    case FLD_MONTH2: FormatNumber(pszText, pdt->nMonth + 1, 2); break;
    case FLD_MONTH_ABBR: pszName = GetMonthAbbr(idLanguage, pdt->nMonth); break;
    case FLD_MONTH_NAME: pszName = GetMonthName(idLanguage, pdt->nMonth); break;
    case FLD_YEAR2: FormatNumber(pszText, pdt->nYear % 100, 2); break;
    case FLD_YEAR4: FormatNumber(pszText, pdt->nYear + 1900, 4); break;
    case FLD_HOUR: FormatNumber(pszText, pdt->nHour, 1); break;
    case FLD_HOUR2: FormatNumber(pszText, pdt->nHour, 2); break;
    case FLD_HOUR12: FormatNumber(pszText, Hour12(pdt->nHour), 1); break;
    case FLD_HOUR12_2: FormatNumber(pszText, Hour12(pdt->nHour), 2); break;
    case FLD_MINUTE: FormatNumber(pszText, pdt->nMinute, 1); break;
    case FLD_MINUTE2: FormatNumber(pszText, pdt->nMinute, 2); break;
    case FLD_SECOND: FormatNumber(pszText, pdt->nSecond, 1); break;
    case FLD_SECOND2: FormatNumber(pszText, pdt->nSecond, 2); break;
    case FLD_AMPM: pszName = GetAmPmString(pdt->nHour >= 12); break;
    default: return FALSE;
    }
    if (pszName != nullptr)
        lstrcpyn(pszText, pszName, FIELD_TEXT_SIZE);
    return TRUE;
}

// Whether two field texts are the same in their first FIELD_TEXT_SIZE characters.
bool SameFieldText(const char* pszA, const char* pszB) {
    for (int i = 0; i < FIELD_TEXT_SIZE; ++i) {
        if (pszA[i] != pszB[i])
            return false;
        if (pszA[i] == '\0')
            return true;
    }
    return true;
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

} // namespace

void RenderFields(HCTL hctl) {
    DATEEDITDATA* pData = DerefData(hctl);
    DATETIMEREC dt = pData->dtValue;
    int cFields = FieldCount(pData);

    if (pData->fHasValue && cFields > 0) {
        for (int i = 0; i < cFields; ++i) {
            // A number takes at most 6 characters; a name is cut to the field's 32.
            char szText[FIELD_TEXT_SIZE];
            if (!FieldText(pData->aFields[i].nKind, &dt, pData->idLanguage, szText))
                continue;
            FIELDREC* pField = &pData->aFields[i];
            if (SameFieldText(szText, pField->szText))
                continue;
            CopyFieldText(pField->szText, szText);
            RECT rc = pField->rc;
            HostInvalidate(hctl, &rc, FALSE);
            pData = DerefData(hctl);
        }
    }

    // The selection is never a literal field nor beyond the list.
    if (!pData->fHasValue) {
        SelectFirstField(hctl);
    } else {
        int iCur = pData->iCurField;
        if (iCur >= cFields || (iCur >= 0 && pData->aFields[iCur].nKind == FLD_LITERAL))
            SelectLastField(hctl);
    }
    NotifyChange(hctl);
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

void GetDisplayText(HCTL hctl, LPSTR pszBuffer, int cbBuffer) {
    if (pszBuffer == nullptr || cbBuffer <= 0)
        return;
    // The fields one after another, at most DISPLAY_SIZE - 1 characters, and no more than
    // the buffer takes with its zero; the rest of the buffer is zeros.
    const int cchMax = cbBuffer - 1 < DISPLAY_SIZE - 1 ? cbBuffer - 1 : DISPLAY_SIZE - 1;
    int cchWork = 0;
    const DATEEDITDATA* pData = DerefData(hctl);
    if (pData->fHasValue) {
        int cFields = FieldCount(pData);
        for (int i = 0; i < cFields && cchWork < cchMax; ++i) {
            const char* pszField = pData->aFields[i].szText;
            char* pchTo = pszBuffer + cchWork;
            const int cchRoom =
                cchMax - cchWork < FIELD_TEXT_SIZE - 1 ? cchMax - cchWork : FIELD_TEXT_SIZE - 1;
            int j = 0;
            while (j < cchRoom && pszField[j] != '\0') {
                pchTo[j] = pszField[j];
                ++j;
            }
            cchWork += j;
        }
    }
    std::memset(pszBuffer + cchWork, 0, static_cast<size_t>(cbBuffer - cchWork));
}

void GetFormatText(HCTL hctl, LPSTR pszBuffer, int cbBuffer) {
    CopyPropertyText(DerefData(hctl)->hstrFormat, pszBuffer, cbBuffer);
}

void GetLanguageText(HCTL hctl, LPSTR pszBuffer, int cbBuffer) {
    CopyPropertyText(DerefData(hctl)->hstrLanguage, pszBuffer, cbBuffer);
}
