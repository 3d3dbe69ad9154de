// main.cpp - the veskot command: parses the command line with CLI11 and runs the chosen
// subcommand; `veskot script FILE|-` runs a headless script.
#include "script.h"

#include <CLI/CLI.hpp>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>

namespace {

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
  load                            load the library (prints "error ..." if refused)
  new NAME [X Y W H]              create a DateEdit (default 0 0 200 24)
  set NAME.PROP VALUE             True/False, numbers, &H.., "texts"
  get NAME.PROP                   print the value
  key NAME KEY, press KEY         UP DOWN LEFT RIGHT HOME END TAB RETURN ESCAPE
                                  BACK F1, a letter or a digit
  type NAME TEXT                  one WM_CHAR per character
  mouse NAME down|up|move X Y [held], click NAME X Y
  wait MS                         advance the clock
  focus NAME, method NAME N, mode design|run
  events on|off                   print "event NAME.EVENT" for each event
  on NAME.EVENT COMMAND...|-      run a command on each event
  about NAME, dialog, help NAME KIND INDEX
  wintext NAME [SIZE], fields NAME, state NAME, pixel NAME X Y
  shot FILE.png [NAME]            screenshot of the screen or of one control

Exit status: 0; 1 when the script is wrong (FILE:LINE: message on standard
error); 2 when the script file cannot be read.)";

int RunScriptFile(const std::string& file) {
    if (file == "-")
        return veskot::RunScript(std::cin, "<stdin>", std::cout, std::cerr);
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        std::cerr << "veskot: cannot open " << file << ": " << std::strerror(errno) << '\n';
        return 2;
    }
    return veskot::RunScript(in, file, std::cout, std::cerr);
}

} // namespace

int main(int argc, char** argv) {
    CLI::App app{"veskot: the DateEdit control of VESKOT.VBX on stand-ins for Windows 3.1 and "
                 "its Visual Basic host."};
    app.require_subcommand(1);
    app.footer("Run veskot SUBCOMMAND --help for its options; veskot script --help lists the "
               "script commands.");

    std::string file;
    CLI::App* script =
        app.add_subcommand("script", "Run a headless script and print what it shows");
    script->add_option("FILE", file, "the script (UTF-8), or - for standard input")->required();
    script->footer(kScriptFooter);

    CLI11_PARSE(app, argc, argv);

    if (*script)
        return RunScriptFile(file);
    return 0;
}
