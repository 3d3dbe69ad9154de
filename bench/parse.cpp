// parse.cpp - the Text parser against glibc strptime, Qt's fromString and ICU's
// SimpleDateFormat::parse: one row a form of text, each peer with the format that reads that
// text (none where it cannot), every formatter built once. Each reader's result is checked
// against the expected fields before anything is measured.
#include "harness.h"

#include "dateedit.h"
#include "vbhost.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QTime>
#include <benchmark/benchmark.h>
#include <unicode/calendar.h>
#include <unicode/locid.h>
#include <unicode/parsepos.h>
#include <unicode/smpdtfmt.h>
#include <unicode/unistr.h>

#include <cstring>
#include <ctime>
#include <memory>

namespace bench {
namespace {

// Registers benchmark rows that time the control's text parser against three library parsers on
// the same strings. Two tables pair each text with a format for each library and the expected
// outcome. One function per reader parses the text, passes the outcome through Require, and only
// then hands Add a closure that repeats the parse. The closures refer to the static tables or
// share ownership of prepared strings and formatters, so they stay usable after the function that
// made them returns. Both entry points read the language from the host's first control, so a
// control must exist before either is called.
enum class QtKind { Date, Time, DateTime };

// Values as a person writes them, so each reader's offsets are undone before the comparison: a
// stored year of 95 and month of 11 are compared as 1995 and 12.
struct Fields {
    int year, month, day; // month 1-12; year 0: a time alone (the date is not compared)
    int hour, minute, second;
};

// Rows need static storage, because the measuring closures keep a reference to the row and not a
// copy.
struct Text {
    const char* form;
    const char* text;
    int iDate; // the control's date order: 0 m/d/y, 1 d/m/y, 2 y/m/d
    const char* strptimeFormat;
    QtKind qtKind;
    const char* qtFormat;
    const char* icuPattern;
    // One verdict for all four readers: when false, each of them must refuse the text, and the
    // expected fields are not looked at.
    bool valid;
    Fields expected;
};

constexpr Text kTexts[] = {
    {"numeric m/d/y",
     "12/25/1995",
     0,
     "%m/%d/%Y",
     QtKind::Date,
     "MM/dd/yyyy",
     "MM/dd/yyyy",
     true,
     {1995, 12, 25, 0, 0, 0}},
    {"numeric d.m.y",
     "25.12.1995",
     1,
     "%d.%m.%Y",
     QtKind::Date,
     "dd.MM.yyyy",
     "dd.MM.yyyy",
     true,
     {1995, 12, 25, 0, 0, 0}},
    {"numeric y-m-d",
     "1995-12-25",
     2,
     "%Y-%m-%d",
     QtKind::Date,
     "yyyy-MM-dd",
     "yyyy-MM-dd",
     true,
     {1995, 12, 25, 0, 0, 0}},
    {"month name",
     "25 December 1995",
     1,
     "%d %B %Y",
     QtKind::Date,
     "d MMMM yyyy",
     "d MMMM yyyy",
     true,
     {1995, 12, 25, 0, 0, 0}},
    {"day and month names",
     "Monday, December 25 1995",
     0,
     "%A, %B %d %Y",
     QtKind::Date,
     "dddd, MMMM d yyyy",
     "EEEE, MMMM d yyyy",
     true,
     {1995, 12, 25, 0, 0, 0}},
    {"ordinal",
     "25th December 1995",
     1,
     "%dth %B %Y",
     QtKind::Date,
     "d'th' MMMM yyyy",
     "d'th' MMMM yyyy",
     true,
     {1995, 12, 25, 0, 0, 0}},
    {"time with designator",
     "9:05:07 pm",
     0,
     "%I:%M:%S %p",
     QtKind::Time,
     "h:mm:ss ap",
     "h:mm:ss a",
     true,
     {0, 0, 0, 21, 5, 7}},
    {"date and time",
     "12/25/1995 9:05 PM",
     0,
     "%m/%d/%Y %I:%M %p",
     QtKind::DateTime,
     "MM/dd/yyyy h:mm AP",
     "MM/dd/yyyy h:mm a",
     true,
     {1995, 12, 25, 21, 5, 0}},
    {"timestamp",
     "Mon Dec 25 21:05:07 1995",
     0,
     "%a %b %d %H:%M:%S %Y",
     QtKind::DateTime,
     "ddd MMM dd hh:mm:ss yyyy",
     "EEE MMM dd HH:mm:ss yyyy",
     true,
     {1995, 12, 25, 21, 5, 7}},
    {"junk",
     "the day after tomorrow",
     0,
     "%m/%d/%Y",
     QtKind::Date,
     "MM/dd/yyyy",
     "MM/dd/yyyy",
     false,
     {}},
};

// The time is compared even for a date alone, so readers must deliver 0:00:00 there. With year 0
// the date test passes at once, whatever date the reader filled in.
bool Matches(const Fields& e, int year, int month, int day, int hour, int minute, int second) {
    return (e.year == 0 || (year == e.year && month == e.month && day == e.day)) &&
           hour == e.hour && minute == e.minute && second == e.second;
}

// The operation's name: the reader and the form, without blanks.
std::string Name(const char* reader, const Text& t) {
    // Rows are found again by this string, so Add and SetDifference must build it from the same
    // reader and row. Only blanks change: "numeric m/d/y" for qt gives "parse/qt/numeric-m/d/y",
    // with the slashes kept.
    std::string name = std::string("parse/") + reader + "/" + t.form;
    for (char& c : name) {
        if (c == ' ')
            c = '-';
    }
    return name;
}

// Carries no reader, so the rows of all readers for one text share the same label.
std::string Label(const Text& t) {
    return std::string("Parse ") + t.form + ": \"" + t.text + "\"";
}

void AddOurs(const Text& t, int idLanguage) {
    DATETIMEREC dt = {};
    BOOL ok = ParseDateTimeText(t.text, t.iDate, idLanguage, &dt);
    // The result must equal TRUE or FALSE exactly; another nonzero value would fail the check even
    // for a valid text.
    Require(ok == (t.valid ? TRUE : FALSE) &&
                (!t.valid || Matches(t.expected, dt.nYear + 1900, dt.nMonth + 1, dt.nDay, dt.nHour,
                                     dt.nMinute, dt.nSecond)),
            Label(t) + " by the control");
    Add({Name("veskot", t),
         Label(t),
         kOurs,
         [&t, idLanguage] {
             DATETIMEREC result;
             benchmark::DoNotOptimize(ParseDateTimeText(t.text, t.iDate, idLanguage, &result));
             benchmark::DoNotOptimize(result);
         },
         {}});
}

void AddStrptime(const Text& t) {
    // Zeroed because strptime writes only the fields its format names; after "%m/%d/%Y" the hour,
    // minute and second must still be 0 to match.
    std::tm tm = {};
    const char* end = strptime(t.text, t.strptimeFormat, &tm);
    // strptime returns null on a mismatch, but succeeds with text left over once its format is
    // used up. Requiring the end of the string makes such a partial read count as a refusal.
    Require((end != nullptr && *end == '\0') == t.valid &&
                (!t.valid || Matches(t.expected, tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                                     tm.tm_hour, tm.tm_min, tm.tm_sec)),
            Label(t) + " by strptime");
    Add({Name("strptime", t),
         Label(t),
         "glibc strptime",
         [&t] {
             std::tm result = {};
             benchmark::DoNotOptimize(strptime(t.text, t.strptimeFormat, &result));
             benchmark::DoNotOptimize(result);
         },
         {}});
}

void AddQt(const Text& t) {
    // Converted once here, so the measured closure pays for parsing alone. The closure copies the
    // shared pointers, which keeps both strings alive as long as it exists.
    const auto text = std::make_shared<QString>(QString::fromLatin1(t.text));
    const auto format = std::make_shared<QString>(QString::fromLatin1(t.qtFormat));
    QDateTime parsed;
    std::function<void()> run;
    switch (t.qtKind) {
    case QtKind::Date:
        // Midnight is added so that a date alone compares as 0:00:00, as the table expects.
        parsed = QDateTime(QDate::fromString(*text, *format), QTime(0, 0));
        run = [text, format] { benchmark::DoNotOptimize(QDate::fromString(*text, *format)); };
        break;
    case QtKind::Time:
        // Without a date the QDateTime is not valid as a whole, so this kind is judged below by
        // its time part alone.
        parsed = QDateTime(QDate(), QTime::fromString(*text, *format));
        run = [text, format] { benchmark::DoNotOptimize(QTime::fromString(*text, *format)); };
        break;
    case QtKind::DateTime:
        parsed = QDateTime::fromString(*text, *format);
        run = [text, format] { benchmark::DoNotOptimize(QDateTime::fromString(*text, *format)); };
        break;
    }
    const QDate d = parsed.date();
    const QTime tm = parsed.time();
    // A failed QDateTime::fromString gives a value whose date is invalid too, so testing the date
    // serves both of the other kinds.
    const bool read = t.qtKind == QtKind::Time ? tm.isValid() : d.isValid();
    Require(read == t.valid && (!t.valid || Matches(t.expected, d.year(), d.month(), d.day(),
                                                    tm.hour(), tm.minute(), tm.second())),
            Label(t) + " by Qt");
    const char* peer = t.qtKind == QtKind::Date   ? "Qt QDate::fromString"
                       : t.qtKind == QtKind::Time ? "Qt QTime::fromString"
                                                  : "Qt QDateTime::fromString";
    Add({Name("qt", t), Label(t), peer, run, {}});
}

void AddIcu(const Text& t) {
    UErrorCode status = U_ZERO_ERROR;
    const auto format = std::make_shared<icu::SimpleDateFormat>(
        icu::UnicodeString::fromUTF8(t.icuPattern), icu::Locale::getUS(), status);
    // Checked before parsing, so that a pattern ICU rejects is not taken for a text it could not
    // read.
    Require(U_SUCCESS(status), Label(t) + ": ICU's format");
    const auto text = std::make_shared<icu::UnicodeString>(icu::UnicodeString::fromUTF8(t.text));
    icu::ParsePosition position(0);
    const UDate when = format->parse(*text, position);
    // The error index stays at -1 on success, yet parse may stop early. "12/25/1995" counts as
    // read only when the index reaches 10, its full length.
    const bool read = position.getErrorIndex() < 0 && position.getIndex() == text->length();
    // ICU returns an instant, not fields. This calendar and the formatter both use the default
    // time zone, so the wall-clock time that was parsed comes back unchanged.
    std::unique_ptr<icu::Calendar> calendar(
        icu::Calendar::createInstance(icu::Locale::getUS(), status));
    calendar->setTime(when, status);
    Require(U_SUCCESS(status) && read == t.valid &&
                (!t.valid ||
                 Matches(t.expected, calendar->get(UCAL_YEAR, status),
                         calendar->get(UCAL_MONTH, status) + 1, calendar->get(UCAL_DATE, status),
                         calendar->get(UCAL_HOUR_OF_DAY, status),
                         calendar->get(UCAL_MINUTE, status), calendar->get(UCAL_SECOND, status))),
            Label(t) + " by ICU");
    Add({Name("icu", t),
         Label(t),
         "ICU SimpleDateFormat::parse",
         [format, text] {
             // A new position for each run, because parse moves it forward; a reused one would
             // start the next parse at the end of the text.
             icu::ParsePosition pos(0);
             benchmark::DoNotOptimize(format->parse(*text, pos));
         },
         {}});
}

// The junk the parser must refuse without spending long: words that read like a date,
// a month name of another language, a long run of digits.
constexpr Text kJunk[] = {
    {"junk words",
     "Thursday next week",
     0,
     "%A %B %d",
     QtKind::Date,
     "dddd MMMM d",
     "EEEE MMMM d",
     false,
     {}},
    {"junk month",
     "2 Dezember 1995",
     1,
     "%d %B %Y",
     QtKind::Date,
     "d MMMM yyyy",
     "d MMMM yyyy",
     false,
     {}},
    {"junk digits",
     "123456789012345678901234567890123456789012345678901234567890123456789012345678",
     0,
     "%m/%d/%Y",
     QtKind::Date,
     "MM/dd/yyyy",
     "MM/dd/yyyy",
     false,
     {}},
};

// Ours under a date order the text was not written in, against strptime with its one
// format: the parser's result is whatever that order reads (checked only to be stable).
void AddOursUnderOrder(const Text& t, int iDate, int idLanguage) {
    const std::string label = Label(t) + " under iDate " + std::to_string(iDate);
    // Keeps these rows apart from the plain ones of the same text, as in
    // "parse/veskot/numeric-y-m-d/iDate0".
    const std::string suffix = "/iDate" + std::to_string(iDate);
    // Both start zeroed so that members the parser might leave alone compare equal. The record is
    // byte-packed, so memcmp meets no padding.
    DATETIMEREC first = {}, again = {};
    const BOOL ok = ParseDateTimeText(t.text, iDate, idLanguage, &first);
    Require(ParseDateTimeText(t.text, iDate, idLanguage, &again) == ok &&
                (!ok || std::memcmp(&first, &again, sizeof first) == 0),
            label + " by the control, twice");
    Add({Name("veskot", t) + suffix,
         label,
         kOurs,
         [&t, iDate, idLanguage] {
             DATETIMEREC result;
             benchmark::DoNotOptimize(ParseDateTimeText(t.text, iDate, idLanguage, &result));
             benchmark::DoNotOptimize(result);
         },
         {}});
    // The format does not depend on iDate, so this is the same work as the plain strptime row,
    // registered again to give the control's row a peer under the same label.
    Add({Name("strptime", t) + suffix,
         label,
         "glibc strptime",
         [&t] {
             std::tm result = {};
             benchmark::DoNotOptimize(strptime(t.text, t.strptimeFormat, &result));
             benchmark::DoNotOptimize(result);
         },
         {}});
    SetDifference(Name("strptime", t) + suffix, "one format");
}

} // namespace

// Adds the junk texts for all readers, then each text of both tables under the two date orders it
// was not written in. That makes 13 texts, 26 rows for the control and 26 for strptime.
void AddParseOrderOperations() {
    const HCTL hctl = vb::Controls().at(0);
    // The number is copied out and no pointer to the record is kept, since the host can move the
    // record.
    const int idLanguage = DerefData(hctl)->idLanguage;
    for (const Text& t : kJunk) {
        AddOurs(t, idLanguage);
        AddStrptime(t);
        AddQt(t);
        AddIcu(t);
        for (const char* reader : {"strptime", "qt", "icu"})
            SetDifference(Name(reader, t), "one format");
    }
    // Adds no rows: it marks those that AddParseOperations registers for this table, by rebuilding
    // their names.
    for (const Text& t : kTexts) {
        for (const char* reader : {"strptime", "qt", "icu"})
            SetDifference(Name(reader, t), "one format");
    }
    const auto underOtherOrders = [idLanguage](const Text& t) {
        for (int iDate = 0; iDate <= 2; ++iDate) {
            // The text's own order is already covered by AddOurs; a row with iDate 1 gets orders 0
            // and 2 here.
            if (iDate != t.iDate)
                AddOursUnderOrder(t, iDate, idLanguage);
        }
    };
    for (const Text& t : kTexts)
        underOtherOrders(t);
    for (const Text& t : kJunk)
        underOtherOrders(t);
}

// Registers four rows for each text of the main table, the control's first and then its three
// peers.
void AddParseOperations() {
    // The control's language: the names the parser tries after the English ones.
    const HCTL hctl = vb::Controls().at(0);
    const int idLanguage = DerefData(hctl)->idLanguage;
    for (const Text& t : kTexts) {
        AddOurs(t, idLanguage);
        AddStrptime(t);
        AddQt(t);
        AddIcu(t);
    }
}

} // namespace bench
