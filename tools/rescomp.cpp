// rescomp - the resource compiler of the build: turns the control's resource sources (a
// string table and pixel-row bitmaps, both text) into a C++ file that defines the module's
// MODULERESOURCES record.
//
//   rescomp OUTPUT.cpp SYMBOL MODULE-NAME SOURCE...
//
// A source line `ID "TEXT"` is a string (UTF-8 in the source, code page 1252 in the
// output); `bitmap ID WIDTH HEIGHT COLOURS` starts a bitmap whose HEIGHT rows follow, one
// hex digit a pixel; `icon ID WIDTH HEIGHT` an icon of the same form where '.' is a
// transparent pixel; `dialog ID STYLE X Y CX CY POINTS "FONT" "CAPTION"` a dialog template
// whose `item ID CLASS STYLE X Y CX CY "TEXT"` lines follow up to `end`. '#' lines and
// blank lines are comments. Errors name file and line.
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
    bool icon = false; // '.' pixels are transparent
    std::vector<int> pixels;
};

struct DialogItem {
    long id = 0;
    std::string className, text;
    unsigned long style = 0;
    int x = 0, y = 0, cx = 0, cy = 0;
};

struct Dialog {
    unsigned id = 0;
    unsigned long style = 0;
    int x = 0, y = 0, cx = 0, cy = 0, points = 0;
    std::string font, caption;
    std::vector<DialogItem> items;
};

struct Resources {
    std::map<unsigned, std::string> strings;
    std::vector<Bitmap> bitmaps;
    std::vector<Bitmap> icons;
    std::vector<Dialog> dialogs;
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

// Splits a line into words; a word in double quotes may hold blanks and \" \\ escapes.
std::vector<std::string> Words(const std::string& text, const std::string& file, int line) {
    std::vector<std::string> words;
    size_t i = 0;
    while (i < text.size()) {
        if (text[i] == ' ' || text[i] == '\t') {
            ++i;
            continue;
        }
        if (text[i] == '"') {
            size_t end = i + 1;
            bool escaped = false;
            while (end < text.size() && (escaped || text[end] != '"')) {
                escaped = !escaped && text[end] == '\\';
                ++end;
            }
            if (end >= text.size())
                Fail(file, line, "missing closing quote");
            words.push_back(ParseQuoted(text.substr(i, end + 1 - i), 0, file, line));
            i = end + 1;
        } else {
            size_t end = text.find_first_of(" \t", i);
            if (end == std::string::npos)
                end = text.size();
            words.push_back(text.substr(i, end - i));
            i = end;
        }
    }
    return words;
}

long Number(const std::string& word, const std::string& file, int line) {
    char* end = nullptr;
    long v = std::strtol(word.c_str(), &end, 0);
    if (word.empty() || *end != 0)
        Fail(file, line, "'" + word + "' is not a number");
    return v;
}

std::string Cp1252(const std::string& text, const std::string& file, int line) {
    bool lossless = true;
    std::string cp = win::Utf8ToCp1252(text, &lossless);
    if (!lossless)
        Fail(file, line, "the text has characters outside code page 1252");
    return cp;
}

void ReadSource(const std::string& file, Resources& res) {
    std::ifstream in(file);
    if (!in)
        Fail(file, 0, "cannot be read");
    std::string text;
    int line = 0;
    Bitmap* open = nullptr;
    int rowsLeft = 0;
    Dialog* dialog = nullptr;
    while (std::getline(in, text)) {
        ++line;
        if (!text.empty() && text.back() == '\r')
            text.pop_back();
        if (rowsLeft > 0) {
            if (static_cast<int>(text.size()) != open->width)
                Fail(file, line, "a row must have " + std::to_string(open->width) + " pixels");
            for (char c : text) {
                int v = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
                if (open->icon && c == '.')
                    v = RES_TRANSPARENT;
                else if (v < 0 || v >= open->colors)
                    Fail(file, line, std::string("bad pixel '") + c + "'");
                open->pixels.push_back(v);
            }
            --rowsLeft;
            continue;
        }
        size_t first = text.find_first_not_of(" \t");
        if (first == std::string::npos || text[first] == '#')
            continue;
        std::vector<std::string> w = Words(text, file, line);
        if (dialog != nullptr) {
            if (w[0] == "end") {
                dialog = nullptr;
                continue;
            }
            if (w[0] != "item" || w.size() != 9)
                Fail(file, line, "expected: item ID CLASS STYLE X Y CX CY \"TEXT\", or end");
            DialogItem item{Number(w[1], file, line),
                            w[2],
                            Cp1252(w[8], file, line),
                            static_cast<unsigned long>(Number(w[3], file, line)),
                            static_cast<int>(Number(w[4], file, line)),
                            static_cast<int>(Number(w[5], file, line)),
                            static_cast<int>(Number(w[6], file, line)),
                            static_cast<int>(Number(w[7], file, line))};
            dialog->items.push_back(item);
            continue;
        }
        if (w[0] == "bitmap" || w[0] == "icon") {
            bool icon = w[0] == "icon";
            Bitmap b;
            b.icon = icon;
            if (w.size() != (icon ? 4u : 5u))
                Fail(file, line,
                     icon ? "expected: icon ID WIDTH HEIGHT"
                          : "expected: bitmap ID WIDTH HEIGHT 2|16");
            b.id = static_cast<unsigned>(Number(w[1], file, line));
            b.width = static_cast<int>(Number(w[2], file, line));
            b.height = static_cast<int>(Number(w[3], file, line));
            b.colors = icon ? 16 : static_cast<int>(Number(w[4], file, line));
            if (b.width <= 0 || b.height <= 0 || b.width > 256 || b.height > 256 ||
                (b.colors != 2 && b.colors != 16))
                Fail(file, line, "bad size or colour count");
            std::vector<Bitmap>& list = icon ? res.icons : res.bitmaps;
            list.push_back(b);
            open = &list.back();
            rowsLeft = b.height;
            continue;
        }
        if (w[0] == "dialog") {
            if (w.size() != 10)
                Fail(file, line, "expected: dialog ID STYLE X Y CX CY POINTS \"FONT\" \"CAPTION\"");
            Dialog d;
            d.id = static_cast<unsigned>(Number(w[1], file, line));
            d.style = static_cast<unsigned long>(Number(w[2], file, line));
            d.x = static_cast<int>(Number(w[3], file, line));
            d.y = static_cast<int>(Number(w[4], file, line));
            d.cx = static_cast<int>(Number(w[5], file, line));
            d.cy = static_cast<int>(Number(w[6], file, line));
            d.points = static_cast<int>(Number(w[7], file, line));
            d.font = Cp1252(w[8], file, line);
            d.caption = Cp1252(w[9], file, line);
            res.dialogs.push_back(d);
            dialog = &res.dialogs.back();
            continue;
        }
        long id = Number(w[0], file, line);
        if (id <= 0 || id > 0xFFFF || w.size() != 2 || text.find('"') == std::string::npos)
            Fail(file, line, "expected ID \"TEXT\" (1-65535), bitmap, icon or dialog");
        if (!res.strings.emplace(static_cast<unsigned>(id), Cp1252(w[1], file, line)).second)
            Fail(file, line, "string " + std::to_string(id) + " is defined twice");
    }
    if (rowsLeft > 0)
        Fail(file, line, "picture " + std::to_string(open->id) + " ends early");
    if (dialog != nullptr)
        Fail(file, line, "dialog " + std::to_string(dialog->id) + " has no end");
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
           const Resources& res) {
    out << "// Generated by rescomp from the control's resource sources. Do not edit.\n"
        << "#include \"win16.h\"\n\n"
        << "extern const MODULERESOURCES " << symbol << ";\n\nnamespace {\n\n"
        << "const RESSTRING kStrings[] = {\n";
    for (const auto& [id, text] : res.strings)
        out << "    {" << id << ", " << CLiteral(text) << "},\n";
    out << "};\n\n"
        << "// A module whose bitmaps all have one depth uses one of the two palettes.\n"
        << "[[maybe_unused]] const COLORREF kPalette16[16] = {\n"
        << "    RGB(0, 0, 0),     RGB(128, 0, 0),   RGB(0, 128, 0),   RGB(128, 128, 0),\n"
        << "    RGB(0, 0, 128),   RGB(128, 0, 128), RGB(0, 128, 128), RGB(192, 192, 192),\n"
        << "    RGB(128, 128, 128), RGB(255, 0, 0), RGB(0, 255, 0),   RGB(255, 255, 0),\n"
        << "    RGB(0, 0, 255),   RGB(255, 0, 255), RGB(0, 255, 255), RGB(255, 255, 255),\n"
        << "};\n[[maybe_unused]] const COLORREF kPalette2[2] = {RGB(0, 0, 0), RGB(255, 255, "
           "255)};\n\n";
    auto pixels = [&](const char* prefix, const Bitmap& b) {
        out << "const BYTE " << prefix << b.id << "[] = {";
        for (size_t i = 0; i < b.pixels.size(); ++i)
            out << (i % 28 == 0 ? "\n    " : " ") << b.pixels[i] << ",";
        out << "\n};\n";
    };
    for (const Bitmap& b : res.bitmaps)
        pixels("kBitmap", b);
    for (const Bitmap& b : res.icons)
        pixels("kIcon", b);
    out << "\nconst RESBITMAP kBitmaps[] = {\n";
    for (const Bitmap& b : res.bitmaps)
        out << "    {" << b.id << ", " << b.width << ", " << b.height << ", "
            << (b.colors == 16 ? "kPalette16" : "kPalette2") << ", " << b.colors << ", kBitmap"
            << b.id << "},\n";
    if (res.bitmaps.empty())
        out << "    {0, 0, 0, nullptr, 0, nullptr},\n";
    out << "};\n\nconst RESICON kIcons[] = {\n";
    for (const Bitmap& b : res.icons)
        out << "    {" << b.id << ", " << b.width << ", " << b.height << ", kPalette16, kIcon"
            << b.id << "},\n";
    if (res.icons.empty())
        out << "    {0, 0, 0, nullptr, nullptr},\n";
    out << "};\n\n";
    for (const Dialog& d : res.dialogs) {
        out << "const RESDLGITEM kItems" << d.id << "[] = {\n";
        for (const DialogItem& i : d.items)
            out << "    {" << i.id << ", " << CLiteral(i.className) << ", 0x" << std::hex << i.style
                << std::dec << ", " << i.x << ", " << i.y << ", " << i.cx << ", " << i.cy << ", "
                << CLiteral(i.text) << "},\n";
        if (d.items.empty())
            out << "    {0, \"\", 0, 0, 0, 0, 0, \"\"},\n";
        out << "};\n";
    }
    out << "\nconst RESDIALOG kDialogs[] = {\n";
    for (const Dialog& d : res.dialogs)
        out << "    {" << d.id << ", 0x" << std::hex << d.style << std::dec << ", " << d.x << ", "
            << d.y << ", " << d.cx << ", " << d.cy << ", " << CLiteral(d.caption) << ", "
            << d.points << ", " << CLiteral(d.font) << ", kItems" << d.id << ", " << d.items.size()
            << "},\n";
    if (res.dialogs.empty())
        out << "    {0, 0, 0, 0, 0, 0, \"\", 0, \"\", nullptr, 0},\n";
    out << "};\n\n} // namespace\n\n"
        << "const MODULERESOURCES " << symbol << " = {" << CLiteral(module) << ", kStrings, "
        << res.strings.size() << ", kBitmaps, " << res.bitmaps.size() << ", kIcons, "
        << res.icons.size() << ", kDialogs, " << res.dialogs.size() << "};\n";
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 4) {
        std::cerr << "usage: rescomp OUTPUT.cpp SYMBOL MODULE-NAME SOURCE...\n";
        return 2;
    }
    try {
        Resources res;
        for (int i = 4; i < argc; ++i)
            ReadSource(argv[i], res);
        if (res.strings.empty())
            throw Failure{"no strings: a module needs its string table"};
        std::ostringstream text;
        Write(text, argv[2], argv[3], res);
        std::ofstream out(argv[1]);
        if (!(out << text.str()))
            throw Failure{std::string(argv[1]) + ": cannot be written"};
    } catch (const Failure& f) {
        std::cerr << "rescomp: " << f.message << "\n";
        return 1;
    }
    return 0;
}
