// page.cpp - the program of the web page: runs a form in the page's canvas as `veskot run`
// runs it in a window (the demo form first), and does what the page's buttons ask: the
// design environment and back (F5 and Ctrl+Break, as its keyboard does), the United States
// or European WIN.INI, a form opened from the user's disk, the form's file to save, and
// `veskot script` commands with their output.
//
// The page calls the exported functions below while the form's loop waits for input; those
// that need the loop to end (another form, the design environment, a script) ask it to quit
// and take effect once it has.
#include "environment.h"
#include "script.h"
#include "vbhost.h"
#include "window.h"
#include "winhost.h"

#include <emscripten.h>

#include <cerrno>
#include <cstring>
#include <iostream>
#include <new>
#include <sstream>
#include <string>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

// examples/european.ini, embedded by the build.
extern const char kEuropeanWinIni[];

EM_JS(void, veskot_page_message, (const char* text),
      { Module.veskotPage.message(UTF8ToString(text)); });
EM_JS(void, veskot_page_script_done,
      (const char* out, const char* err, int status, const char* written), {
          Module.veskotPage.scriptDone(UTF8ToString(out), UTF8ToString(err), status,
                                       UTF8ToString(written));
      });

namespace {

constexpr char kFolder[] = "/forms";
constexpr char kScriptFolder[] = "/script";
constexpr char kIniPath[] = "/WIN.INI"; // outside the folder whose files the user names

enum class Request { None, Design, Open, Script };

struct Page {
    std::string formPath = std::string(kFolder) + "/demo.frm";
    bool design = false;   // the design environment, else a finished program
    bool european = false; // which WIN.INI
    Request request = Request::None;
    std::string opened; // the form file to open next
    std::string script; // the commands to run next
    std::string saved;  // the last form file written for the page to save
};

Page& P() {
    static Page page;
    return page;
}

bool WriteIni() {
    std::string error;
    if (win::ReplaceFile(kIniPath, P().european ? kEuropeanWinIni : kDefaultWinIni, &error))
        return true;
    veskot_page_message(error.c_str());
    return false;
}

void Press(int vk) {
    win::InjectKey(WM_KEYDOWN, vk);
    win::InjectKey(WM_KEYUP, vk);
}

// Ends the form's loop so that the request is taken; a form running from the design
// environment first returns to design mode (Ctrl+Break), or the loop would only do that.
void Ask(Request request) {
    P().request = request;
    if (veskot::DesignRunning())
        Press(VK_CANCEL);
    PostQuitMessage(0);
}

// Runs the script in a folder of its own, emptied first, so that the page can offer the
// files it writes (save, shot) for download: their names go to the page, one a line.
void RunScriptText(const std::string& text) {
    if (DIR* folder = ::opendir(kScriptFolder)) {
        while (const dirent* entry = ::readdir(folder)) {
            if (std::strcmp(entry->d_name, ".") != 0 && std::strcmp(entry->d_name, "..") != 0)
                ::unlink((std::string(kScriptFolder) + "/" + entry->d_name).c_str());
        }
        ::closedir(folder);
    }
    ::mkdir(kScriptFolder, 0755);
    std::istringstream in(text);
    std::ostringstream out, err;
    int status = 2;
    if (::chdir(kScriptFolder) == 0) {
        status = veskot::RunScript(in, "script", out, err);
        ::chdir("/");
    } else {
        err << "cannot use " << kScriptFolder << ": " << std::strerror(errno) << '\n';
    }
    std::string written;
    if (DIR* folder = ::opendir(kScriptFolder)) {
        while (const dirent* entry = ::readdir(folder)) {
            if (entry->d_type == DT_REG)
                written += std::string(entry->d_name) + "\n";
        }
        ::closedir(folder);
    }
    veskot_page_script_done(out.str().c_str(), err.str().c_str(), status, written.c_str());
}

// Runs forms until the page goes: each run ends for a request of the page, or when the
// form is closed (then it starts again).
void RunPage() {
    std::string error;
    if (::mkdir(kFolder, 0755) != 0 && errno != EEXIST) {
        veskot_page_message(
            (std::string("cannot make ") + kFolder + ": " + std::strerror(errno)).c_str());
        return;
    }
    if (!win::ReplaceFile(P().formPath, kDemoForm, &error)) {
        veskot_page_message(error.c_str());
        return;
    }
    std::string working = P().formPath; // the last form that loaded
    for (;;) {
        if (!WriteIni())
            return;
        veskot::WindowOptions options;
        options.formPath = P().formPath;
        options.iniPath = kIniPath;
        options.design = P().design;
        std::ostringstream err;
        int status = veskot::RunWindow(options, std::cout, err);
        if (!err.str().empty())
            veskot_page_message(err.str().c_str());
        if (status != 0) {
            if (P().formPath == working)
                return; // nothing to go back to: the message says why
            P().formPath = working;
        } else {
            working = P().formPath;
        }
        Request request = P().request;
        P().request = Request::None;
        switch (request) {
        case Request::Design: P().design = true; break;
        case Request::Open: P().formPath = P().opened; break;
        case Request::Script: RunScriptText(P().script); break;
        case Request::None: break;
        }
    }
}

} // namespace

extern "C" {

// 0: a finished program runs; 1: the design environment; 2: the form runs from it.
EMSCRIPTEN_KEEPALIVE int veskot_state() {
    return !P().design ? 0 : veskot::DesignRunning() ? 2 : 1;
}

EMSCRIPTEN_KEEPALIVE void veskot_design() {
    if (!P().design)
        Ask(Request::Design);
    else if (veskot::DesignRunning())
        Press(VK_CANCEL);
}

EMSCRIPTEN_KEEPALIVE void veskot_run() {
    if (P().design && !veskot::DesignRunning())
        Press(VK_F5);
}

// The WIN.INI of the United States (0) or Europe (1), told to every window as Windows
// tells a change of the [intl] section.
EMSCRIPTEN_KEEPALIVE void veskot_use_ini(int european) {
    P().european = european != 0;
    std::string error;
    if (!WriteIni() || !win::UseProfileFile(kIniPath, &error)) {
        if (!error.empty())
            veskot_page_message(error.c_str());
        return;
    }
    static const char kSection[] = "intl";
    PostMessage(HWND_BROADCAST, WM_WININICHANGE, 0, reinterpret_cast<LPARAM>(kSection));
}

// A form file the page has written into /forms.
EMSCRIPTEN_KEEPALIVE void veskot_open(const char* path) {
    P().opened = path;
    Ask(Request::Open);
}

EMSCRIPTEN_KEEPALIVE void veskot_script(const char* text) {
    P().script = text;
    Ask(Request::Script);
}

// The form's file as `save` writes it; its bytes at veskot_saved(), veskot_saved_size()
// of them, or an empty file and a message when it cannot be written.
EMSCRIPTEN_KEEPALIVE int veskot_save() {
    std::string error;
    if (!vb::SaveFormText(&P().saved, &error)) {
        P().saved.clear();
        veskot_page_message(error.c_str());
        return 0;
    }
    return 1;
}
EMSCRIPTEN_KEEPALIVE const char* veskot_saved() {
    return P().saved.data();
}
EMSCRIPTEN_KEEPALIVE int veskot_saved_size() {
    return static_cast<int>(P().saved.size());
}

// The form file in the page's folder.
EMSCRIPTEN_KEEPALIVE const char* veskot_form_file() {
    return P().formPath.c_str();
}

// The form's window on the screen: left, top, right, bottom.
EMSCRIPTEN_KEEPALIVE const int* veskot_form_rect() {
    static int sides[4];
    RECT rect{};
    GetWindowRect(vb::FormWindow(), &rect);
    sides[0] = rect.left;
    sides[1] = rect.top;
    sides[2] = rect.right;
    sides[3] = rect.bottom;
    return sides;
}

// A control's client area on the screen: left, top, width, height; all 0 when the form has
// no control of that name.
EMSCRIPTEN_KEEPALIVE const int* veskot_control_box(const char* name) {
    static int box[4];
    box[0] = box[1] = box[2] = box[3] = 0;
    HWND hwnd = vb::ControlWindow(vb::FindControl(name));
    if (!IsWindow(hwnd))
        return box;
    POINT origin{0, 0};
    ClientToScreen(hwnd, &origin);
    RECT client{};
    GetClientRect(hwnd, &client);
    box[0] = origin.x;
    box[1] = origin.y;
    box[2] = client.right;
    box[3] = client.bottom;
    return box;
}

} // extern "C"

// An allocation that fails anywhere ends the page's program with a message.
int main() {
    // Emscripten starts a program with every permission masked, so that the files it made
    // could not be read again; a shell's usual mask instead.
    ::umask(022);
    try {
        RunPage();
    } catch (const std::bad_alloc&) {
        veskot_page_message("out of memory");
    }
    return 0;
}
