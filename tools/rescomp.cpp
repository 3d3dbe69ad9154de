// rescomp - the resource compiler of the build: turns the control's resource sources (a
// string table and pixel-row bitmaps, both text) into a C++ file that defines the module's
// MODULERESOURCES record.
//
//   rescomp OUTPUT.cpp SYMBOL MODULE-NAME SOURCE...
//
// A source line `ID "TEXT"` is a string (UTF-8 in the source, code page 1252 in the
// output); `bitmap ID WIDTH HEIGHT COLOURS` starts a bitmap whose HEIGHT rows follow, one
// hex digit a pixel. '#' lines and blank lines are comments. Errors name file and line.
#include "winhost.h"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct Bitmap {
    unsigned id = 0;
    int width = 0, height = 0, colors = 0;
    std::vector<int> pixels;
};

struct Failure {
    std::string message;
};

[[noreturn]] void Fail(const std::string& file, int line, const std::string& what) {
    throw Failure{file + ":" + std::to_string(line) + ": " + what};
}

std::string ParseQuoted(const std::string& text, size_t pos, const std::string& file, int line) {
    if (pos >= text.size() || text[pos] != '"')
        Fail(file, line, "a string must be written in double quotes");
    std::string out;
    for (size_t i = pos + 1; i < text.size(); ++i) {
        char c = text[i];
        if (c == '"') {
            if (text.find_first_not_of(" \t\r", i + 1) != std::string::npos)
                Fail(file, line, "text after the closing quote");
            return out;
        }
        if (c == '\\') {
            if (i + 1 >= text.size() || (text[i + 1] != '"' && text[i + 1] != '\\'))
                Fail(file, line, "only \\\" and \\\\ are escapes");
            c = text[++i];
        }
        out += c;
    }
    Fail(file, line, "missing closing quote");
}

void ReadSource(const std::string& file, std::map<unsigned, std::string>& strings,
                std::vector<Bitmap>& bitmaps) {
    std::ifstream in(file);
    if (!in)
        Fail(file, 0, "cannot be read");
    std::string text;
    int line = 0;
    Bitmap* open = nullptr;
    int rowsLeft = 0;
    while (std::getline(in, text)) {
        ++line;
        if (!text.empty() && text.back() == '\r')
            text.pop_back();
        if (rowsLeft > 0) {
            if (static_cast<int>(text.size()) != open->width)
                Fail(file, line,
                     "a bitmap row must have " + std::to_string(open->width) + " pixels");
            for (char c : text) {
                int v = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
                if (v < 0 || v >= open->colors)
                    Fail(file, line, std::string("bad pixel '") + c + "'");
                open->pixels.push_back(v);
            }
            --rowsLeft;
            continue;
        }
        size_t first = text.find_first_not_of(" \t");
        if (first == std::string::npos || text[first] == '#')
            continue;
        std::istringstream words(text);
        std::string head;
        words >> head;
        if (head == "bitmap") {
            Bitmap b;
            if (!(words >> b.id >> b.width >> b.height >> b.colors) || b.width <= 0 ||
                b.height <= 0 || b.width > 256 || b.height > 256 ||
                (b.colors != 2 && b.colors != 16))
                Fail(file, line, "expected: bitmap ID WIDTH HEIGHT 2|16");
            bitmaps.push_back(b);
            open = &bitmaps.back();
            rowsLeft = b.height;
            continue;
        }
        char* end = nullptr;
        unsigned long id = std::strtoul(head.c_str(), &end, 10);
        if (head.empty() || *end != 0 || id == 0 || id > 0xFFFF)
            Fail(file, line, "expected a string id (1-65535) or 'bitmap'");
        size_t quote = text.find('"');
        std::string value =
            ParseQuoted(text, quote == std::string::npos ? text.size() : quote, file, line);
        bool lossless = true;
        std::string cp = win::Utf8ToCp1252(value, &lossless);
        if (!lossless)
            Fail(file, line, "the text has characters outside code page 1252");
        if (!strings.emplace(static_cast<unsigned>(id), cp).second)
            Fail(file, line, "string " + std::to_string(id) + " is defined twice");
    }
    if (rowsLeft > 0)
        Fail(file, line, "bitmap " + std::to_string(open->id) + " ends early");
}

std::string CLiteral(const std::string& bytes) {
    std::string out = "\"";
    for (unsigned char c : bytes) {
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c >= 0x20 && c < 0x7F && c != '?') {
            out += static_cast<char>(c);
        } else {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\%03o", c);
            out += buf;
        }
    }
    return out + "\"";
}

void Write(std::ostream& out, const std::string& symbol, const std::string& module,
           const std::map<unsigned, std::string>& strings, const std::vector<Bitmap>& bitmaps) {
    out << "// Generated by rescomp from the control's resource sources. Do not edit.\n"
        << "#include \"win16.h\"\n\n"
        << "extern const MODULERESOURCES " << symbol << ";\n\nnamespace {\n\n"
        << "const RESSTRING kStrings[] = {\n";
    for (const auto& [id, text] : strings)
        out << "    {" << id << ", " << CLiteral(text) << "},\n";
    out << "};\n\n"
        << "const COLORREF kPalette16[16] = {\n"
        << "    RGB(0, 0, 0),     RGB(128, 0, 0),   RGB(0, 128, 0),   RGB(128, 128, 0),\n"
        << "    RGB(0, 0, 128),   RGB(128, 0, 128), RGB(0, 128, 128), RGB(192, 192, 192),\n"
        << "    RGB(128, 128, 128), RGB(255, 0, 0), RGB(0, 255, 0),   RGB(255, 255, 0),\n"
        << "    RGB(0, 0, 255),   RGB(255, 0, 255), RGB(0, 255, 255), RGB(255, 255, 255),\n"
        << "};\nconst COLORREF kPalette2[2] = {RGB(0, 0, 0), RGB(255, 255, 255)};\n\n";
    for (const Bitmap& b : bitmaps) {
        out << "const BYTE kBitmap" << b.id << "[] = {";
        for (size_t i = 0; i < b.pixels.size(); ++i)
            out << (i % 28 == 0 ? "\n    " : " ") << b.pixels[i] << ",";
        out << "\n};\n";
    }
    out << "\nconst RESBITMAP kBitmaps[] = {\n";
    for (const Bitmap& b : bitmaps)
        out << "    {" << b.id << ", " << b.width << ", " << b.height << ", "
            << (b.colors == 16 ? "kPalette16" : "kPalette2") << ", " << b.colors << ", kBitmap"
            << b.id << "},\n";
    if (bitmaps.empty())
        out << "    {0, 0, 0, nullptr, 0, nullptr},\n";
    out << "};\n\n} // namespace\n\n"
        << "const MODULERESOURCES " << symbol << " = {" << CLiteral(module) << ", kStrings, "
        << strings.size() << ", kBitmaps, " << bitmaps.size() << "};\n";
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::cerr << "usage: rescomp OUTPUT.cpp SYMBOL MODULE-NAME SOURCE...\n";
        return 2;
    }
    try {
        std::map<unsigned, std::string> strings;
        std::vector<Bitmap> bitmaps;
        for (int i = 4; i < argc; ++i)
            ReadSource(argv[i], strings, bitmaps);
        if (strings.empty())
            throw Failure{"no strings: a module needs its string table"};
        std::ostringstream text;
        Write(text, argv[2], argv[3], strings, bitmaps);
        std::ofstream out(argv[1]);
        if (!(out << text.str()))
            throw Failure{std::string(argv[1]) + ": cannot be written"};
    } catch (const Failure& f) {
        std::cerr << "rescomp: " << f.message << "\n";
        return 1;
    }
    return 0;
}
