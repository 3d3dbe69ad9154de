// scriptwords.h - the words of a veskot script line and the values they write: splitting a
// line into words (blanks, "quoted words" with \" and \\, # comments), reading a property
// value as Basic code writes it, reading plain numbers, and printing values and texts.
#pragma once

#include "vbhost.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace veskot {

struct Word {
    std::string text;    // UTF-8, quotes and escapes removed
    bool quoted = false; // written in double quotes: always a text, never a keyword or "-"
};

// The longest line a script may hold, in bytes, without its line break.
constexpr size_t kMaxLineLength = 65536;

// Splits one line into words, which replace those in the list; a # outside quotes ends it.
// Returns false with a message for an unterminated quote, an unknown escape, a quote inside a
// word, a control character (a NUL byte, a carriage return), a byte that is not UTF-8 or a
// line of more than kMaxLineLength bytes.
bool SplitWords(std::string_view line, std::vector<Word>* words, std::string* error);

// A property value as Basic code writes it: True or False (any case), a decimal integer in
// 32 bits, a hexadecimal &H integer (up to four digits an Integer, with more digits or a
// trailing & a Long), a real with a '.' or an exponent (Single), or a quoted text, which is
// converted to code page 1252. Returns false with a message for anything else.
bool ParseValue(const Word& word, vb::Value* value, std::string* error);

// A decimal integer in [min, max], optionally negative; nothing else in the text.
bool ParseInteger(std::string_view text, int64_t min, int64_t max, int64_t* value);

// A value as `get` prints it: an integer in decimal, a real with "%.7g", True or False, or
// the code page 1252 text in UTF-8 and double quotes.
std::string FormatValue(const vb::Value& value);

// A UTF-8 text in double quotes with " and \ escaped.
std::string QuoteText(std::string_view text);

// A host message (code page 1252) for standard error, in UTF-8, but for the path the user
// gave, which the message may name and which keeps its bytes as they are.
std::string HostMessage(std::string_view message, std::string_view path);

} // namespace veskot
