// scriptwords.cpp - the lexical level of the script language: words, property values,
// numbers, and the printed form of values and texts.
#include "scriptwords.h"

#include "winhost.h"

#include <cerrno>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

namespace veskot {

namespace {

bool IsBlank(char ch) {
    return ch == ' ' || ch == '\t';
}

bool IsDigit(char ch) {
    return ch >= '0' && ch <= '9';
}

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i] >= 'A' && a[i] <= 'Z' ? static_cast<char>(a[i] + ('a' - 'A')) : a[i];
        char y = b[i] >= 'A' && b[i] <= 'Z' ? static_cast<char>(b[i] + ('a' - 'A')) : b[i];
        if (x != y)
            return false;
    }
    return true;
}

std::string ByteText(char ch) {
    char text[8];
    std::snprintf(text, sizeof text, "0x%02X", static_cast<unsigned char>(ch));
    return text;
}

// What makes a line no line of a script, empty when nothing does: a control character (a tab
// is a blank), a byte that is not UTF-8, or a length beyond kMaxLineLength.
std::string LineFault(std::string_view line) {
    unsigned char bytes = 0; // every byte or'ed: 0x80 set when a byte is not ASCII
    for (const char ch : line) {
        const auto byte = static_cast<unsigned char>(ch);
        bytes |= byte;
        if ((byte >= 0x20 && byte != 0x7F) || ch == '\t')
            continue;
        if (ch == '\0')
            return "NUL byte in the line";
        if (ch == '\r')
            return "a carriage return without a line feed (lines end in LF or CR LF)";
        return "control character " + ByteText(ch) + " in the line";
    }
    if (size_t bad = bytes < 0x80 ? std::string_view::npos : win::FindNonUtf8(line);
        bad != std::string_view::npos)
        return "the line is not UTF-8 text (byte " + ByteText(line[bad]) + " at column " +
               std::to_string(bad + 1) + ")";
    if (line.size() > kMaxLineLength)
        return "the line is longer than " + std::to_string(kMaxLineLength) + " bytes";
    return "";
}

// Reads a quoted word starting at the quote at line[*pos]; leaves *pos behind the closing quote.
bool ReadQuoted(std::string_view line, size_t* pos, std::string* text, std::string* error) {
    size_t i = *pos + 1;
    while (i < line.size()) {
        // The characters up to the next quote or escape, at once.
        size_t stop = i;
        while (stop < line.size() && line[stop] != '"' && line[stop] != '\\')
            ++stop;
        text->append(line, i, stop - i);
        i = stop;
        if (i == line.size())
            break;
        if (line[i] == '"') {
            *pos = i + 1;
            return true;
        }
        if (i + 1 >= line.size())
            break;
        char next = line[i + 1];
        if (next != '"' && next != '\\') {
            *error =
                std::string("unknown escape \\") + next + " in a quoted word (only \\\" and \\\\)";
            return false;
        }
        *text += next;
        i += 2;
    }
    *error = "unterminated quoted word";
    return false;
}

// The &H notation of Basic: up to four digits make an Integer (&HFFFF is -1), more digits or
// a trailing & a Long (&H8000000F& is -2147483633).
bool ParseHex(std::string_view text, int32_t* value, std::string* error) {
    std::string_view digits = text.substr(2);
    bool isLong = !digits.empty() && digits.back() == '&';
    if (isLong)
        digits.remove_suffix(1);
    uint32_t bits = 0;
    auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), bits, 16);
    if (digits.empty() || end != digits.data() + digits.size() || ec != std::errc()) {
        *error = ec == std::errc::result_out_of_range
                     ? "hexadecimal value " + win::Excerpt(text) + " does not fit in 32 bits"
                     : "malformed hexadecimal value " + win::Excerpt(text);
        return false;
    }
    if (!isLong && digits.size() <= 4)
        *value = static_cast<int16_t>(static_cast<uint16_t>(bits));
    else
        *value = static_cast<int32_t>(bits);
    return true;
}

// Whether text is [+-]digits[.digits][(e|E)[+-]digits] with at least one digit before the
// exponent; *isReal tells whether it has a '.' or an exponent.
bool IsNumberSyntax(std::string_view text, bool* isReal) {
    size_t i = 0;
    const auto digitRun = [&] {
        size_t start = i;
        while (i < text.size() && IsDigit(text[i]))
            ++i;
        return i - start;
    };
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        ++i;
    size_t mantissa = digitRun();
    *isReal = false;
    if (i < text.size() && text[i] == '.') {
        ++i;
        mantissa += digitRun();
        *isReal = true;
    }
    if (mantissa == 0)
        return false;
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-'))
            ++i;
        if (digitRun() == 0)
            return false;
        *isReal = true;
    }
    return i == text.size();
}

} // namespace

bool SplitWords(std::string_view line, std::vector<Word>* words, std::string* error) {
    // The words already in the list take the new ones, so that a list used again for each
    // line allocates nothing once its words have held texts as long.
    size_t count = 0;
    const auto split = [&] {
        if (std::string fault = LineFault(line); !fault.empty()) {
            *error = std::move(fault);
            return false;
        }
        size_t pos = 0;
        for (;;) {
            while (pos < line.size() && IsBlank(line[pos]))
                ++pos;
            if (pos >= line.size() || line[pos] == '#')
                return true;
            if (count == words->size())
                words->emplace_back();
            Word& word = (*words)[count++];
            word.text.clear();
            word.quoted = line[pos] == '"';
            if (word.quoted) {
                if (!ReadQuoted(line, &pos, &word.text, error))
                    return false;
                if (pos < line.size() && !IsBlank(line[pos]) && line[pos] != '#') {
                    *error = "a quoted word must be followed by a blank";
                    return false;
                }
            } else {
                const size_t start = pos;
                while (pos < line.size() && !IsBlank(line[pos]) && line[pos] != '#') {
                    if (line[pos] == '"') {
                        *error = "a quote inside a word (quote the whole word)";
                        return false;
                    }
                    ++pos;
                }
                word.text.assign(line, start, pos - start);
            }
        }
    };
    const bool ok = split();
    words->resize(count);
    return ok;
}

bool ParseValue(const Word& word, vb::Value* value, std::string* error) {
    const std::string& text = word.text;
    if (word.quoted) {
        bool lossless = true;
        std::string bytes = win::Utf8ToCp1252(text, &lossless);
        if (!lossless) {
            *error =
                "text " + QuoteText(win::Excerpt(text)) + " has characters outside code page 1252";
            return false;
        }
        *value = std::move(bytes);
        return true;
    }
    if (EqualsIgnoringCase(text, "True") || EqualsIgnoringCase(text, "False")) {
        *value = EqualsIgnoringCase(text, "True");
        return true;
    }
    if (text.size() >= 2 && text[0] == '&' && (text[1] == 'H' || text[1] == 'h')) {
        int32_t number = 0;
        if (!ParseHex(text, &number, error))
            return false;
        *value = number;
        return true;
    }
    bool isReal = false;
    if (!IsNumberSyntax(text, &isReal)) {
        *error = "malformed value " + win::Excerpt(text) + " (a text is written in double quotes)";
        return false;
    }
    // from_chars takes a '-' but no '+'.
    std::string_view digits = text;
    if (digits.front() == '+')
        digits.remove_prefix(1);
    const char* first = digits.data();
    const char* last = digits.data() + digits.size();
    if (isReal) {
        // strtod, not from_chars, which not every C++ library has for reals; the syntax is
        // checked, and a value that rounds to zero or infinity is out of range as there.
        std::string copy(digits);
        char* end = nullptr;
        errno = 0;
        double real = std::strtod(copy.c_str(), &end);
        bool outOfRange = errno == ERANGE && (real == 0 || std::isinf(real));
        if (end != copy.c_str() + copy.size() || outOfRange || std::fabs(real) > FLT_MAX) {
            *error = "real " + win::Excerpt(text) + " is out of the range of a Single";
            return false;
        }
        *value = static_cast<float>(real);
        return true;
    }
    int64_t number = 0;
    auto [end, ec] = std::from_chars(first, last, number);
    if (end != last || ec != std::errc() || number < INT32_MIN || number > INT32_MAX) {
        *error = "integer " + win::Excerpt(text) + " does not fit in 32 bits";
        return false;
    }
    *value = static_cast<int32_t>(number);
    return true;
}

bool ParseInteger(std::string_view text, int64_t min, int64_t max, int64_t* value) {
    int64_t number = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (text.empty() || end != text.data() + text.size() || ec != std::errc() || number < min ||
        number > max)
        return false;
    *value = number;
    return true;
}

std::string FormatValue(const vb::Value& value) {
    if (const auto* number = std::get_if<int32_t>(&value))
        return std::to_string(*number);
    if (const auto* real = std::get_if<float>(&value)) {
        char buffer[32];
        std::snprintf(buffer, sizeof buffer, "%.7g", static_cast<double>(*real));
        return buffer;
    }
    if (const auto* flag = std::get_if<bool>(&value))
        return *flag ? "True" : "False";
    return QuoteText(win::Cp1252ToUtf8(std::get<std::string>(value)));
}

std::string QuoteText(std::string_view text) {
    std::string quoted = "\"";
    for (char ch : text) {
        if (ch == '"' || ch == '\\')
            quoted += '\\';
        quoted += ch;
    }
    quoted += '"';
    return quoted;
}

std::string HostMessage(std::string_view message, std::string_view path) {
    const size_t at = path.empty() ? std::string_view::npos : message.find(path);
    if (at == std::string_view::npos)
        return win::Cp1252ToUtf8(message);
    return win::Cp1252ToUtf8(message.substr(0, at)) + std::string(path) +
           win::Cp1252ToUtf8(message.substr(at + path.size()));
}

} // namespace veskot
