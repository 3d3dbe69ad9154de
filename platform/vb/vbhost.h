// vbhost.h - the custom-control host stand-in as the veskot command and tests drive it: the
// library's loading, the form and its controls, properties with Visual Basic semantics,
// events, design and run mode, form files and the host's own Label, CommandButton and TextBox
// classes. It implements the Host… operations of hostapi.h.
#pragma once

#include "hostapi.h"
#include "win16.h"

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <variant>
#include <vector>

namespace vb {

// A value as Basic code holds it: Integer or Long, Single, Boolean, String.
using Value = std::variant<int32_t, float, bool, std::string>;

using ::MODE_DESIGN; // the modes of hostapi.h
using ::MODE_RUN;

// Unloads the library, destroys the form and every control, and resets the Windows
// stand-in (win::Reset) to its start state. Called while a control is handling a message
// (from an event handler), it unloads the form at once (UnloadForm) and does the rest once
// every control has returned to the host.
void Reset();

// A custom-control library as the host loads it: its resources and entry points.
struct Library {
    const MODULERESOURCES* resources;
    BOOL (*libMain)(HINSTANCE);
    BOOL (*initControls)(WORD hostVersion, BOOL runtime); // VBINITCC
    int (*exitProc)(int);                                 // WEP
};
// Loads the library: its module, the load procedure, then VBINITCC with the host version
// and the run-time flag (true: a finished program; false: the design environment, which
// starts in design mode). Returns false when the library refuses; nothing is registered.
bool LoadLibrary(const Library& library, WORD hostVersion, bool runtime);
bool IsLoaded();
bool IsRuntime();
const MODEL* RegisteredModel(const std::string& className);

// Design or run mode; design mode exists only in the design environment. Returns false
// (and changes nothing) when the mode is not available.
bool SetMode(WORD mode);
WORD GetMode();

// The form: a top-level window that holds the controls. Created with the first control.
HWND FormWindow();

// The most controls a form holds, whether a form file or CreateControl makes them.
constexpr size_t kMaxControls = 255;

// Creates a control of a registered class at a pixel position and size in the form's client
// area, in the host's order: record, HM_INITIALIZE, saved or default properties,
// HM_CREATED, window, font. Returns 0 with a message for an unknown class, a name in use or
// a form that holds kMaxControls already.
HCTL CreateControl(const std::string& className, const std::string& name, int x, int y, int width,
                   int height, std::string* error);
// Destroying a control that is handling a message (from its Change handler, say) is carried
// out once the control has returned to the host: until then it keeps its record and window,
// but FindControl and Controls no longer list it.
void DestroyControl(HCTL hctl);
// Unloads the form: every control is destroyed, then the form window. Called while a control
// is in use, the form window goes once the last of those controls is destroyed, unless a new
// control is created meanwhile (it loads the form again).
void UnloadForm();
HCTL FindControl(const std::string& name);
std::vector<HCTL> Controls(); // in creation order
std::string ControlName(HCTL hctl);
HWND ControlWindow(HCTL hctl);
const MODEL* ControlModel(HCTL hctl);

// A property as the design environment lists it: its index in the model's list, its name,
// the type in the low byte with the handling flags (PF_NOSHOW for what the property window
// leaves out; the host's standard properties included), and the texts of the values 0, 1 ...
// of an enumeration or a Boolean ("False", "True").
struct PropertyDesc {
    WORD index;
    std::string name;
    DWORD flags;
    std::vector<std::string> valueTexts;
    bool standard;
};
// A model's properties in model order (ControlModel gives a control's); empty for null.
std::vector<PropertyDesc> ModelProperties(const MODEL* model);
// The module that registered a model (its resources hold the toolbox bitmaps), 0 when none.
HINSTANCE ModelInstance(const MODEL* model);

// Properties by name, as Basic code sets and reads them. Errors are Visual Basic error
// numbers (380, 382, 383, 438, 6 Overflow, 13 Type mismatch ...) or the control's own.
ERR SetProperty(HCTL hctl, const std::string& name, const Value& value);
ERR GetProperty(HCTL hctl, const std::string& name, Value* value);
// The message of an error: the control's registered text, else Visual Basic's own.
std::string ErrorMessage(ERR err);

// A finite, nonzero number as Basic writes it with `precision` significant digits (7 for a
// Single, 15 for a Double): fixed notation while the digits fit (123.4567, .0001234), else E
// notation (1.234568E+07, 1E-08); no zero before the point.
std::string NumberDigitsText(double value, int precision);
// A Single as a form file stores it: the fewest significant digits that read back as the
// same value, in fixed notation unless E notation is shorter (0.1, 1e+10, 1.5e-07, -inf,
// nan), byte for byte what std::to_chars writes, which not every C++ library offers.
std::string ShortestFloatText(float value);

// Every event raised in run mode (the control's Change and the standard events), with its
// name; control 0 is the form itself (Click, Unload). In design mode no event reaches the
// sink: a form's code runs only when it runs.
using EventSink = std::function<void(HCTL hctl, const std::string& event)>;
void SetEventSink(EventSink sink);
// Inside the sink: the arguments of the event, in the order its procedure declares them
// (KeyDown: KeyCode and Shift; KeyPress: KeyAscii; MouseDown, MouseMove, MouseUp: Button,
// Shift, X and Y in twips; the form's Unload: Cancel). Basic code may change them, and the host
// uses what it finds afterwards (a nonzero Cancel keeps the form). Empty outside the sink.
std::span<Value> EventArguments();
// How many arguments an event of a model passes (null: the form's Load, Click and Unload);
// -1 when the model has no event of that name (compared without case).
int EventArgumentCount(const MODEL* model, const std::string& event);

// Sends a host message (HM_METHOD, HM_HELP, HM_INITPROPPOPUP ...) to the control.
LRESULT SendControlMessage(HCTL hctl, UINT msg, WPARAM wp, LPARAM lp);
// Whether the last HM_HELP ended in the host's own help (default processing).
bool HelpWentToDefault();

// The events a control's model lists: whether it has one of that name (in any case).
bool HasEvent(HCTL hctl, const std::string& event);

// A running form's keyboard, as Basic gives it. FocusFirstControl gives the focus to the
// control of the lowest TabIndex that takes it (shown, enabled, TabStop True), as a form does
// when it starts running; false when there is none. FormKeyMessage looks at a key message
// for a window of the form before it is dispatched: Tab (Shift+Tab) moves the focus to the
// next (previous) such control, Enter clicks the focused CommandButton or else the Default
// one, Escape the Cancel one. It returns true when it took the message, which then is not
// dispatched; it takes nothing in design mode.
bool FocusFirstControl();
bool FormKeyMessage(const MSG& msg);

// Form files: a text form in the style of Basic's own (VERSION 2.00, Begin Form NAME, one
// Begin CLASS NAME ... End a control, End). Loading reads and checks the whole file first: a
// wrong line gives "FILE:LINE: message" and changes nothing. Then it replaces the form and
// its controls, each created in the host's order with the file's values stored in place of
// the defaults; a control that refuses one of them gives "FILE:LINE: NAME: message" for its
// line and, too, leaves the form and its controls as they were. An unreadable file gives a
// message naming its path. LoadFormText reads a form
// from a text, named name in messages.
bool LoadForm(const std::string& path, std::string* error);
bool LoadFormText(const std::string& text, const std::string& name, std::string* error);
// Saving writes the form, then every control in creation order: the standard properties that
// differ from a new control's (position, size and TabIndex always) and every saved custom
// property, in model order. It fails with a message for a text a form file cannot hold.
// SaveForm replaces the file through win::ReplaceFile: when it fails or the process is
// killed, the old file or the new one stays, whole.
bool SaveForm(const std::string& path, std::string* error);
bool SaveFormText(std::string* text, std::string* error);

// The form's code: the text after its last End, which a form file keeps byte for byte and
// the host saves as it was loaded, and the file's line it starts on (0 without code).
struct FormCode {
    std::string text;
    int firstLine = 0;
};
FormCode FormCodeSection();
// The form's Name ("Form1" until a form file names it).
std::string FormName();
// The form's own properties (Caption, ClientHeight, ClientLeft, ClientTop, ClientWidth,
// BackColor, ForeColor), read and set as Basic code would: positions and sizes in twips, the
// window follows at once. Errors as SetProperty's (438 for a name the form has not).
std::vector<PropertyDesc> FormProperties();
ERR GetFormProperty(const std::string& name, Value* value);
ERR SetFormProperty(const std::string& name, const Value& value);

// The instance record as it stands now (for state dumps in tests and scripts).
const void* ControlRecord(HCTL hctl);
size_t ControlRecordSize(HCTL hctl);
// Whether the guard bytes on both sides of the record are untouched (true for no control): a
// write beside the record, by the control or the host, shows here.
bool RecordGuardsIntact(HCTL hctl);
// The GDI objects the host keeps for the form and its controls (brushes, fonts), made when
// first needed: what a paint may leave alive.
int OwnedGdiObjects();

// Host strings (HSTR) and display strings (HSZ) alive now.
int LiveStringCount();

// The next HostCreateString fails (returns 0), to test the out-of-memory path.
void FailNextStringCreation();

// Whether the host moves a control's instance record to a fresh block at every
// HostFireEvent and HostInvalidate, so that a control keeping a stale record address fails
// at once (under AddressSanitizer). On by default and again after Reset; benchmarks switch
// it off to measure the control without the host's checking copies.
void SetRecordRelocation(bool on);

} // namespace vb
