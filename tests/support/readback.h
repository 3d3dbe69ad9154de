// readback.h - what a DateEdit control shows, read back through its Text property: the
// usual international settings of each of its thirteen languages (consistent: the date
// order agrees with the short date format, as in every real WIN.INI), and the check that
// Text = Text keeps what the display holds. The parser tests use it over a spread of
// values; the script and fuzz tests can use it as an oracle.
#pragma once

#include "hostapi.h"

#include <string>
#include <vector>

namespace readback {

// The "intl" settings of WIN.INI that decide what a control shows and how its text is read.
struct IntlSettings {
    std::string language; // the Language property and "sLanguage"
    std::string shortDate;
    std::string longDate;
    int iDate; // 0 month-day-year, 1 day-month-year, 2 year-month-day
    std::string timeSeparator;
    int iTime; // 0: 12-hour clock with designator
    int iTLZero;
    std::string morning;   // "s1159"
    std::string afternoon; // "s2359"
};

// Each language's usual country settings, in the order of the language blocks.
const std::vector<IntlSettings>& UsualSettings();

// The date order that the short date format writes: 0 month first, 1 day first, 2 year
// first; -1 when it has no day, month and year fields in one of those orders.
int DateOrderOf(const std::string& shortDate);
bool IsConsistent(const IntlSettings& settings);

// The usual settings of every language with a 12-hour and a 24-hour clock, all consistent.
std::vector<IntlSettings> ConsistentSettings();

// Writes the settings into WIN.INI (the profile in use), sets the control's Language and
// tells the control of the change (WM_WININICHANGE), which recompiles its format.
void Apply(HCTL hctl, const IntlSettings& settings);

std::string Describe(const IntlSettings& settings);

// Assigns the control's display text to its Text property and compares: when the display
// holds the whole value (day, month, hour, minute, second and a year of four digits, or of
// two within 1950-2049), DateSerial and TimeSerial must be unchanged; otherwise each unit
// the display shows must come back. Returns "" when it does, else what went wrong. The
// control keeps the value read back.
std::string ReadBackFault(HCTL hctl);

// ReadBackFault under the settings (Apply) and the format of FormatOption nFormatOption
// (Format empty); what went wrong names both. The fuzz targets and the message driver check
// every value the parser gives with it.
std::string ReadBackFaultUnder(HCTL hctl, const IntlSettings& settings, int nFormatOption);

} // namespace readback
