// script.cpp - the script runner: one command a line, run against the host and the Windows
// stand-in, with the message queue emptied (paints included) after every command. A wrong
// script stops the run with "FILE:LINE: message"; a property error prints "error N: MESSAGE"
// and the run goes on. Event handlers set with `on` run inside the event that raises them.
#include "script.h"

#include "dateedit.h"
#include "formcode.h"
#include "library.h"
#include "scriptwords.h"
#include "vbhost.h"
#include "winhost.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <deque>
#include <istream>
#include <limits>
#include <map>
#include <new>
#include <ostream>
#include <span>
#include <sstream>
#include <stdexcept>
#include <string_view>
#include <utility>

namespace veskot {

namespace {

// A wrong script: the run ends at the line that caused it.
class ScriptError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

using Args = std::span<const Word>;

constexpr WORD kDefaultHostVersion = 0x0300;
constexpr int kMaxHandlerDepth = 8;     // handlers that raise events that run handlers ...
constexpr int kMaxHandlerRuns = 10000;  // handler runs for one command of the script
constexpr int64_t kMaxWaitMs = 3600000; // one hour of virtual time per wait
constexpr int kDefaultTextSize = 256;

struct NamedKey {
    const char* name;
    int vk;
};
constexpr std::array<NamedKey, 13> kNamedKeys = {{
    {"UP", VK_UP},
    {"DOWN", VK_DOWN},
    {"LEFT", VK_LEFT},
    {"RIGHT", VK_RIGHT},
    {"HOME", VK_HOME},
    {"END", VK_END},
    {"TAB", VK_TAB},
    {"RETURN", VK_RETURN},
    {"ESCAPE", VK_ESCAPE},
    {"BACK", VK_BACK},
    {"DELETE", VK_DELETE},
    {"SPACE", VK_SPACE},
    {"F1", VK_F1},
}};

struct KeyStroke {
    int vk;
    bool shift; // a capital letter: Shift is held around the key
};

// Key names ignore case (`up`, `Up`); a single letter is a letter key, with Shift for a
// capital.
KeyStroke ParseKey(const Word& word) {
    const std::string& name = word.text;
    for (const NamedKey& key : kNamedKeys) {
        if (name.size() > 1 && lstrcmpi(name.c_str(), key.name) == 0)
            return {key.vk, false};
    }
    if (name.size() == 1) {
        char ch = name[0];
        if (ch >= 'a' && ch <= 'z')
            return {ch - 'a' + 'A', false};
        if ((ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9'))
            return {ch, ch >= 'A'};
    }
    throw ScriptError("unknown key " + win::Excerpt(name) +
                      " (UP DOWN LEFT RIGHT HOME END TAB RETURN ESCAPE BACK DELETE SPACE F1, a "
                      "letter or a digit)");
}

// The lParam of a key message: a repeat count of 1; a release has the transition and
// previous-state bits set.
LPARAM KeyLParam(UINT message) {
    return message == WM_KEYUP ? static_cast<LPARAM>(static_cast<int32_t>(0xC0000001u)) : 1;
}

bool IsValidName(const std::string& name) {
    const auto isLetter = [](char ch) {
        return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z');
    };
    if (name.empty() || name.size() > 40 || !isLetter(name[0]))
        return false;
    for (char ch : name) {
        if (!isLetter(ch) && !(ch >= '0' && ch <= '9') && ch != '_')
            return false;
    }
    return true;
}

std::string Lower(std::string text) {
    for (char& ch : text) {
        if (ch >= 'A' && ch <= 'Z')
            ch = static_cast<char>(ch + ('a' - 'A'));
    }
    return text;
}

bool IsPlaceholder(const Word& word) {
    return !word.quoted && word.text == "-";
}

std::string Rect(const RECT& rc) {
    std::ostringstream s;
    s << rc.left << ',' << rc.top << ',' << rc.right << ',' << rc.bottom;
    return s.str();
}

// A zero-terminated code page 1252 text of at most size bytes, in UTF-8 and quotes.
std::string QuoteBytes(const char* bytes, size_t size) {
    return QuoteText(win::Cp1252ToUtf8(std::string_view(bytes, strnlen(bytes, size))));
}

// "DDDD-DD-DD" style: digits where the pattern has 'D', the pattern's character elsewhere.
bool MatchDigits(std::string_view text, std::string_view pattern, std::array<int, 3>* parts) {
    if (text.size() != pattern.size())
        return false;
    size_t part = 0;
    *parts = {0, 0, 0};
    for (size_t i = 0; i < text.size(); ++i) {
        if (pattern[i] == 'D') {
            if (text[i] < '0' || text[i] > '9')
                return false;
            (*parts)[part] = (*parts)[part] * 10 + (text[i] - '0');
        } else if (text[i] != pattern[i]) {
            return false;
        } else {
            ++part;
        }
    }
    return true;
}

class Runner {
public:
    Runner(const std::string& source, std::ostream& out, std::ostream& err)
        : source_(source), out_(out), err_(err), code_([&out] { out << "beep\n"; }) {}

    int Run(std::istream& in);
    // Runs the command of one line read (its line feed removed); false when it failed.
    bool RunLine(std::string_view line);
    void OnEvent(HCTL hctl, const std::string& event);
    void OnDialog(bool opened, int result);
    void OnHelp(const std::string& file, UINT command, DWORD data);
    int OnMessageBox(const std::string& text, const std::string& caption);

private:
    struct Command {
        const char* name;
        size_t minArgs;
        size_t maxArgs;
        void (Runner::*run)(Args);
        const char* usage;
    };
    struct Handler {
        std::vector<Word> command;
        int line; // of the `on` command
    };
    // Where a command comes from: its line, and for a handler the event that ran it.
    struct Frame {
        int line;
        std::string handler;
    };

    bool Step();
    // Runs the command on a line, if it holds one; false when it holds none or failed.
    bool Interpret(std::string_view line);
    static const Command& FindCommand(const Word& name);
    static void CheckArgs(const Command& command, size_t count);
    void Execute(const std::vector<Word>& words, const Frame& frame);
    void Report(const Frame& frame, const std::string& message);

    void RequireLibrary();
    HCTL Control(const std::string& name);
    HCTL Control(const Word& word) { return Control(word.text); }
    std::pair<HCTL, std::string> Member(const Word& word, const char* form);
    HWND Window(const Word& word) { return vb::ControlWindow(Control(word)); }
    static int64_t Number(const Word& word, int64_t min, int64_t max, const char* what);
    static std::string ToCodePage(const Word& word);
    DATEEDITDATA ReadRecord(HCTL hctl, const std::string& name);
    void PrintError(ERR err);
    void PrintHelpOutcome();
    static void Stroke(const KeyStroke& key, void (*post)(HWND, UINT, int), HWND hwnd);
    static void SendMouse(HWND hwnd, UINT message, const Word& x, const Word& y, WPARAM keys);

    void Ini(Args args);
    void WinIniChange(Args args);
    void Clock(Args args);
    void HostVersion(Args args);
    void Runtime(Args args);
    void Load(Args args);
    void New(Args args);
    void Set(Args args);
    void Get(Args args);
    void Key(Args args);
    void Press(Args args);
    void Type(Args args);
    void Mouse(Args args);
    void Click(Args args);
    void Wait(Args args);
    void Focus(Args args);
    void Method(Args args);
    void Events(Args args);
    void On(Args args);
    void Mode(Args args);
    void About(Args args);
    void Dialog(Args args);
    void Help(Args args);
    void WinText(Args args);
    void Fields(Args args);
    void State(Args args);
    void Pixel(Args args);
    void Shot(Args args);
    void Save(Args args);

    static const std::array<Command, 29> kCommands;

    std::string source_;
    std::istream* in_ = nullptr;
    std::vector<char> buffer_; // for reading a line
    int number_ = 0;           // lines read so far
    std::ostream& out_;
    std::ostream& err_;
    WORD hostVersion_ = kDefaultHostVersion;
    bool runtime_ = true;
    bool eventsOn_ = false;
    bool failed_ = false;
    bool outOfMemory_ = false;
    int depth_ = 0;
    int handlerRuns_ = 0; // since the script's command running now began
    int commandLine_ = 0; // the line of that command
    int line_ = 0;        // of the command running now
    std::map<std::pair<HCTL, std::string>, Handler> handlers_; // by control and lower-case event
    std::deque<std::vector<Word>> wordLists_; // by depth of lines run inside lines (Interpret)
    size_t interpreting_ = 0;
    FormCode code_; // the loaded form's code
};

constexpr size_t kAny = std::numeric_limits<size_t>::max();

const std::array<Runner::Command, 29> Runner::kCommands = {{
    {"ini", 3, 3, &Runner::Ini, "ini SECTION KEY VALUE|-"},
    {"wininichange", 0, 1, &Runner::WinIniChange, "wininichange [SECTION|-]"},
    {"clock", 2, 2, &Runner::Clock, "clock YYYY-MM-DD HH:MM:SS"},
    {"hostversion", 1, 1, &Runner::HostVersion, "hostversion 0xNNNN"},
    {"runtime", 1, 1, &Runner::Runtime, "runtime 0|1"},
    {"load", 0, 1, &Runner::Load, "load [FORM]"},
    {"new", 1, 6, &Runner::New, "new NAME [X Y W H] [CLASS]"},
    {"set", 2, 2, &Runner::Set, "set NAME.PROPERTY VALUE"},
    {"get", 1, 1, &Runner::Get, "get NAME.PROPERTY"},
    {"key", 2, 2, &Runner::Key, "key NAME KEY"},
    {"press", 1, 1, &Runner::Press, "press KEY"},
    {"type", 2, 2, &Runner::Type, "type NAME TEXT"},
    {"mouse", 4, 5, &Runner::Mouse, "mouse NAME down|up|move X Y [held]"},
    {"click", 3, 3, &Runner::Click, "click NAME X Y"},
    {"wait", 1, 1, &Runner::Wait, "wait MS"},
    {"focus", 1, 1, &Runner::Focus, "focus NAME"},
    {"method", 2, 2, &Runner::Method, "method NAME N"},
    {"events", 1, 1, &Runner::Events, "events on|off"},
    {"on", 2, kAny, &Runner::On, "on NAME.EVENT COMMAND... | on NAME.EVENT -"},
    {"mode", 1, 1, &Runner::Mode, "mode design|run"},
    {"about", 1, 1, &Runner::About, "about NAME"},
    {"dialog", 0, 0, &Runner::Dialog, "dialog"},
    {"help", 3, 3, &Runner::Help, "help NAME KIND INDEX"},
    {"wintext", 1, 2, &Runner::WinText, "wintext NAME [SIZE]"},
    {"fields", 1, 1, &Runner::Fields, "fields NAME"},
    {"state", 1, 1, &Runner::State, "state NAME"},
    {"pixel", 3, 3, &Runner::Pixel, "pixel NAME X Y"},
    {"shot", 1, 2, &Runner::Shot, "shot FILE.png [NAME]"},
    {"save", 1, 1, &Runner::Save, "save FORM"},
}};

// ---- Running --------------------------------------------------------------------------

int Runner::Run(std::istream& in) {
    in_ = &in;
    // A modal loop (the About box) that waits for input runs the next commands itself.
    win::SetIdleHook([this](uint32_t) { return Step(); });
    while (Step()) {
    }
    win::SetIdleHook(nullptr);
    if (failed_)
        return outOfMemory_ ? 3 : 1;
    if (in.bad()) {
        err_ << source_ << ": cannot read the script\n";
        return 2;
    }
    return 0;
}

enum class LineRead { Line, TooLong, End };

// Reads one line without its line feed into *line, through buffer, which holds the longest
// line a script may hold with a byte order mark and a carriage return beside it: the rest of
// a longer line is never read. End at the end of the input or on a read error (in.bad()).
LineRead ReadLine(std::istream& in, std::vector<char>& buffer, std::string* line) {
    buffer.resize(kMaxLineLength + 6);
    in.getline(buffer.data(), static_cast<std::streamsize>(buffer.size()));
    const auto count = static_cast<size_t>(in.gcount());
    if (in.bad() || (count == 0 && in.eof()))
        return LineRead::End;
    if (in.fail() && !in.eof())
        return LineRead::TooLong; // the buffer filled before a line feed came
    const bool delimited = !in.eof();
    line->assign(buffer.data(), delimited ? count - 1 : count);
    return LineRead::Line;
}

// Reads and runs the next command; false at the end of the script or after an error.
bool Runner::Step() {
    std::string line;
    LineRead read = LineRead::End;
    while (!failed_ && (read = ReadLine(*in_, buffer_, &line)) != LineRead::End) {
        ++number_;
        if (read == LineRead::TooLong) {
            Report({number_, ""},
                   "the line is longer than " + std::to_string(kMaxLineLength) + " bytes");
            failed_ = true;
            return false;
        }
        if (number_ == 1 && line.starts_with("\xEF\xBB\xBF"))
            line.erase(0, 3); // a UTF-8 byte order mark
        if (Interpret(line) || failed_)
            return !failed_;
    }
    return false;
}

bool Runner::Interpret(std::string_view line) {
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    // The words of the line in a list kept for its depth of nesting (a modal loop runs the
    // next lines itself), so that a line allocates nothing once its depth has held as long.
    struct Nesting {
        explicit Nesting(Runner& runner) : runner_(runner) {
            if (runner.interpreting_ == runner.wordLists_.size())
                runner.wordLists_.emplace_back();
            words = &runner.wordLists_[runner.interpreting_++];
        }
        ~Nesting() { --runner_.interpreting_; }
        Nesting(const Nesting&) = delete;
        Nesting& operator=(const Nesting&) = delete;
        Runner& runner_;
        std::vector<Word>* words;
    } nesting(*this);
    std::vector<Word>& words = *nesting.words;
    std::string error;
    Frame frame{number_, ""};
    if (!SplitWords(line, &words, &error)) {
        Report(frame, error);
        failed_ = true;
        return false;
    }
    if (words.empty())
        return false;
    handlerRuns_ = 0;
    commandLine_ = number_;
    Execute(words, frame);
    return !failed_;
}

bool Runner::RunLine(std::string_view line) {
    if (failed_)
        return false;
    ++number_;
    Interpret(line);
    return !failed_;
}

void Runner::OnDialog(bool opened, int result) {
    if (!opened)
        out_ << "dialog closed " << result << '\n';
}

void Runner::OnHelp(const std::string& file, UINT command, DWORD data) {
    if (command == HELP_CONTEXT)
        out_ << "help " << QuoteText(win::Cp1252ToUtf8(file)) << " context " << data << '\n';
}

const Runner::Command& Runner::FindCommand(const Word& name) {
    if (!name.quoted) {
        for (const Command& command : kCommands) {
            if (name.text[0] == command.name[0] && name.text == command.name)
                return command;
        }
    }
    throw ScriptError("unknown command " + win::Excerpt(name.text));
}

void Runner::CheckArgs(const Command& command, size_t count) {
    if (count < command.minArgs || count > command.maxArgs)
        throw ScriptError(std::string("wrong arguments; usage: ") + command.usage);
}

// Runs one command and empties the queue. A script error is reported here, at the frame of
// the command, so that it never unwinds through the host or the control.
void Runner::Execute(const std::vector<Word>& words, const Frame& frame) {
    int outerLine = line_;
    line_ = frame.line;
    try {
        const Command& command = FindCommand(words[0]);
        Args args(words.data() + 1, words.size() - 1);
        CheckArgs(command, args.size());
        (this->*command.run)(args);
    } catch (const ScriptError& error) {
        Report(frame, error.what());
        failed_ = true;
    } catch (const std::bad_alloc&) {
        // What failed to allocate is freed by now, so the message can be made.
        Report(frame, "out of memory");
        failed_ = true;
        outOfMemory_ = true;
    }
    if (!failed_)
        win::PumpMessages();
    line_ = outerLine;
}

void Runner::Report(const Frame& frame, const std::string& message) {
    err_ << source_ << ':' << frame.line << ": " << message;
    if (!frame.handler.empty())
        err_ << " (in the handler of " << frame.handler << ')';
    err_ << '\n';
}

// The form's own procedure for the event runs first, then the script's handler.
void Runner::OnEvent(HCTL hctl, const std::string& event) {
    if (failed_)
        return;
    // The name is read before the form's code runs (which may unload the control), and only
    // when something prints it.
    const bool named = eventsOn_ || !handlers_.empty();
    const std::string name = !named ? std::string() : hctl == 0 ? "Form" : vb::ControlName(hctl);
    if (eventsOn_)
        out_ << "event " << name << '.' << event << '\n';
    code_.OnEvent(hctl, event);
    if (failed_ || handlers_.empty())
        return;
    auto found = handlers_.find({hctl, Lower(event)});
    if (found == handlers_.end())
        return;
    Handler handler = found->second; // the handler may replace itself
    Frame frame{handler.line, name + '.' + event};
    if (depth_ >= kMaxHandlerDepth) {
        Report(frame,
               "event handlers nested more than " + std::to_string(kMaxHandlerDepth) + " deep");
        failed_ = true;
        return;
    }
    // Handlers that feed each other can run without end, nested or not: a command may set
    // off a bounded number of them.
    if (++handlerRuns_ > kMaxHandlerRuns) {
        Report(frame, "event handlers ran more than " + std::to_string(kMaxHandlerRuns) +
                          " times for the command on line " + std::to_string(commandLine_));
        failed_ = true;
        return;
    }
    ++depth_;
    Execute(handler.command, frame);
    --depth_;
}

// On one line: a line break of the text is written \n.
int Runner::OnMessageBox(const std::string& text, const std::string& caption) {
    std::string quoted = QuoteText(win::Cp1252ToUtf8(text));
    for (size_t i = quoted.find('\n'); i != std::string::npos; i = quoted.find('\n', i + 2))
        quoted.replace(i, 1, "\\n");
    out_ << "messagebox " << QuoteText(win::Cp1252ToUtf8(caption)) << ' ' << quoted << '\n';
    return IDOK;
}

// ---- Arguments ------------------------------------------------------------------------

void Runner::RequireLibrary() {
    if (!vb::IsLoaded())
        throw ScriptError("no library is loaded (a load command must come first)");
}

HCTL Runner::Control(const std::string& name) {
    RequireLibrary();
    HCTL hctl = vb::FindControl(name);
    if (hctl == 0)
        throw ScriptError("no control named " + win::Excerpt(name));
    return hctl;
}

// NAME.PROPERTY or NAME.EVENT: the control and the part behind the first dot.
std::pair<HCTL, std::string> Runner::Member(const Word& word, const char* form) {
    size_t dot = word.text.find('.');
    if (dot == std::string::npos || dot == 0 || dot + 1 == word.text.size())
        throw ScriptError(std::string("expected ") + form + ", not " + win::Excerpt(word.text));
    return {Control(word.text.substr(0, dot)), word.text.substr(dot + 1)};
}

int64_t Runner::Number(const Word& word, int64_t min, int64_t max, const char* what) {
    int64_t value = 0;
    if (!ParseInteger(word.text, min, max, &value)) {
        throw ScriptError(std::string(what) + " must be an integer from " + std::to_string(min) +
                          " to " + std::to_string(max) + ", not " + win::Excerpt(word.text));
    }
    return value;
}

std::string Runner::ToCodePage(const Word& word) {
    bool lossless = true;
    std::string bytes = win::Utf8ToCp1252(word.text, &lossless);
    if (!lossless)
        throw ScriptError("text " + QuoteText(win::Excerpt(word.text)) +
                          " has characters outside code page 1252");
    return bytes;
}

DATEEDITDATA Runner::ReadRecord(HCTL hctl, const std::string& name) {
    const void* record = vb::ControlRecord(hctl);
    if (record == nullptr || vb::ControlRecordSize(hctl) < sizeof(DATEEDITDATA))
        throw ScriptError(name + " has no DateEdit instance record");
    DATEEDITDATA data;
    std::memcpy(&data, record, sizeof data);
    return data;
}

void Runner::PrintError(ERR err) {
    out_ << "error " << err << ": " << win::Cp1252ToUtf8(vb::ErrorMessage(err)) << '\n';
}

// ---- Input ----------------------------------------------------------------------------

// Key down (with Shift for a capital), the queue emptied so that TranslateMessage makes the
// character, then key up; the caller empties the queue again.
void Runner::Stroke(const KeyStroke& key, void (*post)(HWND, UINT, int), HWND hwnd) {
    if (key.shift)
        post(hwnd, WM_KEYDOWN, VK_SHIFT);
    post(hwnd, WM_KEYDOWN, key.vk);
    win::PumpMessages();
    post(hwnd, WM_KEYUP, key.vk);
    if (key.shift)
        post(hwnd, WM_KEYUP, VK_SHIFT);
}

void Runner::SendMouse(HWND hwnd, UINT message, const Word& x, const Word& y, WPARAM keys) {
    POINT point{static_cast<int16_t>(Number(x, INT16_MIN, INT16_MAX, "X")),
                static_cast<int16_t>(Number(y, INT16_MIN, INT16_MAX, "Y"))};
    ClientToScreen(hwnd, &point);
    win::InjectMouse(message, point, keys);
}

// ---- Commands -------------------------------------------------------------------------

void Runner::Ini(Args args) {
    std::string section = ToCodePage(args[0]);
    std::string key = ToCodePage(args[1]);
    if (IsPlaceholder(args[2])) {
        WriteProfileString(section.c_str(), key.c_str(), nullptr);
    } else {
        std::string value = ToCodePage(args[2]);
        WriteProfileString(section.c_str(), key.c_str(), value.c_str());
    }
}

void Runner::WinIniChange(Args args) {
    if (args.empty() || IsPlaceholder(args[0])) {
        SendMessage(HWND_BROADCAST, WM_WININICHANGE, 0, 0);
        return;
    }
    std::string section = ToCodePage(args[0]);
    SendMessage(HWND_BROADCAST, WM_WININICHANGE, 0, reinterpret_cast<LPARAM>(section.c_str()));
}

void Runner::Clock(Args args) {
    std::array<int, 3> date{};
    std::array<int, 3> time{};
    if (!MatchDigits(args[0].text, "DDDD-DD-DD", &date) ||
        !MatchDigits(args[1].text, "DD:DD:DD", &time))
        throw ScriptError("wrong arguments; usage: clock YYYY-MM-DD HH:MM:SS");
    win::LocalDateTime when{date[0], date[1], date[2], time[0], time[1], time[2]};
    if (!win::SetLocalDateTime(when))
        throw ScriptError("the clock cannot show " + win::Excerpt(args[0].text) + ' ' +
                          win::Excerpt(args[1].text));
}

void Runner::HostVersion(Args args) {
    const std::string& text = args[0].text;
    uint16_t version = 0;
    bool ok = text.size() >= 3 && text.size() <= 6 && text[0] == '0' &&
              (text[1] == 'x' || text[1] == 'X');
    if (ok) {
        auto [end, ec] = std::from_chars(text.data() + 2, text.data() + text.size(), version, 16);
        ok = end == text.data() + text.size() && ec == std::errc();
    }
    if (!ok)
        throw ScriptError("host version must be written 0xNNNN, not " + win::Excerpt(text));
    hostVersion_ = version;
}

void Runner::Runtime(Args args) {
    runtime_ = Number(args[0], 0, 1, "the run-time flag") == 1;
}

// `load` loads the library; `load FORM` loads it when it is not loaded yet, then the form,
// which replaces the controls there are. The form's path is taken as given, from the working
// directory when relative.
void Runner::Load(Args args) {
    if (args.empty() && vb::IsLoaded())
        throw ScriptError("the library is already loaded");
    if (!vb::IsLoaded()) {
        if (!vb::LoadLibrary(DateEditLibrary(), hostVersion_, runtime_)) {
            out_ << "error VBINITCC failed\n";
            return;
        }
        RegisterHelp(); // only the library's controls ask for it: a script without one reads none
    }
    if (args.empty())
        return;
    std::string error;
    if (!vb::LoadForm(args[0].text, &error))
        throw ScriptError(HostMessage(error, args[0].text));
    // Handlers of controls that went with the old form go with them.
    std::vector<HCTL> alive = vb::Controls();
    std::erase_if(handlers_, [&](const auto& item) {
        return std::find(alive.begin(), alive.end(), item.first.first) == alive.end();
    });
    code_.Load(args[0].text, err_);
    code_.Start();
    // A form that starts running gives the focus to its first control, after its Form_Load.
    if (vb::GetMode() == vb::MODE_RUN)
        vb::FocusFirstControl();
}

// `new NAME [X Y W H] [CLASS]`: a DateEdit unless a class is named.
void Runner::New(Args args) {
    RequireLibrary();
    std::string className = "DateEdit";
    if (args.size() == 2 || args.size() == 6) {
        className = args.back().text;
        args = args.first(args.size() - 1);
    }
    if (args.size() != 1 && args.size() != 5)
        throw ScriptError("wrong arguments; usage: new NAME [X Y W H] [CLASS]");
    const std::string& name = args[0].text;
    if (!IsValidName(name))
        throw ScriptError("a control name is a letter, then letters, digits or _ (at most 40), "
                          "not " +
                          win::Excerpt(name));
    int x = 0, y = 0, width = 200, height = 24;
    if (args.size() == 5) {
        x = static_cast<int>(Number(args[1], INT16_MIN, INT16_MAX, "X"));
        y = static_cast<int>(Number(args[2], INT16_MIN, INT16_MAX, "Y"));
        width = static_cast<int>(Number(args[3], 0, INT16_MAX, "W"));
        height = static_cast<int>(Number(args[4], 0, INT16_MAX, "H"));
    }
    std::string error;
    if (vb::CreateControl(className, name, x, y, width, height, &error) == 0)
        throw ScriptError(error.empty() ? "cannot create " + name : win::Cp1252ToUtf8(error));
}

void Runner::Set(Args args) {
    auto [hctl, property] = Member(args[0], "NAME.PROPERTY");
    vb::Value value;
    std::string error;
    if (!ParseValue(args[1], &value, &error))
        throw ScriptError(error);
    if (ERR err = vb::SetProperty(hctl, property, value); err != 0)
        PrintError(err);
}

void Runner::Get(Args args) {
    auto [hctl, property] = Member(args[0], "NAME.PROPERTY");
    vb::Value value;
    if (ERR err = vb::GetProperty(hctl, property, &value); err != 0)
        PrintError(err);
    else
        out_ << FormatValue(value) << '\n';
}

void Runner::Key(Args args) {
    HWND hwnd = Window(args[0]);
    Stroke(
        ParseKey(args[1]),
        [](HWND target, UINT message, int vk) {
            PostMessage(target, message, static_cast<WPARAM>(vk), KeyLParam(message));
        },
        hwnd);
}

// The keyboard as the window has it: the form takes Tab, Enter and Escape first (the focus
// moves, a button is clicked), and then only the key's release reaches the focus.
void Runner::Press(Args args) {
    KeyStroke key = ParseKey(args[0]);
    MSG msg{GetFocus(),     WM_KEYDOWN, static_cast<WPARAM>(key.vk), KeyLParam(WM_KEYDOWN),
            GetTickCount(), {0, 0}};
    if (!key.shift && vb::FormKeyMessage(msg)) {
        win::InjectKey(WM_KEYUP, key.vk);
        return;
    }
    Stroke(
        key, [](HWND, UINT message, int vk) { win::InjectKey(message, vk); }, 0);
}

void Runner::Type(Args args) {
    HWND hwnd = Window(args[0]);
    for (char ch : ToCodePage(args[1])) {
        PostMessage(hwnd, WM_CHAR, static_cast<uint8_t>(ch), 1);
        win::PumpMessages();
    }
}

void Runner::Mouse(Args args) {
    HWND hwnd = Window(args[0]);
    const std::string& action = args[1].text;
    bool held = args.size() == 5;
    if (held && (args[4].quoted || args[4].text != "held" || action != "move"))
        throw ScriptError("only a move can be marked held; usage: mouse NAME down|up|move X Y "
                          "[held]");
    if (action == "down")
        SendMouse(hwnd, WM_LBUTTONDOWN, args[2], args[3], MK_LBUTTON);
    else if (action == "up")
        SendMouse(hwnd, WM_LBUTTONUP, args[2], args[3], 0);
    else if (action == "move")
        SendMouse(hwnd, WM_MOUSEMOVE, args[2], args[3], held ? MK_LBUTTON : 0);
    else
        throw ScriptError("mouse action must be down, up or move, not " + win::Excerpt(action));
}

void Runner::Click(Args args) {
    HWND hwnd = Window(args[0]);
    SendMouse(hwnd, WM_LBUTTONDOWN, args[1], args[2], MK_LBUTTON);
    win::PumpMessages();
    SendMouse(hwnd, WM_LBUTTONUP, args[1], args[2], 0);
}

void Runner::Wait(Args args) {
    win::AdvanceClock(static_cast<uint32_t>(Number(args[0], 0, kMaxWaitMs, "MS")));
}

void Runner::Focus(Args args) {
    SetFocus(Window(args[0]));
}

void Runner::Method(Args args) {
    HCTL hctl = Control(args[0]);
    auto number = static_cast<WPARAM>(Number(args[1], 0, UINT16_MAX, "the method number"));
    vb::SendControlMessage(hctl, HM_METHOD, number, 0);
}

void Runner::Events(Args args) {
    if (args[0].text != "on" && args[0].text != "off")
        throw ScriptError("wrong arguments; usage: events on|off");
    eventsOn_ = args[0].text == "on";
}

void Runner::On(Args args) {
    auto [hctl, event] = Member(args[0], "NAME.EVENT");
    if (!vb::HasEvent(hctl, event))
        throw ScriptError(vb::ControlName(hctl) + " has no event " + event);
    std::pair<HCTL, std::string> key{hctl, Lower(event)};
    if (args.size() == 2 && IsPlaceholder(args[1])) {
        handlers_.erase(key);
        return;
    }
    std::vector<Word> command(args.begin() + 1, args.end());
    CheckArgs(FindCommand(command[0]), command.size() - 1);
    handlers_[key] = Handler{std::move(command), line_};
}

void Runner::Mode(Args args) {
    RequireLibrary();
    if (args[0].text == "design") {
        if (!vb::SetMode(vb::MODE_DESIGN))
            throw ScriptError("design mode exists only in the design environment (runtime 0 "
                              "before load)");
    } else if (args[0].text == "run") {
        bool designing = vb::GetMode() == vb::MODE_DESIGN;
        if (!vb::SetMode(vb::MODE_RUN))
            throw ScriptError("the host refused run mode");
        if (designing)
            code_.Start(); // the form starts running, as from the design environment
    } else {
        throw ScriptError("wrong arguments; usage: mode design|run");
    }
}

// Presses "..." on (About): the control answers with a popup window, which the host shows.
void Runner::About(Args args) {
    HCTL hctl = Control(args[0]);
    auto popup = static_cast<HWND>(LOWORD(
        static_cast<uint32_t>(vb::SendControlMessage(hctl, HM_INITPROPPOPUP, IPROP_ABOUT, 0))));
    if (popup == 0) {
        out_ << "popup none\n";
        return;
    }
    // The host shows the popup, which opens the About box once the queue is pumped.
    ShowWindow(popup, SW_SHOW);
    out_ << "popup shown\n";
}

// The modal dialog open now: its caption and screen rectangle, then each item with its
// rectangle in the dialog's client area, all in pixels.
void Runner::Dialog(Args) {
    HWND dialog = win::CurrentDialog();
    if (dialog == 0) {
        out_ << "dialog none\n";
        return;
    }
    auto text = [](HWND hwnd) {
        char buffer[256];
        GetWindowText(hwnd, buffer, sizeof buffer);
        return QuoteText(win::Cp1252ToUtf8(buffer));
    };
    auto box = [](int x, int y, int w, int h) {
        return std::to_string(x) + ',' + std::to_string(y) + ',' + std::to_string(w) + ',' +
               std::to_string(h);
    };
    RECT rc;
    GetWindowRect(dialog, &rc);
    out_ << "dialog " << text(dialog) << ' '
         << box(rc.left, rc.top, rc.right - rc.left, rc.bottom - rc.top) << '\n';
    POINT origin{0, 0};
    ClientToScreen(dialog, &origin);
    for (HWND item = GetWindow(dialog, GW_CHILD); item != 0; item = GetWindow(item, GW_HWNDNEXT)) {
        char className[32];
        GetClassName(item, className, sizeof className);
        GetWindowRect(item, &rc);
        out_ << static_cast<int16_t>(GetWindowWord(item, GWW_ID)) << ' ' << className << ' '
             << text(item) << ' '
             << box(rc.left - origin.x, rc.top - origin.y, rc.right - rc.left, rc.bottom - rc.top)
             << '\n';
    }
}

void Runner::Help(Args args) {
    HCTL hctl = Control(args[0]);
    auto kind = static_cast<WPARAM>(Number(args[1], 0, 255, "KIND"));
    auto index = static_cast<WPARAM>(Number(args[2], 0, 255, "INDEX"));
    vb::SendControlMessage(hctl, HM_HELP, static_cast<WPARAM>(kind | (index << 8)), 0);
    PrintHelpOutcome();
}

// What became of the last HM_HELP: a topic the control opened was printed as Windows Help
// was asked for it (OnHelp); the host's own help prints `help default`.
void Runner::PrintHelpOutcome() {
    if (vb::HelpWentToDefault())
        out_ << "help default\n";
}

void Runner::WinText(Args args) {
    HWND hwnd = Window(args[0]);
    auto size = static_cast<size_t>(args.size() == 2 ? Number(args[1], 0, UINT16_MAX, "SIZE")
                                                     : kDefaultTextSize);
    // Exactly size bytes, so that a write past the buffer is caught.
    std::vector<char> buffer(size, '\0');
    LRESULT length = SendMessage(hwnd, WM_GETTEXT, static_cast<WPARAM>(size),
                                 reinterpret_cast<LPARAM>(buffer.data()));
    out_ << length << ' ' << (size == 0 ? QuoteText("") : QuoteBytes(buffer.data(), size)) << '\n';
}

void Runner::Fields(Args args) {
    DATEEDITDATA data = ReadRecord(Control(args[0]), args[0].text);
    int count = std::clamp<int>(data.cFields, 0, MAX_FIELDS);
    for (int i = 0; i < count; ++i) {
        const FIELDREC& field = data.aFields[i];
        int kind = field.nKind;
        out_ << i << ' ';
        if (kind >= 0 && kind <= FLD_LITERAL)
            out_ << FieldKindOf(kind).pszName;
        else
            out_ << kind;
        out_ << ' ' << QuoteBytes(field.szText, sizeof field.szText) << ' ' << Rect(field.rc)
             << '\n';
    }
}

// Every field of the record in record order but aFields and the handles (hstrFormat,
// hstrLanguage, hFont): a handle's number says only in which order the host and the
// Windows stand-in made their objects; what it refers to is read through the properties.
void Runner::State(Args args) {
    const DATEEDITDATA d = ReadRecord(Control(args[0]), args[0].text);
    const DATETIMEREC& dt = d.dtValue;
    std::ostringstream s;
    s << "lReserved=" << d.lReserved << " nAlignment=" << d.nAlignment
      << " nReserved=" << d.nReserved << " nTimeResolution=" << d.nTimeResolution
      << " fNoSeconds=" << d.fNoSeconds << " nFormatOption=" << d.nFormatOption
      << " nTimeStep=" << d.nTimeStep << " rcSpinUp=" << Rect(d.rcSpinUp)
      << " rcSpinDown=" << Rect(d.rcSpinDown) << " rcText=" << Rect(d.rcText)
      << " fHasValue=" << d.fHasValue << " fUpPressed=" << d.fUpPressed
      << " fDownPressed=" << d.fDownPressed << " fHasFocus=" << d.fHasFocus
      << " fShowButtons=" << d.fShowButtons << " fLayoutStale=" << d.fLayoutStale
      << " fKeyboardEntry=" << d.fKeyboardEntry << " fWrapAround=" << d.fWrapAround
      << " fInChange=" << d.fInChange << " idLanguage=" << d.idLanguage << " dtValue=" << dt.nSecond
      << ',' << dt.nMinute << ',' << dt.nHour << ',' << dt.nDay << ',' << dt.nMonth << ','
      << dt.nYear << ',' << dt.nWeekday << ',' << dt.nYearDay << ',' << dt.nDst
      << " iCurField=" << d.iCurField << " cFields=" << d.cFields
      << " achTyped=" << QuoteBytes(d.achTyped, sizeof d.achTyped) << " iDate=" << d.iDate
      << " nReserved2=" << d.nReserved2;
    out_ << s.str() << '\n';
}

void Runner::Pixel(Args args) {
    HWND hwnd = Window(args[0]);
    int x = static_cast<int>(Number(args[1], INT16_MIN, INT16_MAX, "X"));
    int y = static_cast<int>(Number(args[2], INT16_MIN, INT16_MAX, "Y"));
    HDC hdc = GetDC(hwnd);
    COLORREF color = hdc != 0 ? GetPixel(hdc, x, y) : CLR_INVALID;
    if (hdc != 0)
        ReleaseDC(hwnd, hdc);
    if (color == CLR_INVALID) {
        out_ << "none\n";
        return;
    }
    char text[8];
    std::snprintf(text, sizeof text, "#%02X%02X%02X", GetRValue(color), GetGValue(color),
                  GetBValue(color));
    out_ << text << '\n';
}

void Runner::Shot(Args args) {
    win::Image image =
        args.size() == 2 ? win::CaptureWindow(Window(args[1])) : win::ComposeScreen();
    // A picture holds a window's part on the screen: one wholly out of view has none.
    if (image.pixels.empty())
        throw ScriptError(win::Excerpt(args[1].text) +
                          " cannot be seen: no part of it lies on the screen");
    std::string error;
    if (!win::WritePng(args[0].text, image, &error))
        throw ScriptError(HostMessage(error, args[0].text));
}

void Runner::Save(Args args) {
    RequireLibrary();
    std::string error;
    if (!vb::SaveForm(args[0].text, &error))
        throw ScriptError(HostMessage(error, args[0].text));
}

// Installs the runner as the host's event sink and message box presenter for one run, and
// resets both stand-ins before and after it.
class Session {
public:
    explicit Session(Runner* runner) {
        vb::Reset();
        win::UseVirtualClock(true);
        win::SetMessageBoxPresenter([runner](HWND, const std::string& text,
                                             const std::string& caption,
                                             UINT) { return runner->OnMessageBox(text, caption); });
        vb::SetEventSink(
            [runner](HCTL hctl, const std::string& event) { runner->OnEvent(hctl, event); });
        win::SetDialogObserver(
            [runner](HWND, bool opened, int result) { runner->OnDialog(opened, result); });
        win::SetHelpObserver([runner](const std::string& file, UINT command, DWORD data, bool) {
            runner->OnHelp(file, command, data);
        });
    }
    ~Session() {
        win::SetHelpObserver(nullptr);
        win::SetDialogObserver(nullptr);
        vb::SetEventSink(nullptr);
        win::SetMessageBoxPresenter(nullptr);
        vb::Reset();
    }
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;
};

} // namespace

int RunScript(std::istream& in, const std::string& sourceName, std::ostream& out,
              std::ostream& err) {
    Runner runner(sourceName, out, err);
    Session session(&runner);
    return runner.Run(in);
}

struct ScriptSession::State {
    State(const std::string& sourceName, std::ostream& out, std::ostream& err)
        : runner(sourceName, out, err), session(&runner) {}
    Runner runner;
    Session session;
};

ScriptSession::ScriptSession(const std::string& sourceName, std::ostream& out, std::ostream& err)
    : state_(std::make_unique<State>(sourceName, out, err)) {}

ScriptSession::~ScriptSession() = default;

bool ScriptSession::Run(const std::string& line) {
    return state_->runner.RunLine(line);
}

} // namespace veskot
