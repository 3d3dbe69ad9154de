// readback.cpp - the settings and the read-back check of readback.h.
#include "readback.h"

#include "dateedit.h"
#include "vbhost.h"

namespace readback {

// The table is built on the first call and lives until the program ends, so the returned reference
// can be kept. Columns follow the member order of IntlSettings. A row's iDate has to agree with
// what DateOrderOf reads from its short date, as "yy-MM-dd" goes with 2; a new row must keep to
// that.
const std::vector<IntlSettings>& UsualSettings() {
    // Long dates that spell words in quotes ("' de '", "'den '") are left out: the format
    // compiler takes the d of such a word for a day field, so those settings show no date a
    // reader could want back. Every clock uses ':' (the parser's only time separator) and
    // the designators "AM" and "PM" (read once a process, and the only ones it knows).
    static const std::vector<IntlSettings> settings = {
        {"dan", "dd-MM-yyyy", "d. MMMM yyyy", 1, ":", 1, 1, "AM", "PM"},
        {"nld", "d-MM-yy", "dddd d MMMM yyyy", 1, ":", 1, 0, "AM", "PM"},
        {"enu", "M/d/yy", "dddd, MMMM dd, yyyy", 0, ":", 0, 0, "AM", "PM"},
        {"fin", "d.M.yyyy", "d. MMMM'ta 'yyyy", 1, ":", 1, 0, "AM", "PM"},
        {"fra", "dd/MM/yy", "dddd d MMMM yyyy", 1, ":", 1, 1, "AM", "PM"},
        {"frc", "yy-MM-dd", "d MMMM yyyy", 2, ":", 1, 1, "AM", "PM"},
        {"deu", "dd.MM.yyyy", "dddd, d. MMMM yyyy", 1, ":", 1, 1, "AM", "PM"},
        {"isl", "d.M.yyyy", "d. MMMM yyyy", 1, ":", 1, 0, "AM", "PM"},
        {"ita", "dd/MM/yy", "dddd d MMMM yyyy", 1, ":", 1, 0, "AM", "PM"},
        {"nor", "dd.MM.yy", "d. MMMM yyyy", 1, ":", 1, 1, "AM", "PM"},
        {"ptg", "dd-MM-yy", "dddd, d MMMM yyyy", 1, ":", 1, 0, "AM", "PM"},
        {"esp", "dd/MM/yy", "dddd, d MMMM yyyy", 1, ":", 1, 0, "AM", "PM"},
        {"sve", "yyyy-MM-dd", "d MMMM yyyy", 2, ":", 1, 1, "AM", "PM"},
    };
    return settings;
}

// Compares where each letter first occurs, whatever the separators or field widths: "d-MM-yy" has
// d at 0, m at 2 and y at 5, which gives 1.
int DateOrderOf(const std::string& shortDate) {
    std::string folded = shortDate;
    // Folds ASCII capitals only, so that the M of "MM" and a small m count alike.
    for (char& ch : folded)
        ch = ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch + 32) : ch;
    const size_t day = folded.find('d'), month = folded.find('m'), year = folded.find('y');
    // npos is the largest size_t, so without this test a missing year would pass as the last field
    // and "d/M" would give 1.
    if (day == std::string::npos || month == std::string::npos || year == std::string::npos)
        return -1;
    if (month < day && day < year)
        return 0;
    if (day < month && month < year)
        return 1;
    if (year < month && month < day)
        return 2;
    // All three fields are there but in another order, such as day-year-month.
    return -1;
}

// A format without a known order gives -1, which matches no iDate from 0 to 2.
bool IsConsistent(const IntlSettings& settings) {
    return DateOrderOf(settings.shortDate) == settings.iDate;
}

// Each usual row yields two neighbours, iTime 0 then 1, in place of its own iTime: 26 entries from
// 13 rows. The short date and iDate are copied untouched, so consistency carries over.
std::vector<IntlSettings> ConsistentSettings() {
    std::vector<IntlSettings> all;
    for (const IntlSettings& usual : UsualSettings()) {
        for (int iTime : {0, 1}) {
            IntlSettings settings = usual;
            settings.iTime = iTime;
            all.push_back(settings);
        }
    }
    return all;
}

void Apply(HCTL hctl, const IntlSettings& s) {
    WriteProfileString("intl", "sLanguage", s.language.c_str());
    WriteProfileString("intl", "sShortDate", s.shortDate.c_str());
    WriteProfileString("intl", "sLongDate", s.longDate.c_str());
    WriteProfileString("intl", "iDate", std::to_string(s.iDate).c_str());
    WriteProfileString("intl", "sTime", s.timeSeparator.c_str());
    WriteProfileString("intl", "iTime", std::to_string(s.iTime).c_str());
    WriteProfileString("intl", "iTLZero", std::to_string(s.iTLZero).c_str());
    WriteProfileString("intl", "s1159", s.morning.c_str());
    WriteProfileString("intl", "s2359", s.afternoon.c_str());
    vb::SetProperty(hctl, "Language", s.language);
    // Sent last, once the profile and Language hold the new values, because the control recompiles
    // its format on this message. SendMessage returns only after the message is handled, so the
    // caller can read the control at once.
    SendMessage(vb::ControlWindow(hctl), WM_WININICHANGE, 0,
                reinterpret_cast<LPARAM>(static_cast<LPCSTR>("intl")));
}

std::string Describe(const IntlSettings& s) {
    return s.language + " sShortDate \"" + s.shortDate + "\" sLongDate \"" + s.longDate +
           "\" iDate " + std::to_string(s.iDate) + " sTime \"" + s.timeSeparator + "\" iTime " +
           std::to_string(s.iTime) + " iTLZero " + std::to_string(s.iTLZero);
}

namespace {

// The units a field list shows.
struct Shown {
    // Forms that lose information have flags of their own: two digits leave the century open, and
    // a 12-hour field without a designator leaves the half of the day open.
    bool day = false, month = false, year2 = false, year4 = false;
    bool hour24 = false, hour12 = false, designator = false, minute = false, second = false;
};

// Only the first cFields entries are in use. Kinds that differ just in how a unit is written set
// the same flag; literals and other kinds set none.
Shown ShownBy(const DATEEDITDATA* pData) {
    Shown shown;
    for (int i = 0; i < pData->cFields; ++i) {
        switch (pData->aFields[i].nKind) {
        case FLD_DAY:
        case FLD_DAY2: shown.day = true; break;
        case FLD_MONTH:
        case FLD_MONTH2:
        case FLD_MONTH_ABBR:
        case FLD_MONTH_NAME: shown.month = true; break;
        case FLD_YEAR2: shown.year2 = true; break;
        case FLD_YEAR4: shown.year4 = true; break;
        case FLD_HOUR:
        case FLD_HOUR2: shown.hour24 = true; break;
        case FLD_HOUR12:
        case FLD_HOUR12_2: shown.hour12 = true; break;
        case FLD_AMPM: shown.designator = true; break;
        case FLD_MINUTE:
        case FLD_MINUTE2: shown.minute = true; break;
        case FLD_SECOND:
        case FLD_SECOND2: shown.second = true; break;
        default: break;
        }
    }
    return shown;
}

// The preset string gives a defined value, and one that prints, when the call stores nothing.
vb::Value Property(HCTL hctl, const char* name) {
    vb::Value value = std::string("(error)");
    vb::GetProperty(hctl, name, &value);
    return value;
}

// The record counts years from 1900 and months from 0, so nYear 95 with nMonth 0 prints as
// 1995-01.
std::string Stamp(const DATETIMEREC& dt) {
    char sz[48];
    wsprintf(sz, "%04d-%02d-%02d %02d:%02d:%02d", dt.nYear + 1900, dt.nMonth + 1, dt.nDay, dt.nHour,
             dt.nMinute, dt.nSecond);
    return sz;
}

} // namespace

std::string ReadBackFault(HCTL hctl) {
    const DATEEDITDATA* pData = DerefData(hctl);
    if (!pData->fHasValue)
        return "";
    // A copy, since assigning Text below overwrites the record. The flags and the three properties
    // are taken beforehand for the same reason.
    const DATETIMEREC before = pData->dtValue;
    const Shown shown = ShownBy(pData);
    const vb::Value text = Property(hctl, "Text");
    const vb::Value dateSerial = Property(hctl, "DateSerial");
    const vb::Value timeSerial = Property(hctl, "TimeSerial");
    const std::string what = "'" + std::get<std::string>(text) + "' of " + Stamp(before);
    if (const ERR err = vb::SetProperty(hctl, "Text", text); err != 0)
        return what + " refused: error " + std::to_string(err);
    // Fetched anew, not kept across a call that runs the control's own code.
    pData = DerefData(hctl);
    const DATETIMEREC after = pData->dtValue;
    const int nYear = before.nYear + 1900;
    // A 1925 date shown with two digits falls outside the window, so it goes to the unit by unit
    // comparison below.
    const bool fWhole = shown.day && shown.month &&
                        (shown.year4 || (shown.year2 && nYear >= 1950 && nYear <= 2049)) &&
                        (shown.hour24 || (shown.hour12 && shown.designator)) && shown.minute &&
                        shown.second;
    const std::string read = what + " read back as " + Stamp(after);
    if (fWhole) {
        if (Property(hctl, "DateSerial") != dateSerial ||
            Property(hctl, "TimeSerial") != timeSerial)
            return read;
        return "";
    }
    const bool fHour = shown.hour24 || (shown.hour12 && shown.designator);
    // Units not shown may change freely. Years 25 and 125 (1925 and 2025) agree modulo 100, and
    // hours 3 and 15 agree modulo 12 when no designator is shown.
    if ((shown.day && after.nDay != before.nDay) ||
        (shown.month && after.nMonth != before.nMonth) ||
        (shown.year4 && after.nYear != before.nYear) ||
        (shown.year2 && after.nYear % 100 != before.nYear % 100) ||
        (fHour && after.nHour != before.nHour) ||
        (shown.hour12 && !shown.designator && after.nHour % 12 != before.nHour % 12) ||
        (shown.minute && after.nMinute != before.nMinute) ||
        (shown.second && after.nSecond != before.nSecond))
        return read;
    return "";
}

// The settings, the format and the value read back all stay in the control afterwards. An empty
// result is passed on without the prefix, so callers can still test it with empty().
std::string ReadBackFaultUnder(HCTL hctl, const IntlSettings& settings, int nFormatOption) {
    Apply(hctl, settings);
    vb::SetProperty(hctl, "Format", std::string());
    vb::SetProperty(hctl, "FormatOption", static_cast<int32_t>(nFormatOption));
    const std::string fault = ReadBackFault(hctl);
    if (fault.empty())
        return fault;
    return "under " + Describe(settings) + ", FormatOption " + std::to_string(nFormatOption) +
           ": " + fault;
}

} // namespace readback
