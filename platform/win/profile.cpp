// profile.cpp - the WIN.INI profile services over an in-memory or file-backed profile.
//
// Offers GetProfileString, GetProfileInt and WriteProfileString, win::UseProfileFile,
// win::UseMemoryProfile and the module reset. The profile is kept as the file's own lines,
// so a rewrite changes only the lines that were written.
#include "winhost.h"
#include "wininternal.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string_view>
#include <vector>

#include <sys/stat.h>

namespace {

// ---- Lines ---------------------------------------------------------------------------------

enum class Kind {
    Comment, // blank or starting with ';'
    Section, // "[name]"
    Entry,   // "key=value"
    Other,   // anything else, kept as it stands
};

struct Parsed {
    Kind kind = Kind::Other;
    std::string_view name;  // section or key name, trimmed
    std::string_view value; // the raw text after '=' (entries only)
};

bool IsBlank(char ch) {
    return ch == ' ' || ch == '\t';
}

std::string_view Trim(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && IsBlank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

// A line holding a zero byte is never a section or an entry: no name given through the
// API (a zero-terminated text) could match it.
Parsed Parse(const std::string& text) {
    Parsed p;
    const std::string_view t = Trim(text);
    if (t.find('\0') != std::string_view::npos) {
        return p;
    }
    if (t.empty() || t.front() == ';') {
        p.kind = Kind::Comment;
    } else if (t.front() == '[') {
        // Any line opening with '[' starts a section, so a damaged header still ends the
        // section before it; the name runs to the first ']' or to the end of the line.
        p.kind = Kind::Section;
        p.name = Trim(t.substr(1, t.find(']') - 1));
    } else if (const size_t eq = t.find('='); eq != std::string_view::npos) {
        p.name = Trim(t.substr(0, eq));
        if (!p.name.empty()) {
            p.kind = Kind::Entry;
            p.value = t.substr(eq + 1);
        }
    }
    return p;
}

struct Line {
    std::string text;        // without its line break
    bool crlf = false;       // ends in "\r\n" rather than "\n"
    Kind kind = Kind::Other; // Parse(text).kind, kept so that a search skips other lines fast
};

Line MakeLine(std::string text, bool crlf) {
    const Kind kind = Parse(text).kind;
    return {std::move(text), crlf, kind};
}

// Names compare as lstrcmpi does. Neither side holds a zero byte (see Parse).
bool SameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && lstrcmpi(std::string(a).c_str(), std::string(b).c_str()) == 0;
}

// A value as Windows reports it: blanks and tabs trimmed, then one enclosing pair of
// matching double or single quotation marks dropped.
std::string_view Unquote(std::string_view value) {
    value = Trim(value);
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') &&
        value.back() == value.front()) {
        value = value.substr(1, value.size() - 2);
    }
    return value;
}

// ---- The profile -------------------------------------------------------------------------

constexpr size_t kNone = static_cast<size_t>(-1);

class Profile {
public:
    // Replaces the lines by those of a file's content; line breaks may be LF or CRLF, and
    // new lines follow the first break of the file.
    void Load(const std::string& content) {
        lines_.clear();
        lines_.reserve(static_cast<size_t>(std::count(content.begin(), content.end(), '\n')) + 1);
        crlf_ = false;
        size_t pos = 0;
        while (pos < content.size()) {
            const size_t newline = content.find('\n', pos);
            if (newline == std::string::npos) {
                lines_.push_back(MakeLine(content.substr(pos), crlf_));
                break;
            }
            const bool cr = newline > pos && content[newline - 1] == '\r';
            if (lines_.empty()) {
                crlf_ = cr;
            }
            lines_.push_back(MakeLine(content.substr(pos, newline - pos - (cr ? 1 : 0)), cr));
            pos = newline + 1;
        }
    }

    void Clear() {
        lines_.clear();
        crlf_ = false;
        path_.clear();
    }

    void SetPath(std::string path) { path_ = std::move(path); }

    // The value of the first matching key in the first matching section.
    std::optional<std::string_view> Find(std::string_view section, std::string_view key) const {
        const size_t header = FindSection(section);
        if (header == kNone) {
            return std::nullopt;
        }
        const size_t line = FindKey(header, key);
        if (line == kNone) {
            return std::nullopt;
        }
        return Parse(lines_[line].text).value;
    }

    std::vector<std::string_view> SectionNames() const {
        std::vector<std::string_view> names;
        for (const Line& line : lines_) {
            if (line.kind == Kind::Section) {
                names.push_back(Parse(line.text).name);
            }
        }
        return names;
    }

    std::vector<std::string_view> KeyNames(std::string_view section) const {
        std::vector<std::string_view> names;
        const size_t header = FindSection(section);
        if (header != kNone) {
            for (size_t i = header + 1, end = SectionEnd(header); i < end; ++i) {
                if (lines_[i].kind == Kind::Entry) {
                    names.push_back(Parse(lines_[i].text).name);
                }
            }
        }
        return names;
    }

    // Creates or replaces a key. A new key goes after the last line of its section that
    // is not a comment; a new section goes at the end, after a blank line.
    void Set(std::string_view section, std::string_view key, std::string_view value) {
        size_t header = FindSection(section);
        if (header == kNone) {
            if (!lines_.empty() && !Trim(lines_.back().text).empty()) {
                lines_.push_back(MakeLine("", crlf_));
            }
            lines_.push_back(MakeLine("[" + std::string(section) + "]", crlf_));
            header = lines_.size() - 1;
        }
        const size_t existing = FindKey(header, key);
        if (existing != kNone) {
            // The key keeps its own spelling and its line break.
            Line& line = lines_[existing];
            line.text = std::string(Parse(line.text).name) + "=" + std::string(value);
            return;
        }
        size_t after = header;
        for (size_t i = header + 1, end = SectionEnd(header); i < end; ++i) {
            if (lines_[i].kind != Kind::Comment) {
                after = i;
            }
        }
        const std::string text = std::string(key) + "=" + std::string(value);
        lines_.insert(lines_.begin() + static_cast<std::ptrdiff_t>(after + 1),
                      MakeLine(text, crlf_));
    }

    // Removes every matching key of the first matching section, in one pass however many
    // copies there are; true if one was there.
    bool DeleteKey(std::string_view section, std::string_view key) {
        const size_t header = FindSection(section);
        if (header == kNone) {
            return false;
        }
        const auto first = lines_.begin() + static_cast<std::ptrdiff_t>(header + 1);
        const auto last = lines_.begin() + static_cast<std::ptrdiff_t>(SectionEnd(header));
        const auto kept = std::remove_if(first, last, [key](const Line& line) {
            return line.kind == Kind::Entry && SameName(Parse(line.text).name, key);
        });
        const bool removed = kept != last;
        lines_.erase(kept, last);
        return removed;
    }

    // Removes every section of that name with all its lines, in one pass; true if one was
    // there.
    bool DeleteSection(std::string_view section) {
        bool inside = false; // the lines since the last header belong to a removed section
        bool removed = false;
        std::vector<Line> kept;
        kept.reserve(lines_.size());
        for (Line& line : lines_) {
            if (line.kind == Kind::Section) {
                inside = SameName(Parse(line.text).name, section);
                removed = removed || inside;
            }
            if (!inside) {
                kept.push_back(std::move(line));
            }
        }
        lines_ = std::move(kept);
        return removed;
    }

    // Rewrites the file, if there is one; a failed write leaves it as it was. False when it
    // could not be written.
    bool Save() const {
        if (path_.empty()) {
            return true;
        }
        std::string content;
        for (const Line& line : lines_) {
            content += line.text;
            content += line.crlf ? "\r\n" : "\n";
        }
        return content.size() <= win::kMaxProfileFileSize &&
               win::ReplaceFile(path_, content, nullptr);
    }

private:
    size_t FindSection(std::string_view section) const {
        for (size_t i = 0; i < lines_.size(); ++i) {
            if (lines_[i].kind == Kind::Section && SameName(Parse(lines_[i].text).name, section)) {
                return i;
            }
        }
        return kNone;
    }

    // The line after the last line of the section whose header is at header.
    size_t SectionEnd(size_t header) const {
        size_t i = header + 1;
        while (i < lines_.size() && lines_[i].kind != Kind::Section) {
            ++i;
        }
        return i;
    }

    size_t FindKey(size_t header, std::string_view key) const {
        for (size_t i = header + 1, end = SectionEnd(header); i < end; ++i) {
            if (lines_[i].kind == Kind::Entry && SameName(Parse(lines_[i].text).name, key)) {
                return i;
            }
        }
        return kNone;
    }

    std::vector<Line> lines_;
    bool crlf_ = false;
    std::string path_; // empty for the in-memory profile
};

Profile& State() {
    static Profile profile;
    return profile;
}

// ---- Copying out ---------------------------------------------------------------------------

// Copies text cut to size - 1 characters and zero-terminates it; size >= 1.
int CopyText(std::string_view text, LPSTR buffer, int size) {
    const size_t length = std::min(text.size(), static_cast<size_t>(size - 1));
    std::memmove(buffer, text.data(), length);
    buffer[length] = '\0';
    return static_cast<int>(length);
}

// Copies names each zero-terminated, then one more zero, and returns the characters
// before that last zero. A list that does not fit is cut and closed with two zeros, and
// the result is size - 2, as Windows reports it. size >= 1.
int CopyList(const std::vector<std::string_view>& names, LPSTR buffer, int size) {
    const auto capacity = static_cast<size_t>(size);
    size_t length = 0;
    for (std::string_view name : names) {
        if (length + name.size() + 2 > capacity) {
            if (capacity < 2) {
                buffer[0] = '\0';
                return 0;
            }
            // The two closing zeros take the last two bytes, over the previous name's
            // zero if that one already sits at size - 2.
            const size_t start = std::min(length, capacity - 2);
            const size_t part = std::min(name.size(), capacity - 2 - start);
            std::memcpy(buffer + start, name.data(), part);
            std::memset(buffer + start + part, 0, capacity - start - part);
            return size - 2;
        }
        std::memcpy(buffer + length, name.data(), name.size());
        length += name.size();
        buffer[length++] = '\0';
    }
    buffer[length] = '\0';
    return static_cast<int>(length);
}

// Section names, key names and values that the file format could not hold faithfully.
bool CanWriteSection(std::string_view name) {
    return name.find_first_of("]\r\n") == std::string_view::npos;
}
bool CanWriteKey(std::string_view name) {
    return !name.empty() && name.front() != ';' && name.front() != '[' &&
           name.find_first_of("=\r\n") == std::string_view::npos;
}
bool CanWriteValue(std::string_view value) {
    return value.find_first_of("\r\n") == std::string_view::npos;
}
// A line the reader takes back: "[section]" or "key=value".
bool FitsALine(std::string_view section, std::string_view key, std::string_view value) {
    return section.size() + 2 <= win::kMaxProfileLineLength &&
           key.size() + 1 + value.size() <= win::kMaxProfileLineLength;
}

// The number (from 1) of the first line longer than the reader takes, 0 when none is.
size_t FirstLongLine(std::string_view content) {
    size_t number = 1;
    for (size_t start = 0; start < content.size(); ++number) {
        size_t end = content.find('\n', start);
        if (end == std::string_view::npos)
            end = content.size();
        size_t length = end - start;
        if (length > 0 && end < content.size() && content[end - 1] == '\r')
            --length;
        if (length > win::kMaxProfileLineLength)
            return number;
        start = end + 1;
    }
    return 0;
}

} // namespace

int GetProfileString(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR buffer, int size) {
    if (buffer == nullptr || size <= 0) {
        return 0;
    }
    const Profile& profile = State();
    if (section == nullptr) {
        return CopyList(profile.SectionNames(), buffer, size);
    }
    if (key == nullptr) {
        return CopyList(profile.KeyNames(Trim(section)), buffer, size);
    }
    if (const auto value = profile.Find(Trim(section), Trim(key))) {
        return CopyText(Unquote(*value), buffer, size);
    }
    return CopyText(defaultValue == nullptr ? "" : defaultValue, buffer, size);
}

UINT GetProfileInt(LPCSTR section, LPCSTR key, int defaultValue) {
    const auto fallback = static_cast<UINT>(defaultValue);
    if (section == nullptr || key == nullptr) {
        return fallback;
    }
    const auto value = State().Find(Trim(section), Trim(key));
    if (!value) {
        return fallback;
    }
    uint32_t number = 0; // kept modulo 65536 as it grows
    for (char ch : Unquote(*value)) {
        if (ch < '0' || ch > '9') {
            break;
        }
        number = (number * 10 + static_cast<uint32_t>(ch - '0')) & 0xFFFF;
    }
    return static_cast<UINT>(number);
}

BOOL WriteProfileString(LPCSTR section, LPCSTR key, LPCSTR value) {
    if (section == nullptr) {
        return FALSE;
    }
    const std::string_view sectionName = Trim(section);
    if (!CanWriteSection(sectionName)) {
        return FALSE;
    }
    Profile& profile = State();
    if (key == nullptr) {
        return !profile.DeleteSection(sectionName) || profile.Save() ? TRUE : FALSE;
    }
    const std::string_view keyName = Trim(key);
    if (!CanWriteKey(keyName)) {
        return FALSE;
    }
    if (value == nullptr) {
        return !profile.DeleteKey(sectionName, keyName) || profile.Save() ? TRUE : FALSE;
    }
    if (!CanWriteValue(value) || !FitsALine(sectionName, keyName, value)) {
        return FALSE;
    }
    profile.Set(sectionName, keyName, value);
    return profile.Save() ? TRUE : FALSE;
}

namespace win {

bool UseProfileFile(const std::string& path, std::string* error) {
    const auto fail = [&](const std::string& reason) {
        if (error != nullptr) {
            *error = "cannot read profile file '" + path + "': " + reason;
        }
        State().Clear();
        return false;
    };
    const std::string tooLarge =
        "it is larger than " + std::to_string(kMaxProfileFileSize) + " bytes";
    if (path.empty()) {
        return fail("no file name given");
    }
    // Only a regular file is opened, so a directory or a pipe cannot block or mislead us.
    // A path that does not exist yet is an empty profile; any other failure is an error.
    std::string content;
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0) {
        if (errno != ENOENT) {
            return fail(std::strerror(errno));
        }
    } else {
        if (S_ISDIR(info.st_mode)) {
            return fail("it is a directory");
        }
        if (!S_ISREG(info.st_mode)) {
            return fail("it is not a regular file");
        }
        if (static_cast<uintmax_t>(info.st_size) > kMaxProfileFileSize) {
            return fail(tooLarge);
        }
        std::FILE* file = std::fopen(path.c_str(), "rb");
        if (file == nullptr) {
            return fail(std::strerror(errno));
        }
        // At most one byte more than the limit is read, should the file grow meanwhile.
        content.resize(kMaxProfileFileSize + 1);
        const size_t got = std::fread(content.data(), 1, content.size(), file);
        const bool failed = std::ferror(file) != 0;
        std::fclose(file);
        if (failed) {
            return fail("read error");
        }
        if (got > kMaxProfileFileSize) {
            return fail(tooLarge);
        }
        content.resize(got);
        if (const size_t line = FirstLongLine(content); line != 0) {
            return fail("line " + std::to_string(line) + " is longer than " +
                        std::to_string(kMaxProfileLineLength) + " bytes");
        }
    }
    Profile& profile = State();
    profile.Load(content);
    profile.SetPath(path);
    return true;
}

void UseMemoryProfile(std::string_view content) {
    State().Clear();
    State().Load(std::string(content));
}

namespace detail {
void ResetProfile() {
    State().Clear();
}
} // namespace detail

} // namespace win
