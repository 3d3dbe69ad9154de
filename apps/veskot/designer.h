// designer.h - the design environment's own windows beside a design-mode form: the toolbox
// that draws new controls, the selection with its handles, and the property window.
#pragma once

#include "vbhost.h"

#include <string>
#include <vector>

namespace veskot {

// Opens the toolbox left of the loaded form (moving the form right to make room) and the
// property window right of it. Returns false with a message when the form has no window or
// the windows cannot be made.
bool OpenDesigner(std::string* error);
// Destroys the designer's windows and forgets the selection.
void CloseDesigner();
// The screen area the form and the designer's windows cover.
RECT DesignerBounds();

// Takes the messages the design environment handles before the form and its controls do:
// mouse input on the form and its controls, and keys while the form has the focus. Returns
// true when the message was taken and must not be dispatched.
bool DesignerTakesMessage(const MSG& msg);
// Dispatches every pending message through DesignerTakesMessage, then the paints and timers.
void PumpDesignerMessages();

HWND ToolboxWindow();
HWND PropertyWindow();
HCTL SelectedControl();
void SelectControl(HCTL hctl); // 0: nothing selected
// The names of the property window's rows, top to bottom.
std::vector<std::string> PropertyRowNames();

} // namespace veskot
