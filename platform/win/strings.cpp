// strings.cpp - the string services of USER and KERNEL over code page 1252 texts.
//
// Offers the character classes (IsCharAlpha and friends), the lstr* family with its
// case folding, and Windows' wsprintf/wvsprintf formatter with its 1024-byte limit.
#include "win16.h"

#include <array>
#include <cstring>
#include <type_traits>

namespace {

// ---- Character classes -----------------------------------------------------------------

constexpr uint8_t kAlpha = 1;
constexpr uint8_t kUpper = 2;

struct CharTables {
    std::array<uint8_t, 256> classes{};
    std::array<uint8_t, 256> lower{}; // the lower-case partner, or the byte itself
};

constexpr CharTables MakeCharTables() {
    CharTables t;
    for (int c = 0; c < 256; ++c) {
        t.lower[c] = static_cast<uint8_t>(c);
    }
    const auto letter = [&](int c) { t.classes[c] |= kAlpha; };
    const auto pair = [&](int upper, int lower) {
        letter(upper);
        letter(lower);
        t.classes[upper] |= kUpper;
        t.lower[upper] = static_cast<uint8_t>(lower);
    };
    for (int c = 'A'; c <= 'Z'; ++c) {
        pair(c, c + 32);
    }
    pair(0x8A, 0x9A); // S caron
    pair(0x8C, 0x9C); // OE ligature
    pair(0x8E, 0x9E); // Z caron
    pair(0x9F, 0xFF); // Y diaeresis
    for (int c = 0xC0; c <= 0xDE; ++c) {
        if (c != 0xD7) { // 0xD7 and 0xF7 are the multiplication and division signs
            pair(c, c + 32);
        }
    }
    // Letters without a case partner: f hook, the ordinal indicators, micro sign, sharp s.
    for (int c : {0x83, 0xAA, 0xB5, 0xBA, 0xDF}) {
        letter(c);
    }
    return t;
}

constexpr CharTables kChars = MakeCharTables();
static_assert(kChars.classes['A'] == (kAlpha | kUpper) && kChars.classes[0xD7] == 0 &&
              kChars.classes[0xF7] == 0 && kChars.lower[0x9F] == 0xFF);

uint8_t Byte(char ch) {
    return static_cast<uint8_t>(ch);
}
bool HasClass(char ch, uint8_t mask) {
    return (kChars.classes[Byte(ch)] & mask) != 0;
}

// Compares two zero-terminated texts byte by byte after mapping each byte through fold.
template <typename Fold> int Compare(LPCSTR a, LPCSTR b, Fold fold) {
    const char* pa = a == nullptr ? "" : a;
    const char* pb = b == nullptr ? "" : b;
    for (;; ++pa, ++pb) {
        const int ca = fold(Byte(*pa));
        const int cb = fold(Byte(*pb));
        if (ca != cb || ca == 0) {
            return ca - cb;
        }
    }
}

// ---- Formatting --------------------------------------------------------------------------

constexpr int kFormatBufferSize = 1024; // bytes wsprintf may write, terminating zero included

// The formatter's destination: drops everything past the last character that fits.
class Output {
public:
    explicit Output(char* buffer) : buffer_(buffer) {}
    bool Full() const { return length_ == kFormatBufferSize - 1; }
    void Put(char ch) {
        if (!Full()) {
            buffer_[length_++] = ch;
        }
    }
    void Repeat(char ch, int count) {
        for (int i = 0; i < count && !Full(); ++i) {
            Put(ch);
        }
    }
    int Finish() {
        buffer_[length_] = '\0';
        return length_;
    }

private:
    char* buffer_;
    int length_ = 0;
};

// One conversion: %[-#0][width][.precision][l]type
struct Conversion {
    bool left = false;      // '-'
    bool alternate = false; // '#'
    bool zeroPad = false;   // '0'
    int width = 0;
    int precision = -1; // -1 when none was given
    bool isLong = false;
    char type = '\0';
};

// Reads a decimal count. Values beyond the output limit mean the same as the limit, so the
// count stops growing there and no digit string can overflow it.
int ParseCount(const char** p) {
    int value = 0;
    while (**p >= '0' && **p <= '9') {
        value = value * 10 + (**p - '0');
        if (value > kFormatBufferSize) {
            value = kFormatBufferSize;
        }
        ++*p;
    }
    return value;
}

// Parses the conversion after its '%'; *p ends past the type character (or on the
// terminating zero, which then is the type).
Conversion ParseConversion(const char** p) {
    Conversion c;
    for (;; ++*p) {
        if (**p == '-') {
            c.left = true;
        } else if (**p == '#') {
            c.alternate = true;
        } else if (**p == '0') {
            c.zeroPad = true;
        } else {
            break;
        }
    }
    c.width = ParseCount(p);
    if (**p == '.') {
        ++*p;
        c.precision = ParseCount(p);
    }
    if (**p == 'l') {
        c.isLong = true;
        ++*p;
    }
    c.type = **p;
    if (c.type != '\0') {
        ++*p;
    }
    return c;
}

// Writes body (a prefix, then digits or characters) padded to the conversion's width.
// zeros are leading zeros between prefix and body that precision asks for.
void PutField(Output& out, const Conversion& c, const char* prefix, int zeros, const char* body,
              int bodyLength, bool mayZeroPad) {
    const int prefixLength = static_cast<int>(std::strlen(prefix));
    const int pad = c.width - prefixLength - zeros - bodyLength; // may be negative
    const bool zeroPad = mayZeroPad && c.zeroPad && !c.left;
    if (!c.left && !zeroPad) {
        out.Repeat(' ', pad);
    }
    for (const char* q = prefix; *q != '\0'; ++q) {
        out.Put(*q);
    }
    out.Repeat('0', zeros + (zeroPad && pad > 0 ? pad : 0));
    for (int i = 0; i < bodyLength; ++i) {
        out.Put(body[i]);
    }
    if (c.left) {
        out.Repeat(' ', pad);
    }
}

void PutNumber(Output& out, const Conversion& c, uint32_t magnitude, bool negative) {
    const bool hex = c.type == 'x' || c.type == 'X';
    const char* digitChars = c.type == 'X' ? "0123456789ABCDEF" : "0123456789abcdef";
    const uint32_t base = hex ? 16 : 10;
    char digits[10]; // 4294967295 has ten decimal digits
    int count = 0;
    do {
        digits[sizeof digits - 1 - count++] = digitChars[magnitude % base];
        magnitude /= base;
    } while (magnitude != 0);
    const char* prefix = "";
    if (negative) {
        prefix = "-";
    } else if (hex && c.alternate) {
        prefix = c.type == 'X' ? "0X" : "0x";
    }
    const int zeros = c.precision > count ? c.precision - count : 0;
    PutField(out, c, prefix, zeros, digits + sizeof digits - count, count, true);
}

} // namespace

BOOL IsCharAlpha(char ch) {
    return HasClass(ch, kAlpha) ? TRUE : FALSE;
}

BOOL IsCharAlphaNumeric(char ch) {
    return HasClass(ch, kAlpha) || (ch >= '0' && ch <= '9') ? TRUE : FALSE;
}

BOOL IsCharUpper(char ch) {
    return HasClass(ch, kUpper) ? TRUE : FALSE;
}

// Every letter without the upper-case mark counts as lower case, partner or not.
BOOL IsCharLower(char ch) {
    return HasClass(ch, kAlpha) && !HasClass(ch, kUpper) ? TRUE : FALSE;
}

UINT AnsiLowerBuff(LPSTR text, UINT length) {
    for (UINT i = 0; i < length; ++i) {
        text[i] = static_cast<char>(kChars.lower[Byte(text[i])]);
    }
    return length;
}

int lstrcmp(LPCSTR a, LPCSTR b) {
    return Compare(a, b, [](uint8_t c) { return c; });
}

int lstrcmpi(LPCSTR a, LPCSTR b) {
    return Compare(a, b, [](uint8_t c) { return kChars.lower[c]; });
}

LPSTR lstrcpy(LPSTR dst, LPCSTR src) {
    if (dst == nullptr) {
        return nullptr;
    }
    const char* from = src == nullptr ? "" : src;
    std::memmove(dst, from, std::strlen(from) + 1);
    return dst;
}

LPSTR lstrcpyn(LPSTR dst, LPCSTR src, int size) {
    if (dst == nullptr) {
        return nullptr;
    }
    if (size <= 0) {
        return dst;
    }
    int length = 0;
    if (src != nullptr) {
        while (length < size - 1 && src[length] != '\0') {
            ++length;
        }
        std::memmove(dst, src, static_cast<size_t>(length));
    }
    dst[length] = '\0';
    return dst;
}

LPSTR lstrcat(LPSTR dst, LPCSTR src) {
    if (dst == nullptr) {
        return nullptr;
    }
    lstrcpy(dst + std::strlen(dst), src);
    return dst;
}

int lstrlen(LPCSTR text) {
    return text == nullptr ? 0 : static_cast<int>(std::strlen(text));
}

int wsprintf(LPSTR buffer, LPCSTR format, ...) {
    va_list args;
    va_start(args, format);
    const int length = wvsprintf(buffer, format, args);
    va_end(args);
    return length;
}

int wvsprintf(LPSTR buffer, LPCSTR format, va_list args) {
    // LONG and DWORD arguments arrive as int and unsigned int after promotion.
    static_assert(std::is_same_v<int32_t, int>);
    if (buffer == nullptr) {
        return 0;
    }
    Output out(buffer);
    const char* p = format == nullptr ? "" : format;
    while (*p != '\0' && !out.Full()) {
        if (*p != '%') {
            out.Put(*p++);
            continue;
        }
        ++p;
        const Conversion c = ParseConversion(&p);
        switch (c.type) {
        case '\0': // a '%' that ends the format prints nothing
            break;
        case 'd':
        case 'i': {
            const int32_t value =
                c.isLong ? va_arg(args, int32_t) : static_cast<int16_t>(va_arg(args, int));
            const uint32_t magnitude =
                value < 0 ? 0u - static_cast<uint32_t>(value) : static_cast<uint32_t>(value);
            PutNumber(out, c, magnitude, value < 0);
            break;
        }
        case 'u':
        case 'x':
        case 'X': {
            const uint32_t value = c.isLong ? static_cast<uint32_t>(va_arg(args, int32_t))
                                            : static_cast<uint16_t>(va_arg(args, int));
            PutNumber(out, c, value, false);
            break;
        }
        case 'c': {
            const char ch = static_cast<char>(va_arg(args, int) & 0xFF);
            PutField(out, c, "", 0, &ch, 1, false);
            break;
        }
        case 's': {
            const char* text = va_arg(args, const char*);
            if (text == nullptr) {
                text = "(null)";
            }
            // The precision bounds the read as well, so the text need not end within it.
            const int limit = c.precision >= 0 ? c.precision : kFormatBufferSize;
            int length = 0;
            while (length < limit && text[length] != '\0') {
                ++length;
            }
            PutField(out, c, "", 0, text, length, false);
            break;
        }
        default: // '%' itself and any unknown character stand for themselves
            out.Put(c.type);
            break;
        }
    }
    return out.Finish();
}
