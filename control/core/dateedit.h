// dateedit.h - the records of one DateEdit control: DATETIMEREC (the value), FIELDREC (one
// display field) and DATEEDITDATA (the instance record the host allocates), byte-packed with
// the widths and positions the host relies on; the field kinds; and the entry points each
// subsystem offers the others.
#pragma once

#include "hostapi.h"
#include "win16.h"

#include <cstddef>
#include <cstdint>

// ---- Field kinds ----------------------------------------------------------------------

enum FieldKind : int16_t {
    FLD_END = 0,
    FLD_DAY = 1,
    FLD_DAY2 = 2,
    FLD_WDAY_ABBR = 3,
    FLD_WDAY_NAME = 4,
    FLD_SHORTDATE = 5,
    FLD_LONGDATE = 6,
    FLD_MONTH = 7,
    FLD_MONTH2 = 8,
    FLD_MONTH_ABBR = 9,
    FLD_MONTH_NAME = 10,
    FLD_YEAR_UNUSED = 11, // never produced by the compiler; stepped and typed as a year
    FLD_YEAR2 = 12,
    FLD_YEAR4 = 13,
    FLD_HOUR = 14,
    FLD_HOUR2 = 15,
    FLD_HOUR12 = 16,
    FLD_HOUR12_2 = 17,
    FLD_MINUTE = 18,
    FLD_MINUTE2 = 19,
    FLD_SECOND = 20,
    FLD_SECOND2 = 21,
    FLD_AMPM = 22,
    FLD_TIME = 23,
    FLD_LITERAL = 24,
};

// The units of a value that a field shows and steps. A unit of the record is numbered by
// its member's place in DATETIMEREC (checked below the record).
enum Unit : int8_t {
    UNIT_NONE = -1,
    UNIT_SECOND,
    UNIT_MINUTE,
    UNIT_HOUR,
    UNIT_DAY,
    UNIT_MONTH,
    UNIT_YEAR,
    UNIT_WEEKDAY,
    UNIT_HALFDAY, // twelve hours: what the designator steps
    CUNITS
};

// How typing reads a field's characters: digits, or from GROUP_DAYNAME on, letters.
enum TypingGroup : int8_t {
    GROUP_NONE, // typing clears the buffer and changes nothing
    GROUP_DAYNUMBER,
    GROUP_MONTHNUMBER,
    GROUP_YEAR,
    GROUP_HOUR24,
    GROUP_HOUR12,
    GROUP_MINUTE,
    GROUP_SECOND,
    GROUP_DAYNAME,
    GROUP_MONTHNAME,
    GROUP_AMPM
};

// Property indices of the control model (the host's messages carry them).
constexpr WORD IPROP_TEXT = 14;
constexpr WORD IPROP_ABOUT = 15;
constexpr WORD IPROP_TIMESTEP = 16;
constexpr WORD IPROP_ALIGNMENT = 19;
constexpr WORD IPROP_FORMATOPTION = 28;
constexpr WORD IPROP_TIMERESOLUTION = 29;
constexpr WORD IPROP_FORMAT = 30;
constexpr WORD IPROP_SHOWBUTTONS = 31;
constexpr WORD IPROP_KEYBOARDENTRY = 32;
constexpr WORD IPROP_WRAPAROUND = 33;
constexpr WORD IPROP_LANGUAGE = 37;
constexpr WORD IPROP_DATESERIAL = 38;
constexpr WORD IPROP_TIMESERIAL = 39;
constexpr WORD IPROP_DAYOFWEEK = 40;
constexpr WORD IPROP_DAYOFMONTH = 41;
constexpr WORD IPROP_MONTH = 42;
constexpr WORD IPROP_YEAR = 43;
constexpr WORD IPROP_HOUR = 44;
constexpr WORD IPROP_MINUTE = 45;
constexpr WORD IPROP_SECOND = 46;
constexpr int CPROPERTIES = 49;

// Event indices
constexpr WORD IEVENT_CHANGE = 7;
constexpr int CEVENTS = 13;

constexpr int MAX_FIELDS = 32;
constexpr int FIELD_TEXT_SIZE = 33; // 32 characters and a zero
constexpr int TYPED_SIZE = 6;       // 5 characters and a zero

// ---- Records --------------------------------------------------------------------------

#pragma pack(push, 1)

struct DATETIMEREC {
    int16_t nSecond;
    int16_t nMinute;
    int16_t nHour;    // 0-23
    int16_t nDay;     // 1-31
    int16_t nMonth;   // 0-11
    int16_t nYear;    // years since 1900, 0-199
    int16_t nWeekday; // 0 = Sunday
    int16_t nYearDay; // 0 = 1 January
    int16_t nDst;     // -1 from the clock, else 0
};

struct FIELDREC {
    RECT rc;
    int16_t nKind;
    char szText[FIELD_TEXT_SIZE];
};

struct DATEEDITDATA {
    int32_t lReserved;
    HSTRFIELD hstrFormat;
    HSTRFIELD hstrLanguage;
    int16_t nAlignment;
    int16_t nReserved;
    int16_t nTimeResolution;
    int16_t fNoSeconds;
    int16_t nFormatOption;
    int16_t nTimeStep;
    HFONT hFont;
    RECT rcSpinUp;
    RECT rcSpinDown;
    RECT rcText;
    int16_t fHasValue;
    int16_t fUpPressed;
    int16_t fDownPressed;
    int16_t fHasFocus;
    int16_t fShowButtons;
    int16_t fLayoutStale;
    int16_t fKeyboardEntry;
    int16_t fWrapAround;
    int16_t fInChange;
    int16_t idLanguage;
    DATETIMEREC dtValue;
    int16_t iCurField;
    int16_t cFields;
    char achTyped[TYPED_SIZE];
    int16_t iDate;
    int16_t nReserved2;
    FIELDREC aFields[MAX_FIELDS];
};

#pragma pack(pop)

static_assert(sizeof(DATETIMEREC) == 18 && alignof(DATETIMEREC) == 1);
static_assert(offsetof(DATETIMEREC, nSecond) == 2 * UNIT_SECOND &&
              offsetof(DATETIMEREC, nMinute) == 2 * UNIT_MINUTE &&
              offsetof(DATETIMEREC, nHour) == 2 * UNIT_HOUR &&
              offsetof(DATETIMEREC, nDay) == 2 * UNIT_DAY &&
              offsetof(DATETIMEREC, nMonth) == 2 * UNIT_MONTH &&
              offsetof(DATETIMEREC, nYear) == 2 * UNIT_YEAR &&
              offsetof(DATETIMEREC, nWeekday) == 2 * UNIT_WEEKDAY);
static_assert(sizeof(FIELDREC) == 43 && alignof(FIELDREC) == 1);
static_assert(sizeof(DATEEDITDATA) == 1478 && alignof(DATEEDITDATA) == 1);
// Positions the host reads and writes directly (the property list names them).
static_assert(offsetof(DATEEDITDATA, hstrFormat) == 4);
static_assert(offsetof(DATEEDITDATA, hstrLanguage) == 8);
static_assert(offsetof(DATEEDITDATA, nAlignment) == 12);
static_assert(offsetof(DATEEDITDATA, nTimeResolution) == 16);
static_assert(offsetof(DATEEDITDATA, nFormatOption) == 20);
static_assert(offsetof(DATEEDITDATA, nTimeStep) == 22);
static_assert(offsetof(DATEEDITDATA, fShowButtons) == 58);
static_assert(offsetof(DATEEDITDATA, fKeyboardEntry) == 62);
static_assert(offsetof(DATEEDITDATA, fWrapAround) == 64);
static_assert(offsetof(DATEEDITDATA, aFields) == 102);

inline DATEEDITDATA* DerefData(HCTL hctl) {
    return static_cast<DATEEDITDATA*>(HostDerefControl(hctl));
}

// ---- Case folding ---------------------------------------------------------------------

// A character as the control compares texts without case (names, typed letters, format
// tokens): the capitals A-Z as small letters, every other byte as it is.
constexpr char FoldCase(char ch) {
    return ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch - 'A' + 'a') : ch;
}

// ---- Field kind table (format/kinds.cpp) ----------------------------------------------

// A name of a list: a language block's day or month names, or the designators.
using NAMEPROC = LPCSTR (*)(int idBase, int i);

// What a field kind means, one row a kind.
struct FIELDKIND {
    int16_t nKind;
    LPCSTR pszName;                 // the kind as scripts and tests name it: "FLD_DAY"
    LPCSTR pszToken;                // the design-mode token
    Unit nShows;                    // whose change changes its text; UNIT_NONE: no text of its own
    Unit nSteps;                    // what Up and Down change; UNIT_NONE: nothing
    TypingGroup nGroup;             // how typing reads it
    int8_t cMinDigits;              // a number of at least this many digits; 0: not a number
    int16_t DATETIMEREC::*pnMember; // the value member it reads; null: none
    NAMEPROC pfnName;               // its text: the name of the member's value; null: a number
    // What layout measures it by: the widest of the first cNames names of pfnList, else
    // pszSample, else its own text.
    NAMEPROC pfnList;
    int8_t cNames;
    LPCSTR pszSample;
};

extern const FIELDKIND kaFieldKinds[FLD_LITERAL + 1];

// The row of a kind; a number outside the kinds reads as FLD_END, which means nothing.
inline const FIELDKIND& FieldKindOf(int nKind) {
    return kaFieldKinds[static_cast<unsigned>(nKind) <= FLD_LITERAL ? nKind : FLD_END];
}
LPCSTR FieldKindToken(int nKind);

// ---- Module state (host/model.cpp) ----------------------------------------------------

extern HINSTANCE g_hInstance; // stored by the load procedure

// ---- Calendar (datetime/calendar.cpp) -------------------------------------------------

constexpr int32_t DAYNUM_EMPTY = -2147483647;

int16_t DaysInMonth(int nMonth, int nYear); // nMonth 0-11; nYear any
void NormaliseMonth(DATETIMEREC* pdt);
void ComputeYearDay(DATETIMEREC* pdt);
int32_t NormaliseDateTime(DATETIMEREC* pdt); // returns the day number, 0 = 1 January 1900

// ---- Format compiler (format/compile.cpp) ---------------------------------------------

// Reads the token or literal run at p: returns 0 at the end of the text, else 1 with the
// kind and the position just behind what was read.
int ScanFormatToken(const char* p, int16_t* pnKind, const char** ppRest);
void CompileText(DATEEDITDATA* pData, const char* pszFormat);
void AppendField(DATEEDITDATA* pData, int nKind);
void AppendLiteral(DATEEDITDATA* pData, const char* pszText, int cch); // cch -1: all
void ExpandShortDate(DATEEDITDATA* pData);
void ExpandLongDate(DATEEDITDATA* pData);
void ExpandTimeFormat(DATEEDITDATA* pData);

// ---- Format selection (format/select.cpp) ---------------------------------------------

void CompileFormat(HCTL hctl);
void ReadIntlSettings(HCTL hctl);
void SetLanguageProp(HCTL hctl);

// ---- Languages and designators (format/language.cpp) ----------------------------------

int16_t FindLanguage(LPCSTR pszLanguage); // null or empty: the Windows setting
LPCSTR GetDayName(int idBase, int iDay);
LPCSTR GetDayAbbr(int idBase, int iDay);
LPCSTR GetMonthName(int idBase, int iMonth);
LPCSTR GetMonthAbbr(int idBase, int iMonth);
LPCSTR GetAmPmString(BOOL fAfternoon);
LPCSTR GetAmPmName(int idBase, int i);   // a NAMEPROC: 0 morning, else afternoon
LPCSTR GetAmPmOfHour(int idBase, int i); // a NAMEPROC: the designator of hour i
// The letters a-z (either case) the names of a list begin with, bit 0 for 'a'.
DWORD GetDayNameInitials(int idBase);
DWORD GetDayAbbrInitials(int idBase);
DWORD GetMonthNameInitials(int idBase);
DWORD GetMonthAbbrInitials(int idBase);

// ---- Rendering (format/render.cpp) ----------------------------------------------------

void RenderFields(HCTL hctl);
// RenderFields after a change of the value alone: a field whose units are the same as at
// the control's last render keeps its text, which that render made.
void RenderValueChange(HCTL hctl);
// Empties a field list; the control's next render renders every field.
void ClearFields(DATEEDITDATA* pData);
int Hour12(int nHour);
void NotifyChange(HCTL hctl);
void InvalidateLayout(HCTL hctl);
int GetDisplayText(HCTL hctl, LPSTR pszBuffer, int cbBuffer); // returns the length
void GetFormatText(HCTL hctl, LPSTR pszBuffer, int cbBuffer);
void GetLanguageText(HCTL hctl, LPSTR pszBuffer, int cbBuffer);

// ---- Selection (input/select.cpp) -----------------------------------------------------

void ClearTyped(DATEEDITDATA* pData);
void SelectField(HCTL hctl, int iField);
void MoveField(HCTL hctl, int nDirection);
void SelectFirstField(HCTL hctl);
void SelectLastField(HCTL hctl);

// ---- Text parser (parse/parse.cpp) ----------------------------------------------------

ERR SetTextProperty(HCTL hctl, HSTR hstrText); // 0: no text (clears the value)
BOOL ParseDateTimeText(LPCSTR pszText, int iDate, int idLanguage, DATETIMEREC* pResult);
void GetCurrentDateTime(DATETIMEREC* pdt);
void TrimBlanks(LPSTR psz);

// ---- Display (display/layout.cpp, display/paint.cpp) ---------------------------------

void LayoutControl(HCTL hctl, HWND hwnd);
void MeasureFields(HCTL hctl, HDC hdc);
void PaintControl(HCTL hctl, HWND hwnd, HDC hdc);
void DrawSpinButton(HDC hdc, const RECT* prc, BOOL fUp, BOOL fPressed, BOOL fEnabled);

// ---- Editing (datetime/step.cpp, input/mouse.cpp, input/typing.cpp) -----------------

int16_t StepField(HCTL hctl, int nDirection); // > 0 up, else down
void TrackMouse(HCTL hctl, HWND hwnd, int x, int y, int fDown);
int16_t TypeChar(HCTL hctl, char ch);

// ---- About box and help (host/about.cpp) ----------------------------------------------

LRESULT ABOUTPOPUPWNDPROC(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
BOOL ABOUTDLGPROC(HWND hdlg, UINT msg, WPARAM wp, LPARAM lp);
LRESULT ShowAboutPopup(HCTL hctl, HWND hwnd, WPARAM iProp); // HM_INITPROPPOPUP
LRESULT ShowHelp(HCTL hctl, HWND hwnd, WPARAM wp);          // HM_HELP

// ---- Properties (host/props.cpp) ------------------------------------------------------

ERR DateEditGetProperty(HCTL hctl, HWND hwnd, WORD iProp, LPVOID pValue);
ERR DateEditSetProperty(HCTL hctl, HWND hwnd, WORD iProp, LONG lValue);
ERR SetFormatOption(HCTL hctl, int nOption);
