// main.cpp - the veskot command: parses the command line with CLI11 and runs the chosen
// subcommand: `demo` (the demo form, in a window or as a headless tour), `run FORM` (a form
// in a window) and `script FILE|-` (a headless script).
#include "script.h"
#include "window.h"

#include <CLI/CLI.hpp>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <new>
#include <string>

#include <sys/stat.h>

namespace {

// Registers the subcommands with CLI11, lets the parse fill one Commands object, then passes the
// filled values to the script or window runner. The runner's result becomes the exit status,
// except that a demo whose window fails goes on to the headless tour and returns the tour's
// status. Options must be registered before the parse, and the Commands fields mean nothing until
// it has succeeded. The help text below is written by hand, so a command changed in the script
// runner's table needs its line changed here too.
constexpr const char* kScriptFooter =
    R"(A script has one command a line; # starts a comment; a word with blanks is
written in double quotes, with \" and \\ inside. It starts with no library loaded,
host version 0x0300, run-time flag 1, an empty WIN.INI, the real date and time and a
tick clock that moves only with `wait`. After each command the messages are
dispatched until none is left.

  ini SECTION KEY VALUE|-         write or delete a WIN.INI key
  wininichange [SECTION|-]        broadcast WM_WININICHANGE
  clock YYYY-MM-DD HH:MM:SS       fix the local date and time
  hostversion 0xNNNN, runtime 0|1 for the next load
  load [FORM]                     load the library (prints "error ..." if refused), then the
                                  form file, which replaces the controls there are, and
                                  run its Form_Load; its event procedures run before the
                                  on handlers (MsgBox prints messagebox, Beep prints beep);
                                  in run mode the first control in TabIndex order then
                                  gets the focus
  save FORM                       write the form file
  new NAME [X Y W H] [CLASS]      create a DateEdit, or a CommandButton, TextBox or
                                  Label (default 0 0 200 24)
  set NAME.PROP VALUE             True/False, numbers, &H.., "texts"
  get NAME.PROP                   print the value
  key NAME KEY                    UP DOWN LEFT RIGHT HOME END TAB RETURN ESCAPE
                                  BACK DELETE SPACE F1 (in any case), a letter or a
                                  digit: to the control, as it is
  press KEY                       the same to the focus, as the keyboard: the form
                                  takes TAB (next control in TabIndex order), RETURN
                                  (the focused or Default button) and ESCAPE (Cancel)
  type NAME TEXT                  one WM_CHAR per character
  mouse NAME down|up|move X Y [held], click NAME X Y
  wait MS                         advance the clock
  focus NAME, method NAME N, mode design|run
  events on|off                   print "event NAME.EVENT" for each event
  on NAME.EVENT COMMAND...|-      run a command on each event (one the control has)
  about NAME, dialog, help NAME KIND INDEX
  wintext NAME [SIZE], fields NAME, state NAME, pixel NAME X Y
  shot FILE.png [NAME]            screenshot of the screen or of one control

Exit status: 0; 1 when the script is wrong (FILE:LINE: message on standard
error); 2 when the script file cannot be read (or is a folder); 3 when memory
runs out.)";

// Shared by demo and run, which both accept 1 to 8.
constexpr const char* kScaleHelp = "every screen pixel N x N in the window (default: 2, or 1 when "
                                   "the screen at 2 does not fit the display)";

int RunScriptFile(const std::string& file) {
    // A single - reads standard input, and messages then name the script <stdin>.
    if (file == "-")
        return veskot::RunScript(std::cin, "<stdin>", std::cout, std::cerr);
    // Binary mode hands the bytes over unchanged; the script runner itself drops the carriage
    // return of a CRLF line.
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        std::cerr << "veskot: cannot open " << file << ": " << std::strerror(errno) << '\n';
        return 2;
    }
    // Opening a folder for reading can succeed and fail only at the first read, so it is checked
    // for separately to give a clear message. The word struct is needed because stat is also a
    // function. If stat itself fails, the script still runs from the stream already open.
    struct stat info {};
    if (::stat(file.c_str(), &info) == 0 && S_ISDIR(info.st_mode)) {
        std::cerr << "veskot: cannot open " << file << ": it is a folder\n";
        return 2;
    }
    return veskot::RunScript(in, file, std::cout, std::cerr);
}

// The options come by value, so the form's text and name can be filled in here without changing
// the caller's copy.
int RunDemo(bool headless, const std::string& png, veskot::WindowOptions options) {
    // With --headless the display is not even looked for.
    if (!headless && veskot::DisplayAvailable()) {
        options.formText = kDemoForm;
        options.formName = "demo.frm";
        // Status 0 ends the demo; any other status falls through to the tour.
        int status = veskot::RunWindow(options, std::cout, std::cerr);
        if (status == 0)
            return 0;
        std::cerr << "veskot: no window; running the headless tour instead\n";
    }
    // Of the window options the tour gets only the WIN.INI path; scale, exit time, shot and frame
    // printing have no effect on it.
    return veskot::RunDemoTour(kDemoForm, options.iniPath, png, std::cout, std::cerr);
}

// The subcommands, each with its options and what it runs.
struct Commands {
    std::string file;
    // This pointer and the two like it stay null unless the subcommand is set up; the App objects
    // belong to the CLI::App they were added to.
    CLI::App* script = nullptr;

    bool headless = false;
    std::string png = "demo.png";
    // Demo and run have separate window options, so a default or value of one cannot reach the
    // other.
    veskot::WindowOptions demoWindow;
    CLI::App* demo = nullptr;

    veskot::WindowOptions run;
    CLI::App* runCommand = nullptr;
};

// CLI11 keeps references to the fields of c, here and in the next two functions, and writes to
// them during the parse, so c must outlive it and stay in place.
void AddScript(CLI::App& app, Commands& c) {
    c.script = app.add_subcommand("script", "Run a headless script and print what it shows");
    c.script->add_option("FILE", c.file, "the script (UTF-8), or - for standard input")->required();
    c.script->footer(kScriptFooter);
}

void AddDemo(CLI::App& app, Commands& c) {
    c.demo = app.add_subcommand(
        "demo", "Show the demo form: in a window when there is a display, else a headless tour "
                "that prints what a user would see and writes demo.png");
    c.demo->add_flag("--headless", c.headless, "the tour even when there is a display");
    // capture_default_str copies the present value, demo.png, into the help text, so the default
    // must be set before this call.
    c.demo->add_option("--png", c.png, "where the tour writes the screen")->capture_default_str();
    // Range refuses values such as 0 or 9 during the parse. Without the option, scale keeps the
    // value WindowOptions starts with.
    c.demo->add_option("--scale", c.demoWindow.scale, kScaleHelp)->check(CLI::Range(1, 8));
    // The longest time accepted is 60000 ms, one minute.
    c.demo->add_option("--exit-after", c.demoWindow.exitAfterMs, "close the window after MS ms")
        ->check(CLI::Range(0, 60000));
    // This picture comes from the window, while --png names the one the tour writes.
    c.demo->add_option("--shot", c.demoWindow.shotPath,
                       "write what the window shows when it closes");
    c.demo->add_flag("--print-frames", c.demoWindow.printFrames,
                     "print a line for each frame shown");
    c.demo->add_option("--ini", c.demoWindow.iniPath,
                       "the WIN.INI file (default: the United States one, see veskot run --help)");
}

void AddRun(CLI::App& app, Commands& c) {
    c.runCommand = app.add_subcommand(
        "run", "Show a form in a window and run its code: real keyboard, mouse and timers");
    // Run names its form by path, where the demo supplies the form's text directly.
    c.runCommand->add_option("FORM", c.run.formPath, "the form file")->required();
    c.runCommand->add_option("--ini", c.run.iniPath,
                             "the WIN.INI file whose [intl] section the control reads (default: "
                             "the one below)");
    c.runCommand->add_flag("--design", c.run.design, "open it in the design environment");
    c.runCommand->add_option("--scale", c.run.scale, kScaleHelp)->check(CLI::Range(1, 8));
    c.runCommand->add_option("--exit-after", c.run.exitAfterMs, "close by itself after MS ms")
        ->check(CLI::Range(0, 60000));
    c.runCommand->add_option("--shot", c.run.shotPath,
                             "write what the window shows when it closes");
    c.runCommand->add_flag("--print-frames", c.run.printFrames,
                           "print a line for each frame shown");
    // Starting with a std::string lets + append the settings, so the help shows the text of
    // kDefaultWinIni itself rather than a copy to keep in step.
    c.runCommand->footer(std::string("Without --ini the program reads its own WIN.INI, the "
                                     "United States settings that Windows 3.1 setup writes:\n\n") +
                         kDefaultWinIni);
}

} // namespace

static int Main(int argc, char** argv) {
    CLI::App app{"veskot: the DateEdit control of VESKOT.VBX on stand-ins for Windows 3.1 and "
                 "its Visual Basic host."};
    // Exactly one subcommand is required: none at all is a parse error.
    app.require_subcommand(1);
    app.footer("Run veskot SUBCOMMAND --help for its options; veskot script --help lists the "
               "script commands.");

    // A command line that begins with a subcommand's name sets up that one alone, the only
    // one it can run (setting up the options of all costs a script more than the rest of its
    // start-up); any other sets up all, for the list and the errors that name them.
    Commands c;
    // Without arguments first is empty, which matches no name below, so all three subcommands are
    // set up.
    const std::string first = argc > 1 ? argv[1] : "";
    const bool all = first != "script" && first != "demo" && first != "run";
    if (all || first == "script")
        AddScript(app, c);
    if (all || first == "demo")
        AddDemo(app, c);
    if (all || first == "run")
        AddRun(app, c);

    // The macro catches CLI11's parse errors and returns from Main with the status of app.exit. A
    // request for --help ends here as well, with status 0, so the lines below run only after a
    // successful parse.
    CLI11_PARSE(app, argc, argv);

    // The null test covers a subcommand that was not set up. The dereferenced App then converts to
    // true only if the command line named it, so both tests are needed.
    if (c.script != nullptr && *c.script)
        return RunScriptFile(c.file);
    if (c.demo != nullptr && *c.demo)
        return RunDemo(c.headless, c.png, c.demoWindow);
    if (c.runCommand != nullptr && *c.runCommand)
        return veskot::RunWindow(c.run, std::cout, std::cerr);
    // Not reached after a successful parse, since one subcommand is required and each is handled
    // above.
    return 0;
}

// An allocation that fails anywhere ends the command with a message and status 3.
int main(int argc, char** argv) {
    // Only std::bad_alloc is caught here; other exceptions pass through. The script runner catches
    // the same exception inside a command, so that it can name the script's line, and also ends
    // with status 3.
    try {
        return Main(argc, argv);
    } catch (const std::bad_alloc&) {
        // A fixed text written with fputs needs no string to be built while memory is short.
        std::fputs("veskot: out of memory\n", stderr);
        return 3;
    }
}
