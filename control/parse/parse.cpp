// parse.cpp - reading free text into a date and time: SetTextProperty (the Text setter,
// also the clearing method), ParseDateTimeText with its steps and forms (and, for its tests,
// ParseDateTimeTextWith in parsetext.h), TrimBlanks and GetCurrentDateTime.
//
// The forms work on a lower-cased working copy that always ends in a blank, through a
// cursor that every step receives by reference; a step that fails leaves the cursor where
// it was. Steps write the fields they read into the caller's local record. Before them, two
// shortcuts read the text itself: texts of numbers alone are read once, and a text that no
// form can begin is refused from its first letters.
#include "dateedit.h"
#include "parsetext.h"

#include <bitset>
#include <cstring>

namespace {

constexpr ERR ERR_INVALIDTEXT = 26500;
constexpr int CCH_HOSTTEXT = 79;
constexpr int CCH_WORK = 78;
constexpr int CCH_WORD = 31;

struct NameValue {
    LPCSTR pszName;
    int nValue;
};

constexpr NameValue kEnglishDayWords[] = {{"sun", 0}, {"mon", 1}, {"tue", 2}, {"wed", 3},
                                          {"thu", 4}, {"fri", 5}, {"sat", 6}};
constexpr NameValue kEnglishMonthWords[] = {{"jan", 0}, {"feb", 1}, {"mar", 2},  {"apr", 3},
                                            {"may", 4}, {"jun", 5}, {"jul", 6},  {"aug", 7},
                                            {"sep", 8}, {"oct", 9}, {"nov", 10}, {"dec", 11}};
static_assert(sizeof kEnglishDayWords / sizeof kEnglishDayWords[0] == 7);
static_assert(sizeof kEnglishMonthWords / sizeof kEnglishMonthWords[0] == 12);

constexpr LPCSTR kDesignators[] = {"am ", "a ", "pm ", "p "}; // morning first
constexpr LPCSTR kOrdinals[] = {"st ", "nd ", "rd ", "th "};

bool IsWhite(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}
bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}
bool IsDateSeparator(char c) {
    return c == '/' || c == '-' || c == '.';
}

// The working copy's character for each byte: white space as a blank, capitals lowered as
// lstrcmpi folds them (code page 1252); and whether the byte is a letter of that code page.
// And for the first letters of a word, the letter's index in a-z of its working character,
// kNoLetter for a character that is no letter, kOtherLetter for any other letter.
constexpr BYTE kNoLetter = 26, kOtherLetter = 27;
struct WorkChars {
    char ach[256];
    bool afLetter[256];
    BYTE aiLetter[256];
};

WorkChars MakeWorkChars() {
    WorkChars t{};
    for (int i = 0; i < 256; ++i)
        t.ach[i] = static_cast<char>(i);
    AnsiLowerBuff(t.ach, 256);
    for (int i = 0; i < 256; ++i) {
        if (IsWhite(t.ach[i]))
            t.ach[i] = ' ';
        t.afLetter[i] = IsCharAlpha(static_cast<char>(i)) != 0;
        const char c = t.ach[i];
        t.aiLetter[i] = !IsCharAlpha(c)        ? kNoLetter
                        : c >= 'a' && c <= 'z' ? static_cast<BYTE>(c - 'a')
                                               : kOtherLetter;
    }
    return t;
}

// Made when the library loads: the stand-in's case tables are constants.
const WorkChars g_work = MakeWorkChars();

char WorkChar(char c) {
    return g_work.ach[static_cast<BYTE>(c)];
}
bool IsLetter(char c) {
    return g_work.afLetter[static_cast<BYTE>(c)];
}
bool IsAsciiLetter(char c) {
    return c >= 'a' && c <= 'z'; // of the working copy, lower case already
}

bool StartsWith(const char* p, LPCSTR pszPrefix) {
    for (; *pszPrefix != 0; ++p, ++pszPrefix) {
        if (*p != *pszPrefix)
            return false;
    }
    return true;
}

void SkipWhite(const char*& p) {
    while (IsWhite(*p))
        ++p;
}

constexpr char kDigits[] = "0123456789";

// A decimal number with an optional sign, as the low 16 bits of its 32-bit value; digits
// too many for 32 bits give all bits set. False, and the cursor unchanged, without digits.
bool ReadNumber(const char*& p, int16_t* pnValue) {
    const char* q = p;
    SkipWhite(q);
    bool fNegative = false;
    if (*q == '+' || *q == '-') {
        fNegative = *q == '-';
        ++q;
    }
    if (!IsDigit(*q))
        return false;
    // Nine digits stay below 2^32: only those after them are checked for overflow.
    uint32_t ulValue = 0;
    for (int i = 0; i < 9 && IsDigit(*q); ++i, ++q)
        ulValue = ulValue * 10 + static_cast<uint32_t>(*q - '0');
    bool fOverflow = false;
    for (; IsDigit(*q); ++q) {
        uint64_t ull = static_cast<uint64_t>(ulValue) * 10 + static_cast<uint32_t>(*q - '0');
        if (ull > 0xFFFFFFFFu) {
            fOverflow = true; // the value is settled: the rest of the digits are passed over
            q += std::strspn(q, kDigits);
            break;
        }
        ulValue = static_cast<uint32_t>(ull);
    }
    if (fOverflow)
        ulValue = 0xFFFFFFFFu;
    else if (fNegative)
        ulValue = 0u - ulValue;
    *pnValue = static_cast<int16_t>(ulValue & 0xFFFF);
    p = q;
    return true;
}

// The length of a name when a word of the working copy begins with the whole of it (the
// name's letters folded as the working copy's), else 0.
int MatchedLength(const char* pszWord, LPCSTR pszName) {
    if (pszName == nullptr)
        return 0;
    int i = 0;
    for (; pszName[i] != 0; ++i) {
        if (pszWord[i] != WorkChar(pszName[i]))
            return 0; // the word's zero differs from every name letter
    }
    return i;
}

// The names tried by a name step, in order: a fixed English list, then two lists of the
// language (short names first).
struct NameLists {
    const NameValue* pEnglish;
    int cEnglish;
    DWORD dwEnglishInitials;
    LPCSTR (*pfnShort)(int idBase, int i);
    LPCSTR (*pfnLong)(int idBase, int i);
    DWORD (*pfnShortInitials)(int idBase);
    DWORD (*pfnLongInitials)(int idBase);
};

// One bit a letter a-z (either case), bit 0 for 'a'; 0 for any other character.
constexpr DWORD InitialBit(char c) {
    return c >= 'a' && c <= 'z' ? 1u << (c - 'a') : c >= 'A' && c <= 'Z' ? 1u << (c - 'A') : 0;
}

template <size_t N> constexpr DWORD InitialsOf(const NameValue (&words)[N]) {
    DWORD dw = 0;
    for (const NameValue& w : words)
        dw |= InitialBit(w.pszName[0]);
    return dw;
}

// The last name step of a parse at one cursor: the forms try the same word again and again,
// and its answer only depends on the cursor and the lists. It lives for one parse.
struct NameMemo {
    const char* p = nullptr;
    const NameLists* pLists = nullptr;
    bool fMatched = false;
    int nValue = 0;
    const char* pEnd = nullptr;
};

bool EnglishOvertaken(const NameLists& lists, int idLanguage);

// Matches the run of letters at the cursor against the names; on a match returns its
// value and moves past the word.
bool MatchNameUncached(const char*& p, const NameLists& lists, int idLanguage, int* pnValue) {
    const char* q = p;
    SkipWhite(q);
    char szWord[CCH_WORD + 1];
    int cch = 0;
    while (cch < CCH_WORD && IsLetter(q[cch])) {
        szWord[cch] = q[cch];
        ++cch;
    }
    szWord[cch] = 0;
    if (cch == 0)
        return false;
    // A list whose names all begin with other letters is passed over, and so is a name
    // whose first letter differs (the word is lower case already). The initials are those
    // of A-Z: a word beginning with another letter tries every list of the language.
    const DWORD dwBit = InitialBit(szWord[0]);
    const auto mayBegin = [dwBit](DWORD dwInitials) { return dwBit == 0 || (dwInitials & dwBit); };
    // The longest name that the word begins with wins, the first of equally long ones: in
    // "marraskuuta" the Finnish "Marraskuu" (November), not the English "mar". A name as
    // long as the word ends the search.
    int nValue = -1;
    int cchBest = 0;
    const auto consider = [&](LPCSTR pszName, int nName) {
        if (pszName == nullptr || WorkChar(pszName[0]) != szWord[0])
            return;
        const int cchName = MatchedLength(szWord, pszName);
        if (cchName > cchBest) {
            cchBest = cchName;
            nValue = nName;
        }
    };
    if (lists.dwEnglishInitials & dwBit) {
        for (int i = 0; i < lists.cEnglish && cchBest < cch; ++i)
            consider(lists.pEnglish[i].pszName, lists.pEnglish[i].nValue);
    }
    // After an English word only a longer name of the language with another value can win:
    // without one the search ends here.
    if (nValue >= 0 && !EnglishOvertaken(lists, idLanguage))
        cchBest = cch;
    if (cchBest < cch && mayBegin(lists.pfnShortInitials(idLanguage))) {
        for (int i = 0; i < lists.cEnglish && cchBest < cch; ++i)
            consider(lists.pfnShort(idLanguage, i), i);
    }
    if (cchBest < cch && mayBegin(lists.pfnLongInitials(idLanguage))) {
        for (int i = 0; i < lists.cEnglish && cchBest < cch; ++i)
            consider(lists.pfnLong(idLanguage, i), i);
    }
    if (nValue < 0)
        return false;
    *pnValue = nValue;
    p = q + cch;
    return true;
}

constexpr NameLists kDayLists = {kEnglishDayWords,  7,          InitialsOf(kEnglishDayWords),
                                 GetDayAbbr,        GetDayName, GetDayAbbrInitials,
                                 GetDayNameInitials};
constexpr NameLists kMonthLists = {
    kEnglishMonthWords,  12,           InitialsOf(kEnglishMonthWords),
    GetMonthAbbr,        GetMonthName, GetMonthAbbrInitials,
    GetMonthNameInitials};

struct Parser {
    int idLanguage;
    DATETIMEREC* pdt;
    NameMemo* pMemo; // one per list, shared by the scratch parsers of a parse
};

bool MatchName(const Parser& ps, const char*& p, const NameLists& lists, int* pnValue) {
    NameMemo& memo = ps.pMemo[&lists == &kDayLists ? 0 : 1];
    if (memo.p != p || memo.pLists != &lists) {
        memo.p = p;
        memo.pLists = &lists;
        const char* q = p;
        memo.fMatched = MatchNameUncached(q, lists, ps.idLanguage, &memo.nValue);
        memo.pEnd = q;
    }
    if (!memo.fMatched)
        return false;
    *pnValue = memo.nValue;
    p = memo.pEnd;
    return true;
}

bool ParseDayName(const Parser& ps, const char*& p) {
    int nDay;
    if (!MatchName(ps, p, kDayLists, &nDay))
        return false;
    ps.pdt->nWeekday = static_cast<int16_t>(nDay);
    SkipWhite(p);
    if (*p == ',')
        ++p;
    return true;
}

bool ParseDay(const Parser& ps, const char*& p) {
    const char* q = p;
    int16_t n;
    if (!ReadNumber(q, &n) || n < 1 || n > 31)
        return false;
    for (LPCSTR pszSuffix : kOrdinals) {
        if (StartsWith(q, pszSuffix)) {
            q += 3;
            break;
        }
    }
    ps.pdt->nDay = n;
    p = q;
    return true;
}

bool ParseMonth(const Parser& ps, const char*& p) {
    int16_t n;
    const char* q = p;
    if (ReadNumber(q, &n)) {
        if (n < 1 || n > 12)
            return false;
        ps.pdt->nMonth = static_cast<int16_t>(n - 1);
        p = q;
        return true;
    }
    int nMonth;
    if (!MatchName(ps, p, kMonthLists, &nMonth))
        return false;
    ps.pdt->nMonth = static_cast<int16_t>(nMonth);
    return true;
}

// The record's year for a year number as written: two digits mean 1950 to 2049.
int16_t YearOf(int16_t n) {
    int nYear = n;
    if (nYear < 50)
        nYear += 2000;
    if (nYear < 100)
        nYear += 1900;
    return static_cast<int16_t>(nYear - 1900);
}

bool ParseYear(const Parser& ps, const char*& p) {
    int16_t n;
    if (!ReadNumber(p, &n))
        return false;
    ps.pdt->nYear = YearOf(n);
    return true;
}

// A designator at the cursor turns the hour into 24-hour time: 0 for morning, 1 for
// afternoon, -1 when there is none (the cursor then stays).
int ReadDesignator(const char*& p) {
    for (int i = 0; i < 4; ++i) {
        if (StartsWith(p, kDesignators[i])) {
            p += std::strlen(kDesignators[i]);
            return i < 2 ? 0 : 1;
        }
    }
    return -1;
}

int16_t ApplyDesignator(int nHour, int fAfternoon) {
    if (fAfternoon == 0 && nHour == 12)
        nHour = 0;
    else if (fAfternoon == 1 && nHour < 12)
        nHour += 12;
    return static_cast<int16_t>(nHour);
}

bool ParseTime(const Parser& ps, const char*& p) {
    const char* q = p;
    int16_t nHour, nMinute, nSecond = 0;
    if (!ReadNumber(q, &nHour) || nHour > 23)
        return false;
    if (*q == ':') {
        ++q;
        if (!ReadNumber(q, &nMinute) || nMinute > 59)
            return false;
        if (*q == ':') {
            ++q;
            if (!ReadNumber(q, &nSecond) || nSecond > 61)
                return false;
        }
        SkipWhite(q);
        ps.pdt->nHour = ApplyDesignator(nHour, ReadDesignator(q));
        ps.pdt->nMinute = nMinute;
        ps.pdt->nSecond = nSecond;
        p = q;
        return true;
    }
    SkipWhite(q);
    int fAfternoon = ReadDesignator(q);
    if (fAfternoon < 0)
        return false; // a bare number is not a time
    ps.pdt->nHour = ApplyDesignator(nHour, fAfternoon);
    ps.pdt->nMinute = 0;
    ps.pdt->nSecond = 0;
    p = q;
    return true;
}

// Today's date alone (the clock is read once, for the date).
void GetCurrentDate(DATETIMEREC* pdt) {
    DOSDATE date;
    DosGetDate(&date);
    pdt->nDay = date.day;
    pdt->nMonth = static_cast<int16_t>(date.month - 1);
    pdt->nYear = static_cast<int16_t>(date.year - 1900);
}

void SetCurrentYear(const Parser& ps) {
    DATETIMEREC dtNow = {};
    GetCurrentDate(&dtNow);
    ps.pdt->nYear = dtNow.nYear;
}

// 'Wed Jan 02 02:03:55 1980': all parts required, applied only when all are read.
bool ParseTimestampForm(const Parser& ps, const char*& p) {
    DATETIMEREC dtScratch = *ps.pdt;
    Parser scratch = {ps.idLanguage, &dtScratch, ps.pMemo};
    const char* q = p;
    ParseDayName(scratch, q);
    if (!ParseMonth(scratch, q) || !ParseDay(scratch, q) || !ParseTime(scratch, q) ||
        !ParseYear(scratch, q))
        return false;
    ps.pdt->nSecond = dtScratch.nSecond;
    ps.pdt->nMinute = dtScratch.nMinute;
    ps.pdt->nHour = dtScratch.nHour;
    ps.pdt->nDay = dtScratch.nDay;
    ps.pdt->nMonth = dtScratch.nMonth;
    ps.pdt->nYear = dtScratch.nYear;
    p = q;
    return true;
}

// The year after a month name that follows "24. ": a number that begins no time.
bool ParseYearAfterOrdinalDay(const Parser& ps, const char*& p) {
    DATETIMEREC dtScratch = *ps.pdt;
    const Parser scratch = {ps.idLanguage, &dtScratch, ps.pMemo};
    const char* q = p;
    if (ParseTime(scratch, q))
        return false;
    return ParseYear(ps, p);
}

// Day first and month first: the two components, a separator, then the year (defaulted
// to this year after a date separator, required after a blank). Two layouts of long dates
// are read whole: a day number written "24. " before a month name takes a following
// number as its year ("Sonntag, 24. Dezember 1995"), and after a leading day name a ','
// may follow the day number of the month-first form ("Wednesday, February 01, 1995").
bool ParseTwoPartForm(const Parser& ps, const char*& p, bool fDayFirst) {
    const char* q = p;
    const bool fDayName = ParseDayName(ps, q);
    if (!(fDayFirst ? ParseDay(ps, q) : ParseMonth(ps, q)))
        return false;
    const char* pAfterDot = q + 1;
    SkipWhite(pAfterDot);
    const bool fOrdinalDay = fDayFirst && q[0] == '.' && q[1] == ' ' && IsLetter(*pAfterDot);
    SkipWhite(q);
    char chSeparator = ' ';
    if (IsDateSeparator(*q))
        chSeparator = *q++;
    if (!(fDayFirst ? ParseMonth(ps, q) : ParseDay(ps, q)))
        return false;
    if (chSeparator != ' ') {
        if (*q == chSeparator) {
            ++q;
            if (!ParseYear(ps, q))
                return false;
        } else if (!fOrdinalDay || !ParseYearAfterOrdinalDay(ps, q)) {
            SetCurrentYear(ps);
        }
    } else {
        if (fDayName && !fDayFirst && *q == ',')
            ++q;
        if (*q == ' ')
            ++q;
        if (!ParseYear(ps, q))
            return false;
    }
    p = q;
    return true;
}

bool ParseDayFirstForm(const Parser& ps, const char*& p) {
    return ParseTwoPartForm(ps, p, true);
}
bool ParseMonthFirstForm(const Parser& ps, const char*& p) {
    return ParseTwoPartForm(ps, p, false);
}

// Year, month, then the day; a text that ends after the month means its first day.
bool ParseYearFirstForm(const Parser& ps, const char*& p) {
    const char* q = p;
    ParseDayName(ps, q);
    if (!ParseYear(ps, q))
        return false;
    SkipWhite(q);
    char chSeparator = ' ';
    if (IsDateSeparator(*q))
        chSeparator = *q++;
    if (!ParseMonth(ps, q))
        return false;
    if (*q == chSeparator) {
        ++q;
        if (!ParseDay(ps, q))
            return false;
    } else {
        ps.pdt->nDay = 1;
    }
    p = q;
    return true;
}

using FormProc = bool (*)(const Parser&, const char*&);

// The shortcut below reads the text itself, not its working copy: white space, digits,
// separators and ':' are their own working characters, letters are compared folded.

// "am", "a", "pm" or "p" in either case before white space or the text's end, where
// ReadDesignator finds "am ", "a ", "pm " or "p " in the working copy.
int ReadTextDesignator(const char*& p) {
    const char c = WorkChar(p[0]);
    if (c != 'a' && c != 'p')
        return -1;
    const int cch = WorkChar(p[1]) == 'm' ? 2 : 1;
    if (p[cch] != 0 && !IsWhite(p[cch]))
        return -1;
    p += cch;
    return c == 'a' ? 0 : 1;
}

// The digits at p, one at least, as ReadNumber reads them: nine never reach 2^32, so only a
// longer run goes to ReadNumber's overflow checks.
int16_t ReadDigits(const char*& p) {
    const char* q = p;
    uint32_t ulValue = 0;
    for (int i = 0; i < 9 && IsDigit(*q); ++i, ++q)
        ulValue = ulValue * 10 + static_cast<uint32_t>(*q - '0');
    if (IsDigit(*q)) {
        int16_t n;
        ReadNumber(p, &n);
        return n;
    }
    p = q;
    return static_cast<int16_t>(ulValue & 0xFFFF);
}

// A time of digits alone as ParseTime reads it, after its hour (nHour, its digits before p):
// ":mm" or ":mm:ss" with or without a designator, or a designator alone. False, the cursor
// unchanged, for a time that ParseTime refuses or that is written otherwise (a sign, white
// space inside).
bool ReadTextTime(const char*& p, int16_t nHour, DATETIMEREC* pdt) {
    const char* q = p;
    int16_t nMinute = 0, nSecond = 0;
    if (nHour > 23)
        return false;
    const bool fMinutes = *q == ':';
    if (fMinutes) {
        ++q;
        if (!IsDigit(*q) || (nMinute = ReadDigits(q)) > 59)
            return false;
        if (*q == ':') {
            ++q;
            if (!IsDigit(*q) || (nSecond = ReadDigits(q)) > 61)
                return false;
        }
    }
    SkipWhite(q);
    const int fAfternoon = ReadTextDesignator(q);
    if (fAfternoon < 0 && !fMinutes)
        return false; // a bare number is not a time
    pdt->nHour = ApplyDesignator(nHour, fAfternoon);
    pdt->nMinute = nMinute;
    pdt->nSecond = nSecond;
    p = q;
    return true;
}

bool AtEnd(const char* p) {
    SkipWhite(p);
    return *p == 0;
}

// Whether only white space follows p, and the text ends within the working copy's length.
bool EndsWithinWork(const char* p, const char* pszText) {
    SkipWhite(p);
    return *p == 0 && p - pszText <= CCH_WORK;
}

enum class NumericText { kOther, kRefused, kRead };

// Texts of numbers alone, read once from the text as the forms read them:
// - a lone number, which no form reads (a time needs a ':' or a designator, a date more);
// - a numeric date, three numbers with one date separator between them ("12/25/1995"):
//   no timestamp or time can begin so, and each form of the date order accepts it by the
//   ranges of its day and month alone, so the forms' checks are applied in the order's turn;
// - a time ("9:05:07 pm"), which takes today's date as the forms leave it;
// - a numeric date, white space and a time.
// Only white space may follow. kOther for any other text, which the forms then read; else
// whether a form reads it, and for a text read its record, normalised, in *pResult.
NumericText ReadNumericText(const char* pszText, int iDate, DATETIMEREC* pResult) {
    const char* p = pszText;
    DATETIMEREC dt = {};
    // The text begins with a digit. Its first run is found at once, however long: one of 78
    // digits or more fills the working copy, and a lone number is read by no form.
    const size_t cchFirst = std::strspn(p, kDigits);
    if (cchFirst >= CCH_WORK || AtEnd(p + cchFirst))
        return NumericText::kRefused;
    int16_t an[3];
    an[0] = ReadDigits(p);
    if (!IsDateSeparator(*p)) {
        if (!ReadTextTime(p, an[0], &dt) || !EndsWithinWork(p, pszText))
            return NumericText::kOther;
        GetCurrentDate(&dt);
        NormaliseDateTime(&dt);
        *pResult = dt;
        return NumericText::kRead;
    }
    const char chSeparator = *p;
    for (int i = 1; i < 3; ++i) {
        ++p;
        if (!IsDigit(*p))
            return NumericText::kOther;
        an[i] = ReadDigits(p);
        if (i == 1 && *p != chSeparator)
            return NumericText::kOther;
    }
    // The numbers must lie within the working copy's length, as the forms would see them.
    if (p - pszText > CCH_WORK || iDate < 0 || iDate > 2)
        return NumericText::kOther;
    if (!AtEnd(p)) {
        if (!IsWhite(*p))
            return NumericText::kOther;
        SkipWhite(p);
        if (!IsDigit(*p))
            return NumericText::kOther;
        const int16_t nHour = ReadDigits(p);
        if (!ReadTextTime(p, nHour, &dt) || !EndsWithinWork(p, pszText))
            return NumericText::kOther;
    }
    const auto isDay = [](int16_t n) { return n >= 1 && n <= 31; };
    const auto isMonth = [](int16_t n) { return n >= 1 && n <= 12; };
    enum { kMonthFirst, kDayFirst, kYearFirst };
    static constexpr int kOrders[3][3] = {{kMonthFirst, kDayFirst, kYearFirst},
                                          {kDayFirst, kMonthFirst, kYearFirst},
                                          {kYearFirst, kDayFirst, kMonthFirst}};
    for (int form : kOrders[iDate]) {
        int16_t nDay, nMonth, nYear;
        if (form == kMonthFirst && isMonth(an[0]) && isDay(an[1])) {
            nMonth = an[0], nDay = an[1], nYear = an[2];
        } else if (form == kDayFirst && isDay(an[0]) && isMonth(an[1])) {
            nDay = an[0], nMonth = an[1], nYear = an[2];
        } else if (form == kYearFirst && isMonth(an[1]) && isDay(an[2])) {
            nYear = an[0], nMonth = an[1], nDay = an[2];
        } else {
            continue;
        }
        dt.nDay = nDay;
        dt.nMonth = static_cast<int16_t>(nMonth - 1);
        dt.nYear = YearOf(nYear);
        NormaliseDateTime(&dt);
        *pResult = dt;
        return NumericText::kRead;
    }
    return NumericText::kRefused; // nor does a time follow a date that no form reads
}

// Which words begin with a day or month name of a language, by their first three letters:
// each name of the lists (folded) whose first three letters are A-Z sets the bit of those
// three, and a shorter one the bits of every word it begins (a word's letters counted up to
// its first other character, which stands as 26). A word whose first one, two and three
// letters are A-Z and find no bit begins with no name; a word with another letter among its
// first three is always tried.
struct NamePrefixes {
    static constexpr size_t kAfter = kNoLetter; // the word has ended
    static constexpr size_t Index(size_t i0, size_t i1, size_t i2) {
        return (i0 * 27 + i1) * 27 + i2;
    }
    std::bitset<26 * 27 * 27> mayBegin;
    // Days, months: whether a name of the language begins with an English word of another
    // value ("marraskuu", November, with "mar").
    bool afEnglishOvertaken[2];
};

void AddNamePrefix(NamePrefixes& prefixes, LPCSTR pszName) {
    if (pszName == nullptr)
        return;
    size_t ai[3];
    int n = 0;
    for (; n < 3 && pszName[n] != 0; ++n) {
        const char c = WorkChar(pszName[n]);
        if (!IsAsciiLetter(c))
            return;
        ai[n] = static_cast<size_t>(c - 'a');
    }
    if (n == 0)
        return; // an empty name matches nothing
    // Past a name's end any character may follow, a letter or none.
    const size_t i1First = n >= 2 ? ai[1] : 0, i1Last = n >= 2 ? ai[1] : NamePrefixes::kAfter;
    const size_t i2First = n >= 3 ? ai[2] : 0, i2Last = n >= 3 ? ai[2] : NamePrefixes::kAfter;
    for (size_t i1 = i1First; i1 <= i1Last; ++i1) {
        for (size_t i2 = i2First; i2 <= i2Last; ++i2)
            prefixes.mayBegin.set(NamePrefixes::Index(ai[0], i1, i2));
    }
}

void AddListPrefixes(NamePrefixes& prefixes, const NameLists& lists, int idLanguage) {
    for (int i = 0; i < lists.cEnglish; ++i) {
        AddNamePrefix(prefixes, lists.pEnglish[i].pszName);
        AddNamePrefix(prefixes, lists.pfnShort(idLanguage, i));
        AddNamePrefix(prefixes, lists.pfnLong(idLanguage, i));
    }
}

bool FindEnglishOvertaken(const NameLists& lists, int idLanguage) {
    for (int i = 0; i < lists.cEnglish; ++i) {
        for (LPCSTR pszName : {lists.pfnShort(idLanguage, i), lists.pfnLong(idLanguage, i)}) {
            char szFolded[CCH_WORD + 1];
            int cch = 0;
            for (; pszName != nullptr && pszName[cch] != 0 && cch < CCH_WORD; ++cch)
                szFolded[cch] = WorkChar(pszName[cch]);
            szFolded[cch] = 0;
            for (int j = 0; j < lists.cEnglish; ++j) {
                if (lists.pEnglish[j].nValue != i &&
                    MatchedLength(szFolded, lists.pEnglish[j].pszName) > 0)
                    return true;
            }
        }
    }
    return false;
}

// The name prefixes of a language, made on its first parse and kept in a few slots by
// language (and module: the names are its strings). Never cleared: a slot is made again
// when it is asked for another language or module.
struct LanguagePrefixes {
    bool fMade;
    int idLanguage;
    HINSTANCE hInstance;
    NamePrefixes prefixes;
};
LanguagePrefixes g_aLanguagePrefixes[4];

// Out of line, as it runs once a language.
[[gnu::noinline]] void MakePrefixes(LanguagePrefixes& slot, int idLanguage) {
    slot = LanguagePrefixes{true, idLanguage, g_hInstance, {}};
    AddListPrefixes(slot.prefixes, kDayLists, idLanguage);
    AddListPrefixes(slot.prefixes, kMonthLists, idLanguage);
    slot.prefixes.afEnglishOvertaken[0] = FindEnglishOvertaken(kDayLists, idLanguage);
    slot.prefixes.afEnglishOvertaken[1] = FindEnglishOvertaken(kMonthLists, idLanguage);
}

// The slot asked for last, looked at first: a parse asks for its language again and again.
LanguagePrefixes* g_pLastPrefixes = &g_aLanguagePrefixes[0];

// Inline where it is asked, as in the refusal of junk, which it would otherwise dominate.
[[gnu::always_inline]] inline const NamePrefixes& PrefixesOf(int idLanguage) {
    LanguagePrefixes* pSlot = g_pLastPrefixes;
    if (pSlot->fMade && pSlot->idLanguage == idLanguage && pSlot->hInstance == g_hInstance)
        return pSlot->prefixes;
    pSlot = &g_aLanguagePrefixes[static_cast<unsigned>(idLanguage) / 40 % 4];
    if (!pSlot->fMade || pSlot->idLanguage != idLanguage || pSlot->hInstance != g_hInstance)
        MakePrefixes(*pSlot, idLanguage);
    g_pLastPrefixes = pSlot;
    return pSlot->prefixes;
}

bool EnglishOvertaken(const NameLists& lists, int idLanguage) {
    return PrefixesOf(idLanguage).afEnglishOvertaken[&lists == &kMonthLists ? 1 : 0];
}

// Whether the text can begin any form: each begins with a number (digits after an optional
// sign) or with a word that begins with a day or month name. Its first three characters
// are folded as the working copy folds them.
bool MayBeginDateTime(const char* pszText, int idLanguage) {
    if (IsDigit(*pszText) || *pszText == '+' || *pszText == '-')
        return true;
    const BYTE i0 = g_work.aiLetter[static_cast<BYTE>(pszText[0])];
    if (i0 == kNoLetter)
        return false;
    const BYTE i1 = g_work.aiLetter[static_cast<BYTE>(pszText[1])]; // the text goes on
    const BYTE i2 = i1 == kNoLetter ? kNoLetter : g_work.aiLetter[static_cast<BYTE>(pszText[2])];
    if (i0 == kOtherLetter || i1 == kOtherLetter || i2 == kOtherLetter)
        return true;
    return PrefixesOf(idLanguage).mayBegin[NamePrefixes::Index(i0, i1, i2)];
}

// The text, white space skipped, read by the forms from its working copy. Kept out of line:
// the shortcuts before it need none of its frame.
[[gnu::noinline]] BOOL ParseByForms(LPCSTR pszText, int iDate, int idLanguage,
                                    DATETIMEREC* pResult) {
    char szWork[CCH_WORK + 2 + 1];
    int cch = 0;
    for (; cch < CCH_WORK && pszText[cch]; ++cch)
        szWork[cch] = WorkChar(pszText[cch]);
    szWork[cch++] = ' ';
    szWork[cch] = 0;

    DATETIMEREC dt = {};
    NameMemo aMemo[2];
    Parser ps = {idLanguage, &dt, aMemo};
    const char* p = szWork;
    if (!ParseTimestampForm(ps, p)) {
        bool fTime = ParseTime(ps, p);
        static constexpr FormProc kOrders[3][3] = {
            /* 0 month-day-year */ {ParseMonthFirstForm, ParseDayFirstForm, ParseYearFirstForm},
            /* 1 day-month-year */ {ParseDayFirstForm, ParseMonthFirstForm, ParseYearFirstForm},
            /* 2 year-month-day */ {ParseYearFirstForm, ParseDayFirstForm, ParseMonthFirstForm},
        };
        bool fDate = false;
        if (iDate >= 0 && iDate <= 2) {
            for (FormProc pfnForm : kOrders[iDate]) {
                if ((fDate = pfnForm(ps, p)))
                    break;
            }
        }
        if (fDate && !fTime)
            ParseTime(ps, p);
        if (!fDate) {
            if (!fTime)
                return FALSE;
            DATETIMEREC dtNow = {};
            GetCurrentDate(&dtNow);
            dt.nDay = dtNow.nDay;
            dt.nMonth = dtNow.nMonth;
            dt.nYear = dtNow.nYear;
        }
    }
    NormaliseDateTime(&dt);
    *pResult = dt;
    return TRUE;
}

} // namespace

void TrimBlanks(LPSTR psz) {
    int cch = lstrlen(psz);
    while (cch > 0 && psz[cch - 1] == ' ')
        psz[--cch] = 0;
    int iFirst = 0;
    while (psz[iFirst] == ' ')
        ++iFirst;
    if (iFirst > 0)
        std::memmove(psz, psz + iFirst, static_cast<size_t>(cch - iFirst + 1));
}

void GetCurrentDateTime(DATETIMEREC* pdt) {
    DOSDATE date;
    DOSTIME time;
    DosGetDate(&date);
    DosGetTime(&time);
    pdt->nSecond = time.second;
    pdt->nMinute = time.minute;
    pdt->nHour = time.hour;
    pdt->nDay = date.day;
    pdt->nMonth = static_cast<int16_t>(date.month - 1);
    pdt->nYear = static_cast<int16_t>(date.year - 1900);
    pdt->nWeekday = date.dayofweek;
    pdt->nDst = -1;
}

BOOL ParseDateTimeText(LPCSTR pszText, int iDate, int idLanguage, DATETIMEREC* pResult) {
    return ParseDateTimeTextWith(pszText, iDate, idLanguage, pResult, TRUE);
}

BOOL ParseDateTimeTextWith(LPCSTR pszText, int iDate, int idLanguage, DATETIMEREC* pResult,
                           BOOL fShortcut) {
    while (IsWhite(*pszText))
        ++pszText;
    if (fShortcut && IsDigit(*pszText)) {
        const NumericText read = ReadNumericText(pszText, iDate, pResult);
        if (read != NumericText::kOther)
            return read == NumericText::kRead;
    } else if (fShortcut && !MayBeginDateTime(pszText, idLanguage)) {
        return FALSE;
    }
    return ParseByForms(pszText, iDate, idLanguage, pResult);
}

ERR SetTextProperty(HCTL hctl, HSTR hstrText) {
    char szText[CCH_HOSTTEXT + 1] = "";
    if (hstrText != 0) {
        HostCopyString(hstrText, szText, CCH_HOSTTEXT);
        TrimBlanks(szText);
    }
    DATEEDITDATA* pData = DerefData(hctl);
    DATETIMEREC dt = {};
    int16_t fHasValue = 0;
    ERR err = 0;
    if (szText[0] == 0) {
        if (!pData->fHasValue)
            return 0;
    } else if (lstrcmpi(szText, "now") == 0) {
        GetCurrentDateTime(&dt);
        fHasValue = 1;
    } else if (ParseDateTimeText(szText, pData->iDate, pData->idLanguage, &dt)) {
        fHasValue = 1;
    } else {
        char szMessage[128];
        wsprintf(szMessage, "Invalid date/time text: %s", static_cast<LPCSTR>(szText));
        HostSetErrorMessage(ERR_INVALIDTEXT, szMessage);
        dt = DATETIMEREC{};
        err = ERR_INVALIDTEXT;
    }
    pData = DerefData(hctl);
    pData->dtValue = dt;
    pData->fHasValue = fHasValue;
    RECT rcText = pData->rcText;
    HostInvalidate(hctl, &rcText, TRUE);
    RenderFields(hctl);
    return err;
}
