// basic_value.cpp - Basic's values: conversions between numbers and texts as Basic makes
// them, the operators with Basic's result types (Integer grows to Long, Long to Double, as a
// Variant does), and the built-in functions of the subset, Format$ among them.
#include "basic.h"

#include "vbhost.h"

#include <algorithm>
#include <array>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace veskot::basic {
namespace {

constexpr double kIntegerMin = -32768, kIntegerMax = 32767;
constexpr double kLongMin = -2147483648.0, kLongMax = 2147483647.0;

bool IsDigit(char ch) {
    return ch >= '0' && ch <= '9';
}

int DigitValue(char ch, int radix) {
    int d = IsDigit(ch)                ? ch - '0'
            : (ch >= 'A' && ch <= 'F') ? ch - 'A' + 10
            : (ch >= 'a' && ch <= 'f') ? ch - 'a' + 10
                                       : 99;
    return d < radix ? d : -1;
}

// &H or &O digits at text[i]; the number as an Integer when it fits 16 bits without a
// trailing &, else as a Long. False when there are no digits.
bool ReadRadix(std::string_view text, size_t* i, double* out) {
    size_t p = *i;
    if (p + 1 >= text.size() || text[p] != '&')
        return false;
    char r = text[p + 1];
    int radix = (r == 'H' || r == 'h') ? 16 : (r == 'O' || r == 'o') ? 8 : 0;
    if (radix == 0)
        return false;
    p += 2;
    uint64_t value = 0;
    size_t digits = 0;
    while (p < text.size() && DigitValue(text[p], radix) >= 0 && digits < 12) {
        value = value * static_cast<uint64_t>(radix) +
                static_cast<uint64_t>(DigitValue(text[p], radix));
        ++p, ++digits;
    }
    if (digits == 0 || value > 0xFFFFFFFFu)
        return false;
    bool isLong = p < text.size() && text[p] == '&';
    if (isLong)
        ++p;
    *out = !isLong && value <= 0xFFFF ? static_cast<int16_t>(static_cast<uint16_t>(value))
                                      : static_cast<int32_t>(static_cast<uint32_t>(value));
    *i = p;
    return true;
}

// A decimal number at text[i]: sign, digits with one point, an exponent with E or D. Reads
// as much as forms a number; false when no digit is there.
bool ReadDecimal(std::string_view text, size_t* i, double* out) {
    size_t p = *i;
    std::string s;
    if (p < text.size() && (text[p] == '+' || text[p] == '-'))
        s += text[p++];
    size_t mantissa = 0;
    while (p < text.size() && IsDigit(text[p]))
        s += text[p++], ++mantissa;
    if (p < text.size() && text[p] == '.') {
        s += text[p++];
        while (p < text.size() && IsDigit(text[p]))
            s += text[p++], ++mantissa;
    }
    if (mantissa == 0)
        return false;
    if (p < text.size() && (text[p] == 'E' || text[p] == 'e' || text[p] == 'D' || text[p] == 'd')) {
        size_t q = p + 1;
        std::string e = "E";
        if (q < text.size() && (text[q] == '+' || text[q] == '-'))
            e += text[q++];
        size_t digits = 0;
        while (q < text.size() && IsDigit(text[q]))
            e += text[q++], ++digits;
        if (digits > 0) {
            s += e;
            p = q;
        }
    }
    *out = std::strtod(s.c_str(), nullptr);
    *i = p;
    return true;
}

// A whole text as a number, blanks around it allowed: what Basic converts implicitly.
bool ParseWhole(std::string_view text, double* out) {
    size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos)
        return false;
    size_t last = text.find_last_not_of(' ');
    text = text.substr(first, last - first + 1);
    size_t i = 0;
    if (!ReadRadix(text, &i, out)) {
        i = 0;
        if (!ReadDecimal(text, &i, out))
            return false;
    }
    return i == text.size() && std::isfinite(*out);
}

int Rank(Kind k) {
    switch (k) {
    case Kind::Empty:
    case Kind::Integer: return 1;
    case Kind::Long: return 2;
    case Kind::Single: return 3;
    case Kind::Double:
    case Kind::String: return 4; // a text in arithmetic counts as a Double
    }
    return 4;
}

// The value of a result of kind k, grown as a Variant grows when it does not fit.
Value Numeric(double n, Kind k) {
    if (!std::isfinite(n))
        Throw(kErrOverflow);
    if (k == Kind::Integer && n >= kIntegerMin && n <= kIntegerMax)
        return Value{Kind::Integer, n, {}};
    if ((k == Kind::Integer || k == Kind::Long) && n >= kLongMin && n <= kLongMax)
        return Value{Kind::Long, n, {}};
    if (k == Kind::Single && std::fabs(n) <= FLT_MAX)
        return Value::Single(static_cast<float>(n));
    return Value::Double(n);
}

Kind Wider(Kind a, Kind b) {
    int r = std::max(Rank(a), Rank(b));
    if (r == 3 && (a == Kind::Long || b == Kind::Long))
        return Kind::Double; // a Long and a Single make a Double
    static constexpr Kind kByRank[] = {Kind::Integer, Kind::Integer, Kind::Long, Kind::Single,
                                       Kind::Double};
    return kByRank[r];
}

Kind WholeKind(const Value& a, const Value& b) {
    return Rank(a.kind) == 1 && Rank(b.kind) == 1 ? Kind::Integer : Kind::Long;
}

int Compare(const Value& a, const Value& b) {
    if ((a.kind == Kind::String || a.kind == Kind::Empty) &&
        (b.kind == Kind::String || b.kind == Kind::Empty) &&
        (a.kind == Kind::String || b.kind == Kind::String)) {
        // Binary comparison of the code page 1252 bytes.
        const std::string& x = a.text;
        const std::string& y = b.text;
        size_t n = std::min(x.size(), y.size());
        for (size_t i = 0; i < n; ++i) {
            auto cx = static_cast<unsigned char>(x[i]), cy = static_cast<unsigned char>(y[i]);
            if (cx != cy)
                return cx < cy ? -1 : 1;
        }
        return x.size() == y.size() ? 0 : x.size() < y.size() ? -1 : 1;
    }
    double x = ToNumber(a), y = ToNumber(b);
    return x == y ? 0 : x < y ? -1 : 1;
}

// Code page 1252 letters: A-Z, the accented capitals 0xC0-0xDE but 0xD7, and the three
// letters with a caron or ligature of 0x8A, 0x8C, 0x8E and their small forms, and Y diaeresis.
char ToUpper(char ch) {
    auto c = static_cast<unsigned char>(ch);
    if ((c >= 'a' && c <= 'z') || (c >= 0xE0 && c <= 0xFE && c != 0xF7))
        return static_cast<char>(c - 0x20);
    if (c == 0x9A || c == 0x9C || c == 0x9E)
        return static_cast<char>(c - 0x10);
    if (c == 0xFF)
        return static_cast<char>(0x9F);
    return ch;
}

char ToLower(char ch) {
    auto c = static_cast<unsigned char>(ch);
    if ((c >= 'A' && c <= 'Z') || (c >= 0xC0 && c <= 0xDE && c != 0xD7))
        return static_cast<char>(c + 0x20);
    if (c == 0x8A || c == 0x8C || c == 0x8E)
        return static_cast<char>(c + 0x10);
    if (c == 0x9F)
        return static_cast<char>(0xFF);
    return ch;
}

// Val: the number at the start of a text, blanks anywhere skipped; 0 when none.
double ValOf(const std::string& text) {
    std::string s;
    for (char ch : text) {
        if (ch != ' ' && ch != '\t' && ch != '\n')
            s += ch;
    }
    size_t i = 0;
    double n = 0;
    if (ReadRadix(s, &i, &n) || ReadDecimal(s, &i, &n))
        return std::isfinite(n) ? n : 0;
    return 0;
}

// A count or position argument of a text function: a whole number, 5 when negative.
size_t Count(const Value& v, int32_t least) {
    int32_t n = ToLong(v);
    if (n < least)
        Throw(kErrIllegalCall);
    return static_cast<size_t>(n);
}

enum Builtin {
    B_STR,
    B_VAL,
    B_LEN,
    B_LEFT,
    B_RIGHT,
    B_MID,
    B_UCASE,
    B_LCASE,
    B_TRIM,
    B_LTRIM,
    B_RTRIM,
    B_CHR,
    B_ASC,
    B_INT,
    B_ABS,
    B_FORMAT,
    B_ERR,
    B_ERROR,
};

struct BuiltinInfo {
    const char* name;
    bool dollar; // also written with a trailing $
    size_t min, max;
};

constexpr std::array<BuiltinInfo, 18> kBuiltins = {{
    {"Str", true, 1, 1},
    {"Val", false, 1, 1},
    {"Len", false, 1, 1},
    {"Left", true, 2, 2},
    {"Right", true, 2, 2},
    {"Mid", true, 2, 3},
    {"UCase", true, 1, 1},
    {"LCase", true, 1, 1},
    {"Trim", true, 1, 1},
    {"LTrim", true, 1, 1},
    {"RTrim", true, 1, 1},
    {"Chr", true, 1, 1},
    {"Asc", false, 1, 1},
    {"Int", false, 1, 1},
    {"Abs", false, 1, 1},
    {"Format", true, 1, 2},
    {"Err", false, 0, 0},
    {"Error", true, 0, 1},
}};

bool SameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return ToLower(x) == ToLower(y);
           });
}

Value Trimmed(const std::string& s, bool left, bool right) {
    size_t begin = 0, end = s.size();
    while (left && begin < end && s[begin] == ' ')
        ++begin;
    while (right && end > begin && s[end - 1] == ' ')
        --end;
    return Value::String(s.substr(begin, end - begin));
}

// Rounds a decimal digit text (digits, with the point after pointAt of them) half away from
// zero to places digits after the point; returns the whole and fraction digits.
void RoundDecimal(double n, int places, std::string* whole, std::string* fraction) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.14e", n); // d.ddddddddddddddde±x: 15 digits
    std::string digits;
    digits += buffer[0];
    digits.append(buffer + 2, 14);
    int pointAt = std::atoi(std::strchr(buffer, 'e') + 1) + 1; // digits before the point
    // Pad so that the point and the kept places lie inside the digits.
    if (pointAt < 0) {
        digits.insert(0, static_cast<size_t>(-pointAt), '0');
        pointAt = 0;
    }
    size_t keep = static_cast<size_t>(pointAt + places);
    if (digits.size() < keep + 1)
        digits.append(keep + 1 - digits.size(), '0');
    bool up = digits[keep] >= '5';
    digits.resize(keep);
    if (up) {
        size_t i = keep;
        while (i > 0 && digits[i - 1] == '9')
            digits[--i] = '0';
        if (i == 0) {
            digits.insert(0, "1");
            ++pointAt;
        } else {
            ++digits[i - 1];
        }
    }
    *whole = digits.substr(0, static_cast<size_t>(pointAt));
    *fraction = digits.substr(static_cast<size_t>(pointAt));
    size_t nonzero = whole->find_first_not_of('0');
    whole->erase(0, nonzero == std::string::npos ? whole->size() : nonzero);
}

bool IsPlaceholder(char ch) {
    return ch == '0' || ch == '#';
}

} // namespace

std::string ErrorText(int32_t number) {
    switch (number) {
    case kErrIllegalCall: return "Illegal function call";
    case kErrDivisionByZero: return "Division by zero";
    case kErrOutOfStack: return "Out of stack space";
    case kErrObjectRequired: return "Object required";
    case kErrWrongArguments: return "Wrong number of arguments";
    default: return vb::ErrorMessage(number);
    }
}

void Throw(int32_t number) {
    throw RunError{number, ErrorText(number)};
}

double ToNumber(const Value& v) {
    if (v.kind == Kind::String) {
        double n = 0;
        if (!ParseWhole(v.text, &n))
            Throw(kErrTypeMismatch);
        return n;
    }
    return v.number;
}

std::string NumberText(double n, Kind k) {
    if (k == Kind::Integer || k == Kind::Long || (n == std::trunc(n) && std::fabs(n) < 1e15)) {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%.0f", n);
        return std::string(buffer) == "-0" ? "0" : buffer;
    }
    // Seven significant digits for a Single, fifteen for a Double; fixed notation while the
    // digits fit, else E notation; no zero before the point.
    if (!std::isfinite(n))
        Throw(kErrOverflow); // Basic has no infinite values: one is an overflow
    return vb::NumberDigitsText(n, k == Kind::Single ? 7 : 15);
}

std::string ToText(const Value& v) {
    switch (v.kind) {
    case Kind::Empty: return "";
    case Kind::String: return v.text;
    default: return NumberText(v.number, v.kind);
    }
}

int32_t ToLong(const Value& v) {
    double n = std::nearbyint(ToNumber(v)); // half to even
    if (!(n >= kLongMin && n <= kLongMax))
        Throw(kErrOverflow);
    return static_cast<int32_t>(n);
}

Value Convert(const Value& v, Kind to) {
    switch (to) {
    case Kind::Empty: return v;
    case Kind::String: return Value::String(ToText(v));
    case Kind::Integer: {
        double n = std::nearbyint(ToNumber(v));
        if (!(n >= kIntegerMin && n <= kIntegerMax))
            Throw(kErrOverflow);
        return Value{Kind::Integer, n, {}};
    }
    case Kind::Long: return Value::Long(ToLong(v));
    case Kind::Single: {
        double n = ToNumber(v);
        if (std::fabs(n) > FLT_MAX)
            Throw(kErrOverflow);
        return Value::Single(static_cast<float>(n));
    }
    case Kind::Double: return Value::Double(ToNumber(v));
    }
    return v;
}

bool IsTrue(const Value& v) {
    return ToNumber(v) != 0;
}

Value Binary(Op op, const Value& a, const Value& b) {
    switch (op) {
    case Op::Concat: return Value::String(ToText(a) + ToText(b));
    case Op::Add:
        if ((a.kind == Kind::String || a.kind == Kind::Empty) &&
            (b.kind == Kind::String || b.kind == Kind::Empty) &&
            (a.kind == Kind::String || b.kind == Kind::String))
            return Value::String(a.text + b.text);
        return Numeric(ToNumber(a) + ToNumber(b), Wider(a.kind, b.kind));
    case Op::Sub: return Numeric(ToNumber(a) - ToNumber(b), Wider(a.kind, b.kind));
    case Op::Mul: return Numeric(ToNumber(a) * ToNumber(b), Wider(a.kind, b.kind));
    case Op::Div: {
        double x = ToNumber(a), y = ToNumber(b);
        if (y == 0)
            Throw(x == 0 ? kErrOverflow : kErrDivisionByZero);
        // Integers and Singles divide to a Single, anything else to a Double.
        bool single =
            Rank(a.kind) != 2 && Rank(b.kind) != 2 && Rank(a.kind) <= 3 && Rank(b.kind) <= 3;
        return Numeric(x / y, single ? Kind::Single : Kind::Double);
    }
    case Op::IntDiv:
    case Op::Mod: {
        // Both rounded to whole numbers first; the quotient truncates toward zero and the
        // remainder takes the dividend's sign.
        int64_t x = ToLong(a), y = ToLong(b);
        if (y == 0)
            Throw(kErrDivisionByZero);
        return Numeric(static_cast<double>(op == Op::IntDiv ? x / y : x % y), WholeKind(a, b));
    }
    case Op::And:
    case Op::Or: {
        int32_t x = ToLong(a), y = ToLong(b);
        return Numeric(op == Op::And ? (x & y) : (x | y), WholeKind(a, b));
    }
    case Op::Eq: return Value::Boolean(Compare(a, b) == 0);
    case Op::Ne: return Value::Boolean(Compare(a, b) != 0);
    case Op::Lt: return Value::Boolean(Compare(a, b) < 0);
    case Op::Gt: return Value::Boolean(Compare(a, b) > 0);
    case Op::Le: return Value::Boolean(Compare(a, b) <= 0);
    case Op::Ge: return Value::Boolean(Compare(a, b) >= 0);
    case Op::Neg:
    case Op::Not: break;
    }
    return Unary(op, a);
}

Value Unary(Op op, const Value& a) {
    if (op == Op::Not)
        return Numeric(~ToLong(a), WholeKind(a, a));
    return Numeric(-ToNumber(a), Rank(a.kind) == 4 ? Kind::Double : Wider(a.kind, a.kind));
}

int FindBuiltin(std::string_view name) {
    bool dollar = !name.empty() && name.back() == '$';
    if (dollar)
        name.remove_suffix(1);
    for (size_t i = 0; i < kBuiltins.size(); ++i) {
        if (SameName(name, kBuiltins[i].name) && (!dollar || kBuiltins[i].dollar))
            return static_cast<int>(i);
    }
    return -1;
}

void BuiltinArity(int builtin, size_t* min, size_t* max) {
    *min = kBuiltins[static_cast<size_t>(builtin)].min;
    *max = kBuiltins[static_cast<size_t>(builtin)].max;
}

const char* BuiltinName(int builtin) {
    return kBuiltins[static_cast<size_t>(builtin)].name;
}

Value CallBuiltin(int builtin, const std::vector<Value>& args) {
    auto text = [&](size_t i) { return ToText(args[i]); };
    switch (builtin) {
    case B_STR: {
        double n = ToNumber(args[0]);
        Kind k = args[0].kind == Kind::String ? Kind::Double : args[0].kind;
        return Value::String((n >= 0 ? " " : "") + NumberText(n, k));
    }
    case B_VAL:
        return Value::Double(args[0].kind == Kind::String ? ValOf(args[0].text)
                                                          : ToNumber(args[0]));
    case B_LEN: return Numeric(static_cast<double>(text(0).size()), Kind::Long);
    case B_LEFT: return Value::String(text(0).substr(0, Count(args[1], 0)));
    case B_RIGHT: {
        std::string s = text(0);
        size_t n = std::min(Count(args[1], 0), s.size());
        return Value::String(s.substr(s.size() - n));
    }
    case B_MID: {
        std::string s = text(0);
        size_t start = Count(args[1], 1) - 1;
        size_t length = args.size() == 3 ? Count(args[2], 0) : std::string::npos;
        return Value::String(start >= s.size() ? "" : s.substr(start, length));
    }
    case B_UCASE:
    case B_LCASE: {
        std::string s = text(0);
        for (char& ch : s)
            ch = builtin == B_UCASE ? ToUpper(ch) : ToLower(ch);
        return Value::String(s);
    }
    case B_TRIM: return Trimmed(text(0), true, true);
    case B_LTRIM: return Trimmed(text(0), true, false);
    case B_RTRIM: return Trimmed(text(0), false, true);
    case B_CHR: {
        int32_t code = ToLong(args[0]);
        if (code < 0 || code > 255)
            Throw(kErrIllegalCall);
        return Value::String(std::string(1, static_cast<char>(code)));
    }
    case B_ASC: {
        std::string s = text(0);
        if (s.empty())
            Throw(kErrIllegalCall);
        return Value::Integer(static_cast<unsigned char>(s[0]));
    }
    case B_INT:
    case B_ABS: {
        double n = ToNumber(args[0]);
        Kind k = args[0].kind == Kind::String || args[0].kind == Kind::Empty ? Kind::Double
                                                                             : args[0].kind;
        if (args[0].kind == Kind::Empty)
            k = Kind::Integer;
        return Numeric(builtin == B_INT ? std::floor(n) : std::fabs(n), k);
    }
    case B_FORMAT: {
        double n = 0;
        if (args[0].kind == Kind::String && !ParseWhole(args[0].text, &n))
            return args[0]; // a text that is no number stays as it is
        if (args.size() == 1 || text(1).empty())
            return Value::String(ToText(args[0].kind == Kind::String ? Value::Double(n) : args[0]));
        return Value::String(FormatNumber(ToNumber(args[0]), text(1)));
    }
    default: break; // Err and Error$ belong to the machine
    }
    Throw(kErrIllegalCall);
}

std::string FormatNumber(double n, std::string_view pattern) {
    size_t point = pattern.find('.');
    std::string_view intPattern = pattern.substr(0, point);
    std::string_view fracPattern =
        point == std::string_view::npos ? std::string_view() : pattern.substr(point + 1);
    int places =
        static_cast<int>(std::count_if(fracPattern.begin(), fracPattern.end(), IsPlaceholder));
    bool thousands = false;
    size_t firstHolder = intPattern.find_first_of("0#");
    size_t lastHolder = intPattern.find_last_of("0#");
    if (firstHolder != std::string_view::npos)
        thousands = intPattern.substr(firstHolder, lastHolder - firstHolder).find(',') !=
                    std::string_view::npos;
    std::string whole, fraction;
    RoundDecimal(std::fabs(n), places, &whole, &fraction);

    // The whole digits fill the placeholders from the right; the leftmost takes the rest.
    std::string out;
    if (firstHolder == std::string_view::npos) {
        out = std::string(intPattern);
    } else {
        // Every placeholder from the first 0 on shows a digit, a zero when there is none.
        size_t firstZero = intPattern.find('0');
        size_t zeros = 0;
        if (firstZero != std::string_view::npos && firstZero <= lastHolder)
            zeros = static_cast<size_t>(std::count_if(
                intPattern.begin() + static_cast<std::ptrdiff_t>(firstZero),
                intPattern.begin() + static_cast<std::ptrdiff_t>(lastHolder) + 1, IsPlaceholder));
        std::string digits = whole;
        if (digits.size() < zeros)
            digits.insert(0, zeros - digits.size(), '0');
        if (thousands) {
            for (size_t i = digits.size(); i > 3; i -= 3)
                digits.insert(i - 3, ",");
        }
        std::string middle;
        if (thousands) {
            middle = digits;
        } else {
            size_t next = digits.size();
            for (size_t i = lastHolder + 1; i-- > firstHolder;) {
                char ch = intPattern[i];
                if (!IsPlaceholder(ch)) {
                    middle.insert(0, 1, ch);
                    continue;
                }
                if (i == firstHolder) {
                    middle.insert(0, digits.substr(0, next));
                    next = 0;
                } else if (next > 0) {
                    middle.insert(0, 1, digits[--next]);
                }
            }
        }
        out = std::string(intPattern.substr(0, firstHolder)) + middle +
              std::string(intPattern.substr(lastHolder + 1));
    }
    if (point != std::string_view::npos) {
        // Fraction digits fill the placeholders from the left; a # drops a trailing zero.
        std::string frac;
        size_t next = 0;
        for (char ch : fracPattern)
            frac += IsPlaceholder(ch) ? fraction[next++] : ch;
        size_t end = frac.size();
        for (size_t i = fracPattern.size(); i-- > 0;) {
            if (fracPattern[i] == '#' && frac[i] == '0')
                end = i;
            else if (IsPlaceholder(fracPattern[i]))
                break;
        }
        out += "." + frac.substr(0, end);
    }
    bool nonzero = whole.find_first_not_of('0') != std::string::npos ||
                   fraction.find_first_not_of('0') != std::string::npos;
    return (n < 0 && nonzero ? "-" : "") + out;
}

} // namespace veskot::basic
