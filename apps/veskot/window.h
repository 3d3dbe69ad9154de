// window.h - `veskot run` and `veskot demo`: a form in a real window with the real keyboard,
// mouse and clock, and the demo's headless tour.
#pragma once

#include <ostream>
#include <string>

// The program's own WIN.INI (win.ini, embedded by the build): the United States settings
// that Windows 3.1 setup writes, read by `run` and `demo` when no --ini is given.
extern const char kDefaultWinIni[];
// The demo form (examples/demo.frm, embedded by the build).
extern const char kDemoForm[];

namespace veskot {

struct WindowOptions {
    std::string formPath;     // the form file, or
    std::string formText;     // a form given as text (the demo's)
    std::string formName;     // the name errors give for formText
    std::string iniPath;      // WIN.INI; empty: kDefaultWinIni, in memory
    bool design = false;      // the design environment instead of a finished program
    int scale = 0;            // every screen pixel scale x scale; 0: the largest up to 2 that fits
    int exitAfterMs = -1;     // for tests: close by itself after this long
    std::string shotPath;     // for tests: write what the window shows when it closes
    bool printFrames = false; // for tests: a line "frame N" for each frame shown
};

// Runs the form in a window until the window is closed: its code runs (Form_Load once the
// controls exist, then the event procedures); what the code cannot run is warned about on
// err. Every Change prints a status line (control, Text, DateSerial, TimeSerial) on out and
// shows it below the form. Returns the exit status; 1 with a message on err when the form or
// the window cannot be opened.
int RunWindow(const WindowOptions& options, std::ostream& out, std::ostream& err);

// Whether a display seems to be there for a window (DISPLAY or WAYLAND_DISPLAY is set).
bool DisplayAvailable();

// The demo without a display: a short tour of the demo form, its code running, that prints
// what a user would see after each action, and writes the screen to pngPath.
int RunDemoTour(const std::string& formText, const std::string& iniPath, const std::string& pngPath,
                std::ostream& out, std::ostream& err);

} // namespace veskot
