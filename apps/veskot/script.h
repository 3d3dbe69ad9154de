// script.h - the headless script runner of `veskot script`: reads a script of commands that
// load the library, create DateEdit controls, drive them with properties, keys, mouse and
// time, and print what they show. Offers RunScript.
#pragma once

#include <iosfwd>
#include <memory>
#include <string>

namespace veskot {

// Runs the script read from in; sourceName names it in error messages ("NAME:LINE: message"
// on err). Output lines go to out. Returns the exit status: 0; 1 when the script itself is
// wrong (the run stops at that line); 2 when it cannot be read; 3 when memory runs out (the
// run stops at that line, "NAME:LINE: out of memory"). Leaves the host and the Windows
// stand-in reset.
int RunScript(std::istream& in, const std::string& sourceName, std::ostream& out,
              std::ostream& err);

// A script whose lines its caller hands over one at a time (the bench runs one line again
// and again), run as RunScript runs each: the stand-ins are reset when it begins and when it
// ends, and the queue is emptied after every command.
class ScriptSession {
public:
    ScriptSession(const std::string& sourceName, std::ostream& out, std::ostream& err);
    ~ScriptSession();
    ScriptSession(const ScriptSession&) = delete;
    ScriptSession& operator=(const ScriptSession&) = delete;

    // Runs the line as the script's next; false when it failed (the message is on err) or
    // an earlier line did.
    bool Run(const std::string& line);

private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace veskot
