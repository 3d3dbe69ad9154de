// window.h - `veskot run` and `veskot demo`: a form in a real window with the real keyboard,
// mouse and clock, and the demo's headless tour.
#pragma once

#include <functional>
#include <ostream>
#include <string>

namespace veskot {

struct WindowOptions {
    std::string formPath;         // the form file, or
    std::string formText;         // a form given as text (the demo's)
    std::string formName;         // the name errors give for formText
    std::string iniPath;          // WIN.INI; empty: an empty one in memory
    bool design = false;          // the design environment instead of a finished program
    int scale = 2;                // every screen pixel scale x scale
    int exitAfterMs = -1;         // for tests: close by itself after this long
    std::string shotPath;         // for tests: write what the window shows when it closes
    bool printFrames = false;     // for tests: a line "frame N" for each frame shown
    std::function<void()> onLoad; // runs once the form is loaded, as Form_Load would
};

// Runs the form in a window until the window is closed. Every Change prints a status line
// (control, Text, DateSerial, TimeSerial) on out and shows it below the form. Returns the
// exit status; 1 with a message on err when the form or the window cannot be opened.
int RunWindow(const WindowOptions& options, std::ostream& out, std::ostream& err);

// Whether a display seems to be there for a window (DISPLAY or WAYLAND_DISPLAY is set).
bool DisplayAvailable();

// The demo form's start: a value in each of its four DateEdit controls.
void SetDemoValues();

// The demo without a display: a short tour of the demo form that prints what a user would
// see after each action, and writes the screen to pngPath.
int RunDemoTour(const std::string& formText, const std::string& pngPath, std::ostream& out,
                std::ostream& err);

} // namespace veskot
