// values.cpp - Basic's conversions of a value to a property's type: whole numbers with range
// checks and rounding half to even, reals, and texts as Str$ prints numbers. Offers ToInt16,
// ToInt32, ToSingle, ToText and SingleText.
#include "vbinternal.h"

#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace vb::detail {
namespace {

// Compares the range directly, so a negative char is simply no digit, where std::isdigit would
// need a cast first.
bool IsDigit(char ch) {
    return ch >= '0' && ch <= '9';
}

// Gives -1 for any other character. Octal literals use it too, so the caller must also refuse a
// digit at or above its radix, such as the 8 in &O18.
int HexDigit(char ch) {
    if (IsDigit(ch))
        return ch - '0';
    if (ch >= 'A' && ch <= 'F')
        return ch - 'A' + 10;
    if (ch >= 'a' && ch <= 'f')
        return ch - 'a' + 10;
    return -1;
}

// &Hhhhh or &Oooo, with & at the end for a Long: up to four hex digits (or a value up to
// &O177777) make an Integer, so &HFFFF is -1, and &HFFFF& is 65535.
bool ParseRadixLiteral(std::string_view text, double* out) {
    if (text.size() < 3 || text[0] != '&')
        return false;
    int radix = (text[1] == 'H' || text[1] == 'h')   ? 16
                : (text[1] == 'O' || text[1] == 'o') ? 8
                                                     : 0;
    if (radix == 0)
        return false;
    std::string_view digits = text.substr(2);
    bool isLong = !digits.empty() && digits.back() == '&';
    if (isLong)
        digits.remove_suffix(1);
    // Eleven digits are what the largest 32-bit value takes in octal (&O37777777777). The limit
    // also keeps the sum below far inside 64 bits, at most 2^44 - 1 for hex. Leading zeros count
    // towards it.
    if (digits.empty() || digits.size() > 11)
        return false;
    uint64_t value = 0;
    for (char ch : digits) {
        int d = HexDigit(ch);
        if (d < 0 || d >= radix)
            return false;
        value = value * static_cast<uint64_t>(radix) + static_cast<uint64_t>(d);
    }
    // Still needed after the digit limit: nine hex digits, or eleven octal ones starting with 4 or
    // more, go past 32 bits.
    if (value > 0xFFFFFFFFu)
        return false;
    // The narrowing casts give the sign: &HFFFF goes through int16_t and becomes -1. &H10000 is
    // too big for an Integer and is read as a Long even without the suffix, giving 65536, and
    // &HFFFFFFFF is -1 either way.
    if (!isLong && value <= 0xFFFF)
        *out = static_cast<int16_t>(static_cast<uint16_t>(value));
    else
        *out = static_cast<int32_t>(static_cast<uint32_t>(value));
    return true;
}

// A decimal number: sign, digits with at most one point, an exponent with E or D.
bool ParseDecimal(std::string_view text, double* out) {
    // A copy, because the exponent letter is overwritten below and strtod needs a terminated
    // string.
    std::string s(text);
    size_t i = 0;
    if (i < s.size() && (s[i] == '+' || s[i] == '-'))
        ++i;
    // Counts digits on both sides of the point together, so "5." and ".5" are numbers while "." or
    // a lone sign is not.
    size_t mantissaDigits = 0;
    while (i < s.size() && IsDigit(s[i]))
        ++i, ++mantissaDigits;
    if (i < s.size() && s[i] == '.') {
        ++i;
        while (i < s.size() && IsDigit(s[i]))
            ++i, ++mantissaDigits;
    }
    if (mantissaDigits == 0)
        return false;
    if (i < s.size() && (s[i] == 'E' || s[i] == 'e' || s[i] == 'D' || s[i] == 'd')) {
        // strtod does not know Basic's D exponent, so 1D3 is handed to it as 1E3.
        s[i++] = 'E';
        if (i < s.size() && (s[i] == '+' || s[i] == '-'))
            ++i;
        size_t exponentDigits = 0;
        while (i < s.size() && IsDigit(s[i]))
            ++i, ++exponentDigits;
        if (exponentDigits == 0)
            return false;
    }
    // The scan must reach the end before strtod runs. This refuses "12abc" and also forms that
    // strtod itself would accept, such as "inf" or "0x10".
    if (i != s.size())
        return false;
    *out = std::strtod(s.c_str(), nullptr);
    return std::isfinite(*out);
}

// Strips blanks and tabs from the ends only, so "1 2" is refused. A radix literal takes no sign:
// "-&H10" fails in both parsers.
bool ParseNumber(const std::string& text, double* out) {
    size_t first = text.find_first_not_of(" \t");
    if (first == std::string::npos)
        return false;
    size_t last = text.find_last_not_of(" \t");
    std::string_view trimmed = std::string_view(text).substr(first, last - first + 1);
    return ParseRadixLiteral(trimmed, out) || ParseDecimal(trimmed, out);
}

// The value as a double, rounded half to even when it has a fraction (CInt, CLng).
ERR ToWhole(const Value& value, double low, double high, int32_t* out) {
    double d = 0;
    if (const auto* i = std::get_if<int32_t>(&value)) {
        d = *i;
    } else if (const auto* b = std::get_if<bool>(&value)) {
        d = *b ? -1 : 0;
    } else if (const auto* f = std::get_if<float>(&value)) {
        // A NaN is neither below low nor above high, so it would pass the range check and reach
        // the integer cast.
        if (!std::isfinite(*f))
            return ERR_OVERFLOW;
        // nearbyint follows the current rounding mode, by default to nearest with ties to even:
        // 2.5 gives 2 and 3.5 gives 4.
        d = std::nearbyint(static_cast<double>(*f));
    } else if (!ParseNumber(std::get<std::string>(value), &d)) {
        return ERR_TYPEMISMATCH;
    } else {
        d = std::nearbyint(d);
    }
    // Tested after rounding, so for an Integer 32767.4 fits as 32767 but 32767.5 becomes 32768 and
    // overflows.
    if (d < low || d > high)
        return ERR_OVERFLOW;
    *out = static_cast<int32_t>(d);
    return 0;
}

} // namespace

// On an error *out keeps its old value.
ERR ToInt16(const Value& value, int16_t* out) {
    int32_t whole = 0;
    ERR err = ToWhole(value, INT16_MIN, INT16_MAX, &whole);
    if (err == 0)
        *out = static_cast<int16_t>(whole);
    return err;
}

ERR ToInt32(const Value& value, int32_t* out) {
    return ToWhole(value, INT32_MIN, INT32_MAX, out);
}

ERR ToSingle(const Value& value, float* out) {
    double d = 0;
    if (const auto* i = std::get_if<int32_t>(&value)) {
        d = *i;
    } else if (const auto* b = std::get_if<bool>(&value)) {
        d = *b ? -1 : 0;
    } else if (const auto* f = std::get_if<float>(&value)) {
        d = *f;
    } else if (!ParseNumber(std::get<std::string>(value), &d)) {
        return ERR_TYPEMISMATCH;
    }
    // A text is read as a double, so "1E39" parses but is too large for a Single. The check must
    // precede the cast, which is undefined for a value out of range.
    if (!std::isfinite(d) || std::fabs(d) > FLT_MAX)
        return ERR_OVERFLOW;
    *out = static_cast<float>(d);
    return 0;
}

std::string ToText(const Value& value) {
    if (const auto* i = std::get_if<int32_t>(&value))
        return std::to_string(*i);
    if (const auto* b = std::get_if<bool>(&value))
        return *b ? "True" : "False";
    if (const auto* f = std::get_if<float>(&value))
        return SingleText(*f);
    return std::get<std::string>(value);
}

// Seven significant digits; fixed notation when it needs at most seven digit places
// (123.4567, .0001234), else E notation (1.234568E+07, 1E-08). No zero before the point.
std::string SingleText(float value) {
    // Negative zero compares equal to 0 and so also loses its sign here.
    if (value == 0)
        return "0";
    // These must not reach NumberDigitsText, which looks for the exponent's e in the printed
    // number.
    if (!std::isfinite(value))
        return std::isnan(value) ? "NaN" : (value > 0 ? "Inf" : "-Inf");
    return NumberDigitsText(value, 7);
}

} // namespace vb::detail

namespace vb {

std::string NumberDigitsText(double value, int precision) {
    char buffer[64];
    // Rounding happens here, before the exponent is read, so a carry moves the notation too:
    // 9999999.6 with 7 digits prints as 1.000000e+07 and ends as 1E+07.
    std::snprintf(buffer, sizeof buffer, "%.*e", precision - 1, std::fabs(value));
    // buffer: d.ddd...e[+-]xx
    std::string digits;
    digits += buffer[0];
    digits.append(buffer + 2, static_cast<size_t>(precision - 1));
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();
    int exponent = std::atoi(std::strchr(buffer, 'e') + 1);
    int count = static_cast<int>(digits.size());
    std::string text = value < 0 ? "-" : "";
    if (exponent >= 0 && exponent < precision) {
        text += digits.substr(0, static_cast<size_t>(std::min(count, exponent + 1)));
        // Fills the places up to the point when the digits run out: 1200 has the digits 12 and
        // exponent 3, so two zeros follow.
        text.append(static_cast<size_t>(std::max(0, exponent + 1 - count)), '0');
        if (count > exponent + 1)
            text += "." + digits.substr(static_cast<size_t>(exponent + 1));
    } else if (exponent < 0 && -exponent - 1 + count <= precision) {
        // Zeros after the point count as digit places: .0001234 uses 3 + 4 = 7 and stays fixed,
        // while .00012345 would need 8 and becomes 1.2345E-04.
        text += "." + std::string(static_cast<size_t>(-exponent - 1), '0') + digits;
    } else {
        text += digits.substr(0, 1);
        if (count > 1)
            text += "." + digits.substr(1);
        char e[16];
        std::snprintf(e, sizeof e, "E%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
        text += e;
    }
    return text;
}

std::string ShortestFloatText(float value) {
    if (std::isnan(value))
        return std::signbit(value) ? "-nan" : "nan";
    // The sign is set aside and the rest works on the magnitude; signbit also catches negative
    // zero, which gives "-0".
    std::string sign = std::signbit(value) ? "-" : "";
    if (std::isinf(value))
        return sign + "inf";
    if (value == 0)
        return sign + "0";
    // The shortest digits that read back as the value: a float needs at most nine.
    char buffer[32];
    int precision = 1;
    for (; precision < 9; ++precision) {
        std::snprintf(buffer, sizeof buffer, "%.*e", precision - 1, std::fabs(value));
        // Reads back with strtof, since the digits need only identify the float: 0.1 stops at one
        // digit.
        if (std::strtof(buffer, nullptr) == std::fabs(value))
            break;
    }
    // Prints again because the loop can end at nine digits without having printed them.
    std::snprintf(buffer, sizeof buffer, "%.*e", precision - 1, std::fabs(value));
    // buffer: d.ddd...e[+-]xx
    std::string digits(1, buffer[0]);
    // With one digit there is no point in the buffer, and the exponent follows at once.
    if (precision > 1)
        digits.append(buffer + 2, static_cast<size_t>(precision - 1));
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();
    const char* e = std::strchr(buffer, 'e');
    int exponent = std::atoi(e + 1);
    int count = static_cast<int>(digits.size());
    std::string scientific = digits.substr(0, 1);
    if (count > 1)
        scientific += "." + digits.substr(1);
    scientific += e;
    std::string fixed;
    if (exponent >= count - 1) { // a whole number: all its digits, exact
        char whole[64];
        // Padding the short digits with zeros would be inexact: 1073741824 has the shortest digits
        // 10737418, which would give 1073741800.
        std::snprintf(whole, sizeof whole, "%.0f", std::fabs(static_cast<double>(value)));
        fixed = whole;
    } else if (exponent < 0)
        fixed = "0." + std::string(static_cast<size_t>(-exponent - 1), '0') + digits;
    else
        fixed = digits.substr(0, static_cast<size_t>(exponent + 1)) + "." +
                digits.substr(static_cast<size_t>(exponent + 1));
    // A tie goes to fixed notation: 10000 and 1e+04 are equally long, so 10000 is written, but
    // 100000 becomes 1e+05.
    return sign + (fixed.size() <= scientific.size() ? fixed : scientific);
}

} // namespace vb
