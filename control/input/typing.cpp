// typing.cpp - TypeChar: characters typed into the current field. Digits and letters
// collect in achTyped; every keystroke turns the whole buffer into a new value for the
// field, and a separator moves on to the next field.
//
// achTyped, for example in a day field of April: "3" gives day 3; "31" names no day of
// April, so the entry restarts as "1" and gives day 1. The buffer is emptied when the
// selection moves, by every step, and when an entry completes or is rejected.
#include "dateedit.h"

namespace {

constexpr int CCH_TYPED_MAX = TYPED_SIZE - 1;

// The characters that move on to the next field.
bool IsSeparator(char ch) {
    return ch == ' ' || ch == '/' || ch == ':' || ch == '-' || ch == '.';
}

bool TakesLetters(TypingGroup group) {
    return group >= GROUP_DAYNAME;
}

// The typing state of one keystroke: the record, the working copy and whether it was stored.
struct Entry {
    DATEEDITDATA* pData;
    DATETIMEREC dt;
    bool fStored = false;
};

void Store(Entry& e) {
    e.pData->dtValue = e.dt;
    e.fStored = true;
}

void Restart(Entry& e, char ch) {
    ClearTyped(e.pData);
    e.pData->achTyped[0] = ch;
    e.dt = e.pData->dtValue;
}

int TypedValue(const DATEEDITDATA* pData) {
    int v = 0;
    for (const char* p = pData->achTyped; *p; ++p)
        v = v * 10 + (*p - '0');
    return v;
}

// The first n typed characters against a name: A-Z without case, others exactly.
bool NameMatches(LPCSTR pszName, const char* pszTyped, int n) {
    if (lstrlen(pszName) < n)
        return false;
    for (int i = 0; i < n; ++i) {
        if (FoldCase(pszName[i]) != pszTyped[i])
            return false;
    }
    return true;
}

// Day and month numbers: v stands when it names one (1 to nMax); otherwise the entry
// restarts with the digit alone, and a leading "0" is discarded.
void TypeBoundedNumber(Entry& e, char ch, int v, int nMax, int16_t DATETIMEREC::*field, int nBase) {
    if (v < 1 || v > nMax) {
        ClearTyped(e.pData);
        if (ch == '0')
            return;
        Restart(e, ch);
        v = ch - '0';
    }
    e.dt.*field = static_cast<int16_t>(v - nBase);
    NormaliseDateTime(&e.dt);
    Store(e);
}

void TypeDayNumber(Entry& e, char ch, int v) {
    DATETIMEREC dtNow = e.pData->dtValue;
    NormaliseDateTime(&dtNow);
    TypeBoundedNumber(e, ch, v, DaysInMonth(dtNow.nMonth, dtNow.nYear), &DATETIMEREC::nDay, 0);
}

void TypeMonthNumber(Entry& e, char ch, int v) {
    TypeBoundedNumber(e, ch, v, 12, &DATETIMEREC::nMonth, 1);
}

void TypeYear(Entry& e, char ch, int v, int n) {
    int y = e.dt.nYear; // years since 1900
    switch (n) {
    case 1: y = (y / 10) * 10 + v; break;
    case 2: y = (y / 100) * 100 + v; break;
    case 3: y = (v - 190) * 10 + (y % 10); break;
    default:
        y = v - 1900;
        ClearTyped(e.pData); // a four-digit year is complete
        break;
    }
    if (y < 0 || y > 199) {
        Restart(e, ch);
        y = (e.dt.nYear / 10) * 10 + (ch - '0');
    }
    e.dt.nYear = static_cast<int16_t>(y);
    NormaliseDateTime(&e.dt);
    Store(e);
    if (y == 0)
        ClearTyped(e.pData);
}

void TypeHour24(Entry& e, char ch, int v) {
    if (v > 23) {
        Restart(e, ch);
        v = ch - '0';
    }
    e.dt.nHour = static_cast<int16_t>(v);
    Store(e);
    if (v == 0)
        ClearTyped(e.pData);
}

void TypeHour12(Entry& e, char ch, int v) {
    bool fAfternoon = e.pData->dtValue.nHour >= 12;
    if (v >= 1 && v <= 12) {
        int nHour = v == 12 ? 0 : v;
        e.dt.nHour = static_cast<int16_t>(fAfternoon ? nHour + 12 : nHour);
        Store(e);
        return;
    }
    ClearTyped(e.pData);
    if (ch == '0')
        return;
    Restart(e, ch);
    e.dt.nHour = static_cast<int16_t>((ch - '0') + (fAfternoon ? 12 : 0));
    Store(e);
}

void TypeSixty(Entry& e, char ch, int v, int16_t DATETIMEREC::*field) {
    if (v > 59) {
        Restart(e, ch);
        v = ch - '0';
    }
    e.dt.*field = static_cast<int16_t>(v);
    Store(e);
    if (v == 0)
        ClearTyped(e.pData);
}

// Day and month names: the next day or month (1 to cTries ahead) whose name begins with the
// typed letters; failing that, with the new letter alone.
void TypeName(Entry& e, char ch, int n, int cTries, bool fMonth) {
    const int idLanguage = e.pData->idLanguage;
    auto nameOf = [&](const DATETIMEREC& dt) {
        return fMonth ? GetMonthName(idLanguage, dt.nMonth) : GetDayName(idLanguage, dt.nWeekday);
    };
    auto advance = [&](DATETIMEREC& dt) {
        if (fMonth) {
            dt.nMonth = static_cast<int16_t>((dt.nMonth + 1) % 12);
        } else {
            dt.nWeekday = static_cast<int16_t>((dt.nWeekday + 1) % 7);
            dt.nDay = static_cast<int16_t>(dt.nDay + 1);
        }
    };
    if (NameMatches(nameOf(e.dt), e.pData->achTyped, n))
        return;
    for (int i = 0; i < cTries; ++i) {
        advance(e.dt);
        if (NameMatches(nameOf(e.dt), e.pData->achTyped, n)) {
            NormaliseDateTime(&e.dt);
            Store(e);
            return;
        }
    }
    Restart(e, FoldCase(ch));
    for (int i = 0; i < cTries; ++i) {
        advance(e.dt);
        if (NameMatches(nameOf(e.dt), e.pData->achTyped, 1)) {
            NormaliseDateTime(&e.dt);
            Store(e);
            return;
        }
    }
    ClearTyped(e.pData);
}

void TypeAmPm(Entry& e, char ch) {
    char chFolded = FoldCase(ch);
    if (chFolded == FoldCase(GetAmPmString(FALSE)[0])) {
        if (e.dt.nHour >= 12) {
            e.dt.nHour = static_cast<int16_t>(e.dt.nHour - 12);
            Store(e);
        }
    } else if (chFolded == FoldCase(GetAmPmString(TRUE)[0])) {
        if (e.dt.nHour < 12) {
            e.dt.nHour = static_cast<int16_t>(e.dt.nHour + 12);
            Store(e);
        }
    }
    ClearTyped(e.pData);
}

} // namespace

int16_t TypeChar(HCTL hctl, char ch) {
    DATEEDITDATA* pData = DerefData(hctl);
    if (!pData->fKeyboardEntry)
        return 0;
    if (IsSeparator(ch)) {
        MoveField(hctl, 1);
        return 0;
    }
    if (pData->iCurField < 0) {
        ClearTyped(pData);
        return 0;
    }
    TypingGroup group = FieldKindOf(pData->aFields[pData->iCurField].nKind).nGroup;
    bool fAccepted = TakesLetters(group) ? IsCharAlpha(ch) != 0 : (ch >= '0' && ch <= '9');
    if (!fAccepted) {
        ClearTyped(pData);
        return 0;
    }
    int n = 0;
    while (n < TYPED_SIZE && pData->achTyped[n] != '\0')
        ++n;
    if (n >= CCH_TYPED_MAX) {
        if (TakesLetters(group))
            return 0; // a sixth letter is ignored: the buffer keeps its five
        ClearTyped(pData);
        n = 0;
    }
    pData->achTyped[n++] = FoldCase(ch);
    pData->achTyped[n] = 0;

    Entry e{pData, pData->dtValue};
    int v = TakesLetters(group) ? 0 : TypedValue(pData);
    switch (group) {
    case GROUP_DAYNUMBER: TypeDayNumber(e, ch, v); break;
    case GROUP_MONTHNUMBER: TypeMonthNumber(e, ch, v); break;
    case GROUP_YEAR: TypeYear(e, ch, v, n); break;
    case GROUP_HOUR24: TypeHour24(e, ch, v); break;
    case GROUP_HOUR12: TypeHour12(e, ch, v); break;
    case GROUP_MINUTE: TypeSixty(e, ch, v, &DATETIMEREC::nMinute); break;
    case GROUP_SECOND: TypeSixty(e, ch, v, &DATETIMEREC::nSecond); break;
    case GROUP_DAYNAME: TypeName(e, ch, n, 7, false); break;
    case GROUP_MONTHNAME: TypeName(e, ch, n, 12, true); break;
    case GROUP_AMPM: TypeAmPm(e, ch); break;
    case GROUP_NONE: ClearTyped(pData); break;
    }
    if (e.fStored)
        RenderValueChange(hctl);
    return 0;
}
