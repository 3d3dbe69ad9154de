// environment.h - the design environment's file and run mode around the form being designed:
// Ctrl+S saves the form to its file (a file not there yet starts as an empty form), closing
// with unsaved changes asks to save them, and F5 runs the form in the same window until it
// is closed or Ctrl+Break returns to design mode with the design-time values.
#pragma once

#include "formcode.h"
#include "vbhost.h"

#include <ostream>
#include <string>

namespace veskot {

// Loads the form file at path for designing, or, when there is no file there, an empty form
// that the first save creates; compiles its code into code (warnings on warnings), which
// the environment runs from then on. Returns false with a message when the file cannot be
// loaded.
bool BeginDesign(const std::string& path, FormCode* code, std::ostream& warnings,
                 std::string* error);
// Forgets the form's file and state (the windows belong to the caller).
void EndDesign();

// Tells the environment that the design has changed since it was loaded or saved: a
// property edited, a control added, moved, sized or deleted.
void MarkDesignChanged();
bool DesignChanged();

// Writes the design to the form's file, replacing it whole or leaving it as it was; a
// failure shows its message in Visual Basic's message box. Not while the form runs.
bool SaveDesign();

// F5: keeps the design-time form, closes the designer's windows and runs the form (its
// values as saved, Form_Load, then its events) in the same window. StopRunning returns to
// design mode with the form as it was kept and the designer's windows open again.
bool StartRunning();
bool StopRunning();
bool DesignRunning();

// Takes the environment's keys before the designer and the form see them: Ctrl+S, F5,
// Ctrl+Break while the form runs, and Alt+F4, which closes the form as its control-menu box
// does (that one in a finished program too). Returns true when the message was taken and
// must not be dispatched.
bool EnvironmentTakesMessage(const MSG& msg);

// Called when the window's loop has ended (the form or the window was closed): while the
// form runs it returns to design mode; with unsaved changes it asks "Save changes to NAME?"
// (Yes saves, No discards, Cancel keeps the window). Returns true when the window may close.
bool DesignMayClose();

} // namespace veskot
