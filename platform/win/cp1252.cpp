// cp1252.cpp - conversions between code page 1252 bytes, Unicode and UTF-8.
//
// Offers win::Cp1252ToUnicode, win::Cp1252ToUtf8, win::Utf8ToCp1252 and win::FindNonUtf8. The five
// bytes the code page leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) stand for the C1 controls of
// the same value, so every byte survives a round trip through UTF-8.
#include "winhost.h"

#include <array>

namespace win {
namespace {

// Unicode for bytes 0x80-0x9F; the rest of the code page equals Latin-1.
constexpr std::array<char32_t, 32> kBytes80To9F = {
    /* 80 */ 0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    /* 88 */ 0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
    /* 90 */ 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    /* 98 */ 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};
static_assert(kBytes80To9F[0x80 - 0x80] == 0x20AC && kBytes80To9F[0x9F - 0x80] == 0x0178);

void AppendUtf8(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        // Every code page 1252 character lies in the Basic Multilingual Plane.
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

// Decodes one well-formed UTF-8 sequence at text[pos] (no overlong forms, no surrogates,
// nothing above U+10FFFF). Returns its length, or 0 when the byte at pos starts none.
size_t DecodeUtf8(std::string_view text, size_t pos, char32_t* cp) {
    const auto byte = [&](size_t i) { return static_cast<uint8_t>(text[pos + i]); };
    const uint8_t lead = byte(0);
    size_t length;
    char32_t value;
    char32_t minimum;
    if (lead < 0x80) {
        *cp = lead;
        return 1;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        value = lead & 0x1F;
        minimum = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        value = lead & 0x0F;
        minimum = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        value = lead & 0x07;
        minimum = 0x10000;
    } else {
        return 0;
    }
    if (text.size() - pos < length) {
        return 0;
    }
    for (size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80) {
            return 0;
        }
        value = (value << 6) | (byte(i) & 0x3F);
    }
    if (value < minimum || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
        return 0;
    }
    *cp = value;
    return length;
}

// The code page 1252 byte of a code point, or -1 when it has none.
int UnicodeToCp1252(char32_t cp) {
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF)) {
        return static_cast<int>(cp);
    }
    for (size_t i = 0; i < kBytes80To9F.size(); ++i) {
        if (kBytes80To9F[i] == cp) {
            return static_cast<int>(0x80 + i);
        }
    }
    return -1;
}

} // namespace

char32_t Cp1252ToUnicode(uint8_t byte) {
    if (byte >= 0x80 && byte <= 0x9F) {
        return kBytes80To9F[byte - 0x80];
    }
    return byte;
}

std::string Cp1252ToUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char ch : text) {
        AppendUtf8(out, Cp1252ToUnicode(static_cast<uint8_t>(ch)));
    }
    return out;
}

std::string Utf8ToCp1252(std::string_view text, bool* lossless) {
    std::string out;
    out.reserve(text.size());
    bool exact = true;
    size_t pos = 0;
    while (pos < text.size()) {
        // A run of ASCII is the same in both: copied at once.
        size_t ascii = pos;
        while (ascii < text.size() && static_cast<uint8_t>(text[ascii]) < 0x80)
            ++ascii;
        out.append(text.substr(pos, ascii - pos));
        pos = ascii;
        if (pos == text.size())
            break;
        char32_t cp = 0;
        const size_t length = DecodeUtf8(text, pos, &cp);
        const int byte = length == 0 ? -1 : UnicodeToCp1252(cp);
        if (byte < 0) {
            out += '?';
            exact = false;
        } else {
            out += static_cast<char>(byte);
        }
        // A malformed byte is replaced on its own; decoding resumes at the next byte.
        pos += length == 0 ? 1 : length;
    }
    if (lossless != nullptr) {
        *lossless = exact;
    }
    return out;
}

size_t FindNonUtf8(std::string_view text) {
    size_t pos = 0;
    while (pos < text.size()) {
        if (static_cast<uint8_t>(text[pos]) < 0x80) { // ASCII, the common case, without decoding
            ++pos;
            continue;
        }
        char32_t cp = 0;
        const size_t length = DecodeUtf8(text, pos, &cp);
        if (length == 0) {
            return pos;
        }
        pos += length;
    }
    return std::string_view::npos;
}

std::string Excerpt(std::string_view text) {
    constexpr size_t kWhole = 40; // bytes shown whole
    constexpr size_t kStart = 32; // bytes shown of a longer text
    if (text.size() <= kWhole) {
        return std::string(text);
    }
    size_t cut = kStart;
    while (cut > kStart - 3 && (static_cast<unsigned char>(text[cut]) & 0xC0) == 0x80) {
        --cut; // a UTF-8 sequence is at most four bytes long
    }
    return std::string(text.substr(0, cut)) + "... (" + std::to_string(text.size()) + " bytes)";
}

} // namespace win
