// help.cpp - the Windows Help stand-in: help files registered as topic texts, WinHelp
// opening a topic by its context number in a help window, and an observer for scripts.
// Offers WinHelp and win::RegisterHelpFile, SetHelpObserver, HelpWindow, HelpTopicTitle,
// HelpTopicText.
#include "winhost.h"
#include "wininternal.h"
#include "winrecords.h"

#include <algorithm>
#include <map>
#include <sstream>
#include <string>
#include <string_view>

namespace win {
namespace {

// While a file is being read, text holds whole lines, each ended by '\n'; RegisterHelpFile cuts
// the trailing ones once the file is done.
struct Topic {
    std::string title;
    std::string text;
    // True only right after an unindented line was added, so text is then not empty and ends in
    // '\n'. AddLine relies on this.
    bool inParagraph = false; // the text ends in a line of prose that the next one continues
};

// Adds a line of the file to a topic's text. The lines of a paragraph become one line that
// the help window wraps at its own width; a blank line ends the paragraph, and an indented
// line (an example's code) keeps its own line.
void AddLine(Topic& topic, const std::string& line) {
    bool blank = line.find_first_not_of(" \t") == std::string::npos;
    bool indented = !blank && (line[0] == ' ' || line[0] == '\t');
    if (blank) {
        // After a paragraph's own line end this second '\n' makes the empty line that the window
        // shows between paragraphs.
        topic.text += '\n';
        topic.inParagraph = false;
        return;
    }
    if (topic.inParagraph && !indented) {
        // The line end becomes the space between words: "One" followed by "two" goes from "One\n"
        // to "One two\n".
        topic.text.back() = ' ';
        topic.text += line + '\n';
        return;
    }
    topic.text += line + '\n';
    // After an indented line the flag is off, so prose that follows an example starts a line of
    // its own instead of being joined to the code.
    topic.inParagraph = !indented;
}

// State shared by the window procedure, WinHelp and the functions for scripts. Title and text are
// copies of the topic shown, so registering its file again does not change an open window.
struct HelpState {
    std::map<std::string, std::map<DWORD, Topic>> files; // by upper-case file name
    HelpObserver observer;
    HWND window = 0;
    std::string title;
    std::string text;
};

HelpState& Help() {
    static HelpState state;
    return state;
}

constexpr char kHelpClass[] = "HelpViewer";

// Changes ASCII letters only, whatever the locale; other bytes stay, so names with accented
// letters must match in those exactly.
std::string Upper(std::string s) {
    for (char& c : s) {
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 0x20);
    }
    return s;
}

LRESULT HelpProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    HelpState& h = Help();
    switch (msg) {
    case WM_PAINT: {
        PAINTSTRUCT ps;
        HDC hdc = BeginPaint(hwnd, &ps);
        RECT rc;
        GetClientRect(hwnd, &rc);
        // A system colour plus one stands for a brush in FillRect, the usual Windows convention.
        FillRect(hdc, &rc, static_cast<HBRUSH>(COLOR_WINDOW + 1));
        SetBkMode(hdc, TRANSPARENT);
        InflateRect(&rc, -8, -6);
        SetTextColor(hdc, RGB(0, 0, 128));
        DrawText(hdc, h.title.c_str(), -1, &rc, DT_LEFT | DT_SINGLELINE | DT_NOPREFIX);
        // The body starts 22 pixels below the top of the title, inside the margins set above.
        rc.top = static_cast<int16_t>(rc.top + 22);
        HFONT font =
            CreateFont(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "MS Sans Serif");
        HGDIOBJ old = SelectObject(hdc, font);
        SetTextColor(hdc, GetSysColor(COLOR_WINDOWTEXT));
        DrawText(hdc, h.text.c_str(), -1, &rc, DT_LEFT | DT_WORDBREAK | DT_NOPREFIX);
        // The old font goes back first, because a GDI object must not be deleted while it is
        // selected into a device context.
        SelectObject(hdc, old);
        DeleteObject(font);
        EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_KEYDOWN:
        if (wp == VK_ESCAPE)
            DestroyWindow(hwnd);
        return 0;
    case WM_DESTROY:
        // Clears the handle only if it is this window's, so that the end of another window of the
        // class does not lose the current one.
        if (h.window == hwnd)
            h.window = 0;
        return 0;
    default: return DefWindowProc(hwnd, msg, wp, lp);
    }
}

// Opens the topic in the help window, making the window on first use.
void ShowTopic(const std::string& file, const Topic& topic) {
    HelpState& h = Help();
    // Set before the window is made or redrawn, since WM_PAINT takes what it draws from here and
    // not from the topic.
    h.title = topic.title;
    h.text = topic.text;
    if (!IsWindow(h.window)) {
        WNDCLASS wc{};
        wc.lpfnWndProc = HelpProc;
        wc.lpszClassName = kHelpClass;
        RegisterClass(&wc);
        h.window =
            CreateWindow(kHelpClass, "", WS_OVERLAPPEDWINDOW, 60, 40, 480, 320, 0, 0, 0, nullptr);
    }
    std::string caption = file + " - " + topic.title;
    SetWindowText(h.window, caption.c_str());
    ShowWindow(h.window, SW_SHOW);
    // A window that is already open still shows the previous topic; this makes it paint the new
    // one.
    InvalidateRect(h.window, nullptr, TRUE);
    SetFocus(h.window);
}

} // namespace

// Parses into a local map and stores it only at the end, so a file with an error leaves an earlier
// registration of that name untouched, and a good one replaces all its topics.
bool RegisterHelpFile(const std::string& name, const std::string& source, std::string* error) {
    std::map<DWORD, Topic> topics;
    std::string_view remaining = source;
    std::string line;
    Topic* current = nullptr;
    int number = 0;
    auto fail = [&](const std::string& what) {
        if (error)
            *error = name + ":" + std::to_string(number) + ": " + what;
        return false;
    };
    while (!remaining.empty()) {
        // Without a final '\n' find gives npos, and the minimum makes that the rest of the source.
        // For "ab" end is 2, and the next step removes 2 characters, not 3.
        const size_t end = std::min(remaining.find('\n'), remaining.size());
        line.assign(remaining.substr(0, end));
        remaining.remove_prefix(std::min(end + 1, remaining.size()));
        ++number;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // Only at the start of a line: text lines that begin with "topic " are taken as headings,
        // unless indented.
        if (line.rfind("topic ", 0) == 0) {
            std::istringstream words(line.substr(6));
            DWORD context = 0;
            std::string rest;
            if (!(words >> context) || !std::getline(words, rest))
                return fail("expected: topic CONTEXT \"TITLE\"");
            // First and last quote, so quotes inside a title are kept. For topic 12 "Saving" rest
            // begins with the space, open is 1 and close is 8, which gives six characters from
            // index 2.
            size_t open = rest.find('"'), close = rest.rfind('"');
            if (open == std::string::npos || close == open)
                return fail("the title must be in double quotes");
            if (topics.count(context))
                return fail("topic " + std::to_string(context) + " is there twice");
            // The pointer stays good while more topics are added, as a std::map does not move its
            // elements.
            current = &topics[context];
            current->title = Utf8ToCp1252(rest.substr(open + 1, close - open - 1));
            continue;
        }
        // Comment lines are dropped inside a topic too, and do not end a paragraph.
        if (!line.empty() && line[0] == '#')
            continue;
        if (current == nullptr) {
            if (line.find_first_not_of(" \t") == std::string::npos)
                continue;
            return fail("text before the first topic");
        }
        // Most lines are ASCII, the same in code page 1252: added as they are.
        const bool ascii = std::all_of(line.begin(), line.end(),
                                       [](char c) { return static_cast<unsigned char>(c) < 0x80; });
        AddLine(*current, ascii ? line : Utf8ToCp1252(line));
    }
    if (topics.empty())
        return fail("no topic");
    for (auto& [context, topic] : topics) {
        while (!topic.text.empty() && (topic.text.back() == '\n' || topic.text.back() == ' '))
            topic.text.pop_back();
    }
    Help().files[Upper(name)] = std::move(topics);
    return true;
}

void SetHelpObserver(HelpObserver observer) {
    Help().observer = std::move(observer);
}

HWND HelpWindow() {
    // Tests the handle again rather than trusting the stored value, so a window that is gone gives
    // 0.
    return IsWindow(Help().window) ? Help().window : 0;
}
std::string HelpTopicTitle() {
    // The stored title outlives the window, hence the test that one is open.
    return HelpWindow() ? Help().title : std::string();
}

// An unknown file, an unknown topic and a topic without text all give an empty string.
std::string HelpTopicText(const std::string& file, DWORD context) {
    auto& files = Help().files;
    auto f = files.find(Upper(file));
    if (f == files.end())
        return std::string();
    auto t = f->second.find(context);
    return t == f->second.end() ? std::string() : t->second.text;
}

// Registered files stay; the window is only forgotten here, not destroyed.
void detail::ResetHelp() {
    HelpState& h = Help();
    h.observer = nullptr;
    h.window = 0;
    h.title.clear();
    h.text.clear();
}

} // namespace win

BOOL WinHelp(HWND, LPCSTR helpFile, UINT command, DWORD data) {
    win::HelpState& h = win::Help();
    std::string file = helpFile ? helpFile : "";
    bool shown = false;
    if (command == HELP_CONTEXT) {
        auto f = h.files.find(win::Upper(file));
        if (f != h.files.end()) {
            auto t = f->second.find(data);
            if (t != f->second.end()) {
                win::ShowTopic(file, t->second);
                shown = true;
            }
        }
    } else if (command == HELP_QUIT && IsWindow(h.window)) {
        DestroyWindow(h.window);
        shown = true;
    }
    // The observer hears of every command, also those that did nothing, after the window has
    // changed and with the file name as the caller spelled it.
    if (h.observer)
        h.observer(file, command, data, shown);
    return shown ? TRUE : FALSE;
}
