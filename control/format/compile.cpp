// compile.cpp - the format compiler: turns a format text into a control's field list with the
// minute and 12-hour rules and the WIN.INI short date, long date and time composites. Offers
// ScanFormatToken, CompileText, AppendField, AppendLiteral and the expansions.
#include "dateedit.h"

#include <cstring>

namespace {

constexpr char kszIntl[] = "intl";
constexpr int SHORTDATE_SIZE = 32; // 31 characters and a zero
constexpr int LONGDATE_SIZE = 64;  // 63 characters and a zero
constexpr int TIMESEP_SIZE = 8;    // 7 characters and a zero

// The word tokens, in the order they are tried.
struct WORDTOKEN {
    LPCSTR pszWord;
    int cch;
    int16_t nKind;
};
constexpr WORDTOKEN kaWordTokens[] = {
    {"ttttt", 5, FLD_TIME}, {"ampm", 4, FLD_AMPM}, {"am/pm", 5, FLD_AMPM},
    {"am", 2, FLD_AMPM},    {"pm", 2, FLD_AMPM},
};

// A token letter's run: the longest run read and the kind of each length from 1.
struct RUNTOKEN {
    char chLetter;
    int cchLongest;
    int16_t anKind[6];
};
constexpr RUNTOKEN kaRunTokens[] = {
    {'d', 6, {FLD_DAY, FLD_DAY2, FLD_WDAY_ABBR, FLD_WDAY_NAME, FLD_SHORTDATE, FLD_LONGDATE}},
    {'m', 4, {FLD_MONTH, FLD_MONTH2, FLD_MONTH_ABBR, FLD_MONTH_NAME}},
    {'y', 4, {FLD_YEAR2, FLD_YEAR2, FLD_YEAR2, FLD_YEAR4}},
    {'h', 2, {FLD_HOUR, FLD_HOUR2}},
    {'n', 2, {FLD_MINUTE, FLD_MINUTE2}},
    {'s', 2, {FLD_SECOND, FLD_SECOND2}},
};

const RUNTOKEN* FindRunToken(char ch) {
    char chFolded = FoldCase(ch);
    for (const RUNTOKEN& run : kaRunTokens) {
        if (run.chLetter == chFolded)
            return &run;
    }
    return nullptr;
}

const WORDTOKEN* FindWordToken(const char* p) {
    for (const WORDTOKEN& word : kaWordTokens) {
        int i = 0;
        while (i < word.cch && FoldCase(p[i]) == word.pszWord[i])
            ++i;
        if (i == word.cch)
            return &word;
    }
    return nullptr;
}

// Whether a token (or the end of the text) begins at p.
bool IsTokenStart(const char* p) {
    return *p == '\0' || FindRunToken(*p) != nullptr || FindWordToken(p) != nullptr;
}

bool IsHourKind(int nKind) {
    return FieldKindOf(nKind).nSteps == UNIT_HOUR;
}

bool IsListFull(const DATEEDITDATA* pData) {
    return pData->cFields >= MAX_FIELDS;
}

void PutField(DATEEDITDATA* pData, int nKind) {
    FIELDREC* pField = &pData->aFields[pData->cFields];
    pField->nKind = static_cast<int16_t>(nKind);
    pField->szText[0] = '\0';
    ++pData->cFields;
}

void CompileRun(DATEEDITDATA* pData, const char* pszFormat, BOOL fInDate);

void ExpandDate(DATEEDITDATA* pData, LPCSTR pszKey, int cbValue, BOOL fDropApostrophes) {
    char szFormat[LONGDATE_SIZE];
    GetProfileString(kszIntl, pszKey, "d/MM/yy", szFormat, cbValue);
    if (fDropApostrophes) {
        char* pTo = szFormat;
        for (const char* pFrom = szFormat; *pFrom != '\0'; ++pFrom) {
            if (*pFrom != '\'')
                *pTo++ = *pFrom;
        }
        *pTo = '\0';
    }
    CompileRun(pData, szFormat, TRUE);
}

// Inside a WIN.INI date format the date composites add nothing: they would refer to the
// formats being expanded.
void AppendKind(DATEEDITDATA* pData, int nKind, BOOL fInDate) {
    if (IsListFull(pData) || nKind <= FLD_END || nKind > FLD_LITERAL)
        return;
    switch (nKind) {
    case FLD_SHORTDATE:
        if (!fInDate)
            ExpandDate(pData, "sShortDate", SHORTDATE_SIZE, FALSE);
        return;
    case FLD_LONGDATE:
        if (!fInDate)
            ExpandDate(pData, "sLongDate", LONGDATE_SIZE, TRUE);
        return;
    case FLD_TIME: ExpandTimeFormat(pData); return;
    case FLD_MONTH:
    case FLD_MONTH2:
        for (int i = pData->cFields - 1; i >= 0; --i) {
            int nPrev = pData->aFields[i].nKind;
            if (nPrev == FLD_LITERAL)
                continue;
            if (IsHourKind(nPrev))
                nKind = nKind == FLD_MONTH ? FLD_MINUTE : FLD_MINUTE2;
            break;
        }
        break;
    case FLD_SECOND:
    case FLD_SECOND2: pData->fNoSeconds = 0; break;
    case FLD_AMPM:
        for (int i = pData->cFields - 1; i >= 0; --i) {
            FIELDREC* pField = &pData->aFields[i];
            if (!IsHourKind(pField->nKind))
                continue;
            if (pField->nKind == FLD_HOUR)
                pField->nKind = FLD_HOUR12;
            else if (pField->nKind == FLD_HOUR2)
                pField->nKind = FLD_HOUR12_2;
            break;
        }
        break;
    default: break;
    }
    PutField(pData, nKind);
}

// Compiling stops when the list is full: what follows changes neither the list nor
// fNoSeconds.
void CompileRun(DATEEDITDATA* pData, const char* pszFormat, BOOL fInDate) {
    const char* p = pszFormat;
    int16_t nKind;
    const char* pRest;
    while (!IsListFull(pData) && ScanFormatToken(p, &nKind, &pRest)) {
        if (nKind == FLD_LITERAL)
            AppendLiteral(pData, p, static_cast<int>(pRest - p));
        else
            AppendKind(pData, nKind, fInDate);
        p = pRest;
    }
}

} // namespace

int ScanFormatToken(const char* p, int16_t* pnKind, const char** ppRest) {
    if (p == nullptr || *p == '\0') {
        *pnKind = FLD_END;
        *ppRest = p;
        return 0;
    }
    if (const RUNTOKEN* pRun = FindRunToken(*p)) {
        int cch = 1;
        while (cch < pRun->cchLongest && FoldCase(p[cch]) == pRun->chLetter)
            ++cch;
        *pnKind = pRun->anKind[cch - 1];
        // "yyy" is read as "yy" and a "y" that starts the next token.
        *ppRest = p + (pRun->chLetter == 'y' && cch == 3 ? 2 : cch);
        return 1;
    }
    if (const WORDTOKEN* pWord = FindWordToken(p)) {
        *pnKind = pWord->nKind;
        *ppRest = p + pWord->cch;
        return 1;
    }
    const char* pEnd = p + 1;
    while (!IsTokenStart(pEnd))
        ++pEnd;
    *pnKind = FLD_LITERAL;
    *ppRest = pEnd;
    return 1;
}

void CompileText(DATEEDITDATA* pData, const char* pszFormat) {
    CompileRun(pData, pszFormat, FALSE);
}

void AppendField(DATEEDITDATA* pData, int nKind) {
    AppendKind(pData, nKind, FALSE);
}

// A literal keeps at most the 32 characters its field holds.
void AppendLiteral(DATEEDITDATA* pData, const char* pszText, int cch) {
    if (IsListFull(pData))
        return;
    const char* psz = pszText != nullptr ? pszText : "";
    size_t cchMax = cch < 0 ? FIELD_TEXT_SIZE - 1 : static_cast<size_t>(cch);
    if (cchMax > FIELD_TEXT_SIZE - 1)
        cchMax = FIELD_TEXT_SIZE - 1;
    size_t cchCopy = 0;
    while (cchCopy < cchMax && psz[cchCopy] != '\0')
        ++cchCopy;
    FIELDREC* pField = &pData->aFields[pData->cFields];
    pField->nKind = FLD_LITERAL;
    std::memcpy(pField->szText, psz, cchCopy);
    pField->szText[cchCopy] = '\0';
    ++pData->cFields;
}

void ExpandShortDate(DATEEDITDATA* pData) {
    ExpandDate(pData, "sShortDate", SHORTDATE_SIZE, FALSE);
}

void ExpandLongDate(DATEEDITDATA* pData) {
    ExpandDate(pData, "sLongDate", LONGDATE_SIZE, TRUE);
}

void ExpandTimeFormat(DATEEDITDATA* pData) {
    char szSep[TIMESEP_SIZE];
    GetProfileString(kszIntl, "sTime", ":", szSep, sizeof szSep);
    UINT nTime = GetProfileInt(kszIntl, "iTime", 0);
    UINT nLeadingZero = GetProfileInt(kszIntl, "iTlzero", 0);

    AppendField(pData, nLeadingZero != 0 ? FLD_HOUR2 : FLD_HOUR);
    AppendLiteral(pData, szSep, -1);
    AppendField(pData, FLD_MONTH2); // the minute rule makes it FLD_MINUTE2
    if (pData->nTimeResolution == 0) {
        AppendLiteral(pData, szSep, -1);
        AppendField(pData, FLD_SECOND2);
    }
    if (nTime == 0) {
        AppendLiteral(pData, " ", -1);
        AppendField(pData, FLD_AMPM); // makes the hour a 12-hour field
    }
}
