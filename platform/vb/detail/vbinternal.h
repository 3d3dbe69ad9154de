// vbinternal.h - what the host's own files share and nobody else sees: the host state (loaded
// libraries, registered models, the form, controls with their moving records and standard
// property values), the control-use guard, and the helpers of creation, strings, values,
// record fields, standard properties and the host's own Label, CommandButton and TextBox.
#pragma once

#include "vbhost.h"
#include "winhost.h"

#include <array>
#include <bitset>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vb::detail {

// ---- Standard property and event numbers (the n of PROP_STD(n) / EVENT_STD(n)) ---------

enum StdProp {
    STDPROP_NAME = 0,
    STDPROP_INDEX = 1,
    STDPROP_HWND = 2,
    STDPROP_BACKCOLOR = 3,
    STDPROP_FORECOLOR = 4,
    STDPROP_LEFT = 5,
    STDPROP_TOP = 6,
    STDPROP_WIDTH = 7,
    STDPROP_HEIGHT = 8,
    STDPROP_ENABLED = 9,
    STDPROP_VISIBLE = 10,
    STDPROP_MOUSEPOINTER = 11,
    STDPROP_FONTNAME = 13,
    STDPROP_FONTBOLD = 14,
    STDPROP_FONTITALIC = 15,
    STDPROP_FONTSTRIKETHRU = 16,
    STDPROP_FONTUNDERLINE = 17,
    STDPROP_FONTSIZE = 18,
    STDPROP_TABINDEX = 19,
    STDPROP_PARENT = 20,
    STDPROP_DRAGMODE = 21,
    STDPROP_DRAGICON = 22,
    STDPROP_TABSTOP = 24,
    STDPROP_TAG = 25,
    STDPROP_BORDERSTYLE = 28,
    STDPROP_HELPCONTEXTID = 31,
    STDPROP_DATASOURCE = 40,
    STDPROP_DATAFIELD = 41,
    STDPROP_DATACHANGED = 42,
};

enum StdEvent {
    STDEVENT_CLICK = 0,
    STDEVENT_DBLCLICK = 1,
    STDEVENT_DRAGDROP = 2,
    STDEVENT_DRAGOVER = 3,
    STDEVENT_GOTFOCUS = 4,
    STDEVENT_KEYDOWN = 5,
    STDEVENT_KEYPRESS = 6,
    STDEVENT_KEYUP = 7,
    STDEVENT_LOSTFOCUS = 8,
    STDEVENT_MOUSEDOWN = 9,
    STDEVENT_MOUSEMOVE = 10,
    STDEVENT_MOUSEUP = 11,
};

// The Basic name of a standard property or event, null for a number the host does not offer.
const char* StdPropName(int n);
const char* StdEventName(int n);

// Error numbers of Basic itself that the host reports (the control's are in hostapi.h).
constexpr ERR ERR_INVALIDCALL = 5;
constexpr ERR ERR_OVERFLOW = 6;
constexpr ERR ERR_TYPEMISMATCH = 13;
constexpr ERR ERR_NOTARRAY = 343;
constexpr ERR ERR_UNLOADED = 364;
constexpr ERR ERR_WRITEONLY = 394;

constexpr int kTwipsPerPixel = 15;
constexpr int kGridTwips = 120; // the design grid's step
constexpr int32_t kSysColorFlag = static_cast<int32_t>(0x80000000u);
constexpr int32_t kDefaultBackColor = kSysColorFlag | COLOR_WINDOW;
constexpr int32_t kDefaultForeColor = kSysColorFlag | COLOR_WINDOWTEXT;
constexpr int32_t kDefaultFormBackColor = kSysColorFlag | COLOR_BTNFACE;

// ---- Handle tables --------------------------------------------------------------------

// Records keyed by 32-bit handles: the low 16 bits are the record's slot, the high 16 a
// generation count that changes each time the slot is taken again, so a stale handle
// names nothing. The slots are one fixed array (static storage: its pages are touched as
// they are used), so a look-up is one index and one comparison; freed slots are taken
// again last freed first. Slot 0 is never used, so no handle is 0; the first is
// 1 + win::HandleOffset(). A freed slot keeps its record (a string's storage) for the next
// one; Clear frees them all and numbers the handles from the start again. A slot's record
// is made when the slot is first taken, so the table is constant-initialised (no start-up
// work) and its end destroys only the records of slots that were taken.
template <typename Record> class SlotTable {
public:
    static constexpr uint32_t kSlots = 0x10000;

    constexpr SlotTable() = default;
    SlotTable(const SlotTable&) = delete;
    SlotTable& operator=(const SlotTable&) = delete;
    ~SlotTable() { DestroyRecords(); }

    // A handle and its record (as the slot's last one left it); 0 when all are in use.
    std::pair<uint32_t, Record*> Take() {
        uint32_t index;
        if (fresh_ == 0)
            first_ = fresh_ = 1 + win::HandleOffset();
        if (!free_.empty()) {
            index = free_.back();
            free_.pop_back();
        } else if (fresh_ < kSlots) {
            index = fresh_++;
            std::construct_at(&slots_[index].record);
        } else {
            return {0, nullptr};
        }
        Slot& slot = slots_[index];
        slot.handle = (uint32_t{slot.generation} << 16) | index;
        ++count_;
        return {slot.handle, &slot.record};
    }
    Record* Find(uint32_t handle) {
        Slot& slot = slots_[handle & 0xFFFF];
        return slot.handle == handle && handle != 0 ? &slot.record : nullptr;
    }
    bool Free(uint32_t handle) {
        if (Find(handle) == nullptr)
            return false;
        Slot& slot = slots_[handle & 0xFFFF];
        slot.handle = 0;
        ++slot.generation;
        --count_;
        free_.push_back(static_cast<uint16_t>(handle & 0xFFFF));
        return true;
    }
    size_t size() const { return count_; }
    // visit(handle, record) for every record in use, in slot order.
    template <typename Visit> void ForEach(Visit&& visit) {
        for (uint32_t i = 1; i < fresh_; ++i) {
            if (slots_[i].handle != 0)
                visit(slots_[i].handle, slots_[i].record);
        }
    }
    void Clear() {
        DestroyRecords();
        for (uint32_t i = 1; i < fresh_; ++i) {
            slots_[i].handle = 0;
            slots_[i].generation = 0;
        }
        fresh_ = 0;
        free_.clear();
        count_ = 0;
    }

private:
    struct Slot {
        uint32_t handle = 0; // of the record in it, 0 while free
        uint16_t generation = 0;
        union {
            char none;     // before the record is made: a member that keeps Slot literal
            Record record; // made when the slot is first taken, destroyed by the table
        };
        constexpr Slot() : none() {}
        constexpr ~Slot() {}
    };
    void DestroyRecords() {
        for (uint32_t i = first_; i < fresh_; ++i)
            std::destroy_at(&slots_[i].record);
    }
    std::array<Slot, kSlots> slots_{};
    uint32_t first_ = 0; // the first slot taken since Clear: the records from here to fresh_
    uint32_t fresh_ = 0; // slots from here on were not taken since Clear; 0 before the first
    std::vector<uint16_t> free_;
    size_t count_ = 0;
};

// ---- State ----------------------------------------------------------------------------

// The arguments of an event, in place: raising an event takes nothing from the heap.
struct EventArgs {
    std::array<Value, 4> values{};
    size_t count = 0;
};

struct LoadedLibrary {
    Library library;
    HINSTANCE instance = 0;
};

struct ModelEntry {
    const MODEL* model = nullptr;
    HINSTANCE instance = 0;
    bool windowClassRegistered = false;
};

// An instance record in a block of its own with guard bytes on both sides, so that a write
// beside the record shows in the guards even where no sanitizer watches. Zeroed when made;
// a move takes the guards as they are, so damage stays visible until it is checked.
class RecordBlock {
public:
    RecordBlock() = default;
    explicit RecordBlock(size_t size);
    uint8_t* get() const { return block_ ? block_.get() + kGuardSize : nullptr; }
    // Moves the record, guards and all, to another block. The block left waits behind the
    // last blocks left of its size before it is taken again, overwritten (and poisoned
    // under AddressSanitizer), so a stale address reads rubbish or fails at once; once
    // enough blocks wait, a move allocates nothing.
    void Move();
    bool GuardsIntact() const;

    static constexpr size_t kGuardSize = 16;
    static constexpr uint8_t kGuardByte = 0xA5;

private:
    std::unique_ptr<uint8_t[]> block_;
    size_t size_ = 0;
};

struct Control {
    HCTL handle = 0;
    const MODEL* model = nullptr;
    std::string name;
    RecordBlock record; // moved to a fresh block whenever Basic code may run
    size_t recordSize = 0;
    HWND hwnd = 0;
    WORD id = 0;
    int x = 0, y = 0, width = 0, height = 0; // pixels in the form's client area

    // Standard properties the host keeps
    std::string tag, dataSource, dataField;
    bool enabled = true, visible = true, tabStop = true;
    int16_t mousePointer = 0, dragMode = 0, borderStyle = 1;
    int32_t helpContextId = 0;
    int32_t backColor = kDefaultBackColor, foreColor = kDefaultForeColor;
    std::string fontName = "MS Sans Serif";
    float fontSize = 8.25f;
    bool fontBold = true, fontItalic = false, fontStrikethru = false, fontUnderline = false;
    LONG flags = 0; // HostSetControlFlags

    // What the host owns for it
    HFONT font = 0;
    HBRUSH brush = 0;
    COLORREF brushColor = 0;

    // The names of its properties by index, listed on the first look-up by name, and the
    // name last looked up (as Basic code spelt it) with its index.
    std::vector<const char*> propertyNames;
    std::string lastPropertyName;
    size_t lastPropertyIndex = 0;
    // The names of its events by index (null for a standard one the host does not offer)
    // and the standard events its model lists, listed on its first event.
    bool eventsListed = false;
    std::vector<const char*> eventNames;
    std::bitset<256> stdEvents;

    uint64_t serial = 0; // the order of creation

    // Destruction waits while the host or the control is working on it.
    int busy = 0;
    bool destroyPending = false;
    bool destroying = false;
    bool replaced = false; // a form being loaded replaces it: its name is free for the new one
};

// The form's own properties: its window's screen position and client size in pixels.
struct FormProps {
    std::string name = "Form1";
    std::string caption = "Form1";
    int x = 20, y = 20;
    int clientWidth = 480, clientHeight = 360;
    int32_t backColor = kDefaultFormBackColor;
    int32_t foreColor = kDefaultForeColor;
    std::string code; // what follows the form's last End, byte for byte
    int codeLine = 0; // the line of the file the code starts on
};

// The host's own standard controls: Label (label.cpp), CommandButton (button.cpp) and
// TextBox (textbox.cpp).
const MODEL& LabelModel();
const MODEL& ButtonModel();
const MODEL& TextBoxModel();
// A new control of the host's own reads its name as its text (a Label's Caption ...) until
// it is given one: the string handle at that record position.
void TextFromName(HCTL hctl, size_t offset);

// A WM_COMMAND that a control window built on a Windows class (a BUTTON) sends the form, handed
// back by the form to that control.
constexpr UINT CM_COMMAND = 0x2000 + WM_COMMAND;

// CommandButton: whether it is the form's Default or Cancel button; its Click, as the
// keyboard raises it; and the thick frame, which the focused button or else the Default button
// shows (called when the focus or Default changes).
bool IsDefaultButton(const Control& c);
bool IsCancelButton(const Control& c);
void ClickButton(HCTL hctl);
void UpdateDefaultFrames();

struct HostState {
    bool runtime = true;
    WORD mode = MODE_RUN;
    std::vector<LoadedLibrary> libraries;
    std::vector<std::unique_ptr<ModelEntry>> models;
    // The host's own classes, always there, not from a library.
    ModelEntry label{&LabelModel(), 0, false};
    ModelEntry button{&ButtonModel(), 0, false};
    ModelEntry textBox{&TextBoxModel(), 0, false};
    // The controls of each name, by the name in lower case (names are ASCII): also those
    // on their way out, which no longer hold it. Kept by CreatePrepared, RenameControl and
    // DestroyNow.
    std::unordered_multimap<std::string, HCTL> byName;
    // The control of each window, by the window's handle; checked against the control's
    // own window, so an entry left by a window that went names nothing.
    std::vector<HCTL> byWindow;
    uint64_t nextSerial = 1;
    std::vector<HCTL> creationOrder;
    std::vector<HCTL> tabOrder; // position = TabIndex
    WORD nextWindowId = 1;
    HWND form = 0;
    FormProps formProps;
    HBRUSH formBrush = 0;
    COLORREF formBrushColor = 0;
    std::shared_ptr<const EventSink> sink; // shared, so that raising an event copies no function
    EventArgs* eventArgs = nullptr;        // of the event the sink handles now
    bool helpWentToDefault = false;
    bool unloadPending = false; // the form window goes once its last control is destroyed
    int inUse = 0;              // ControlUse guards alive, of any control
    bool resetPending = false;  // Reset once no control is in use
    bool relocateRecords = true;
};

// The host state, made on first use. Its pointer needs no initialisation at start-up, so
// each use costs a single test.
inline HostState* g_state = nullptr;
HostState& MakeState();
inline HostState& State() {
    return g_state != nullptr ? *g_state : MakeState();
}

// The host's tables are made at compile time, so that start-up runs no code for them; with a
// C++ library whose vector cannot be made so (the web build's), they are made at start-up.
#if defined(__cpp_lib_constexpr_vector)
#define VB_CONSTINIT constinit
#else
#define VB_CONSTINIT
#endif

// The controls, by handle; emptied by Reset.
VB_CONSTINIT inline SlotTable<std::unique_ptr<Control>> g_controls;

// The control of a handle or of a window, while it exists (also while it is being destroyed).
inline Control* Find(HCTL hctl) {
    std::unique_ptr<Control>* c = g_controls.Find(hctl);
    return c != nullptr ? c->get() : nullptr;
}
inline Control* FindByWindow(HWND hwnd) {
    const std::vector<HCTL>& byWindow = State().byWindow;
    Control* c = hwnd < byWindow.size() ? Find(byWindow[hwnd]) : nullptr;
    return c != nullptr && c->hwnd == hwnd && hwnd != 0 ? c : nullptr;
}
// Neither destroyed nor waiting to be.
inline bool IsAlive(const Control& c) {
    return !c.destroying && !c.destroyPending;
}
bool ModelHasStdProp(const MODEL& model, int n);
bool IsValidControlName(const std::string& name);
// The model of a class name: a library's or the host's own Label; null when unknown.
const MODEL* FindModelOf(const std::string& className);

// Marks a control busy for the guard's lifetime; a DestroyControl meanwhile is carried out
// when the outermost guard ends, so no host or control code works on a freed control. The
// control itself therefore lives as long as the guard, which keeps it (null when the handle
// names none).
class ControlUse {
public:
    explicit ControlUse(HCTL hctl);
    ~ControlUse();
    ControlUse(const ControlUse&) = delete;
    ControlUse& operator=(const ControlUse&) = delete;
    Control* control() const { return control_; }

private:
    HCTL hctl_;
    Control* control_;
};

// Calls the control procedure. The caller holds a ControlUse.
LRESULT CallControl(const Control& c, HWND hwnd, UINT msg, WPARAM wp, LPARAM lp);
// Copies the record with its guard bytes to a fresh block and frees the old one, so a stale
// address is caught.
void RelocateRecord(Control& c);
// Relocates the record unless relocation is switched off.
inline void MoveRecord(Control& c) {
    if (State().relocateRecords)
        RelocateRecord(c);
}
// Hands the event with its arguments (null: none) to the sink (Basic code), then moves the
// record.
void RaiseEvent(HCTL hctl, const char* name, EventArgs* args = nullptr);
// Raises an event of the form itself (Click, Unload) in run mode, for the sink as control 0;
// the arguments are left as the Basic code left them.
void RaiseFormEvent(const char* name, EventArgs* args = nullptr);
void DestroyNow(HCTL hctl);
// Destroys the form window of an unloaded form once no control is left on it.
void FinishUnload();

// A control that is not created yet, with the defaults of its model: the standard properties
// as a new control has them (a Label takes the colours of the form described by form).
std::unique_ptr<Control> NewControl(const MODEL& model, const FormProps& form);
// Work done while a control is created; false with a message stops the creation.
using CreationStep = std::function<bool(Control& c, std::string* error)>;
// Creates a prepared control (model, name, position and standard properties set) in the
// host's order: record, HM_INITIALIZE, defaults, storeSaved, HM_CREATED, window, font, then
// afterCreated. A failed step destroys the control; returns 0 with a message.
HCTL CreatePrepared(std::unique_ptr<Control> prepared, const CreationStep& storeSaved,
                    const CreationStep& afterCreated, std::string* error);
// Destroys every control (those in use once they are free again).
void DestroyAllControls();
// Creates the form window from the form's properties, or brings the existing one up to date.
bool EnsureForm();
// The form window takes the form's caption and client size, and its position unless kept.
void ApplyFormProps(bool keepPosition = false);
// A new name in design mode: 380 when it is no valid name or another control has it.
ERR RenameControl(Control& c, const std::string& name);

// ---- Strings (strings.cpp) ------------------------------------------------------------

HSTR NewString(std::string_view text); // 0 only when the handle space is exhausted
void FreeString(HSTR hstr);
std::string StringText(HSTR hstr); // "" for 0 or an unknown handle
std::string TakeString(HSTR hstr); // the text, and the string freed
HSZ NewHsz(HCTL owner, std::string_view text);
void FreeHsz(HSZ hsz);
std::string HszText(HSZ hsz);
void FreeOwnedHszs(HCTL owner);
void ResetStrings();

// ---- Values (values.cpp) --------------------------------------------------------------

// Basic's conversions: 6 Overflow outside the range, 13 Type mismatch for text that is not
// a number; reals are rounded half to even.
ERR ToInt16(const Value& value, int16_t* out);
ERR ToInt32(const Value& value, int32_t* out);
ERR ToSingle(const Value& value, float* out);
std::string ToText(const Value& value);
// A Single as Basic's Str$ prints it, without the blank before a positive number.
std::string SingleText(float value);

// ---- Record fields (properties.cpp) ---------------------------------------------------

// The stored value of a custom property at its record position: words sign-extended.
int32_t ReadRecordValue(const Control& c, const PROPINFO& info);
void WriteRecordValue(Control& c, const PROPINFO& info, int32_t value);
// The Basic value of 32 bits of a property type; a string handed over (owned) is freed.
Value DecodeValue(DWORD type, int32_t raw, bool owned);

// ---- Standard properties (standard.cpp) -----------------------------------------------

// Who sets a standard property: Basic code, or a form file being loaded (which may also set
// what run mode refuses, BorderStyle).
enum class SetBy { Code, Form };
ERR SetStandard(Control& c, int n, const Value& value, SetBy by = SetBy::Code);
ERR GetStandard(const Control& c, int n, Value* value);
// The style of a new control window from the model and the standard properties.
DWORD ControlWindowStyle(const Control& c);
HFONT MakeFont(const Control& c);
// The brush of the control's BackColor, made (again) when the colour changed.
HBRUSH ControlBrush(Control& c);
COLORREF ForeColorOf(const Control& c);
// A Basic colour: &H00BBGGRR&, or &H800000NN& for system colour NN.
bool IsValidColor(int32_t color);
COLORREF ResolveColor(int32_t color);
// Twips (a number) to whole pixels, 380 outside the 16-bit range (or below 0 for sizes).
ERR ToTwipsPixels(const Value& value, bool allowNegative, int* pixels);

} // namespace vb::detail
