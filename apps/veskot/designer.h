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
// The drop-down list of the property window (an enumeration's values, the colours, the font
// faces); hidden while closed.
HWND PropertyListWindow();
HCTL SelectedControl();        // 0: the form is selected
void SelectControl(HCTL hctl); // 0: the form
// The names of the property window's rows, top to bottom.
std::vector<std::string> PropertyRowNames();

// ---- The geometry of placing controls, in the form's client pixels --------------------

// Visual Basic's grid: 120 twips, 8 pixels at 15 twips a pixel.
constexpr int kGridPixels = 8;
// The nearest grid line.
int SnapToGrid(int pixels);
// The eight handles of a selected control's rectangle, left to right and top to bottom: 0 top
// left, 1 top, 2 top right, 3 left, 4 right, 5 bottom left, 6 bottom, 7 bottom right.
constexpr int kHandleSize = 6;
RECT HandleRect(const RECT& control, int handle);
// The handle at a point, -1 for none.
int HandleAt(const RECT& control, POINT pt);
// Where a drag by dx, dy leaves the rectangle: handle -1 moves it (its top left corner on the
// grid), a handle moves its edges (each on the grid), never narrower or lower than a step.
RECT DraggedRect(const RECT& start, int handle, int dx, int dy);
// The property window's order of a list: parenthesised entries ((About)) first, then by name
// without regard to case.
std::vector<vb::PropertyDesc> PropertyWindowOrder(std::vector<vb::PropertyDesc> list);

} // namespace veskot
