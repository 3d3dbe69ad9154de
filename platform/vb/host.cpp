// host.cpp - the custom-control host's core: loading libraries and registering their models,
// design and run mode, the form window and its properties, creating and destroying controls
// with their moving instance records, and the Host… operations on records, mode, flags and
// invalidation.
#include "vbinternal.h"
#include "winhost.h"

#include <sanitizer/asan_interface.h> // poisoning: under AddressSanitizer only, else nothing

#include <algorithm>
#include <array>
#include <cstring>
#include <deque>

namespace vb {
namespace detail {
namespace {

constexpr char kFormClass[] = "VbHostForm";
constexpr size_t kMaxNameLength = 40;

bool SameName(const std::string& a, const char* b) {
    return b != nullptr && lstrcmpi(a.c_str(), b) == 0;
}

// The key of a control name in the index of names: valid names are ASCII, and a text with
// other bytes matches none of them either way.
std::string NameKey(const std::string& name) {
    std::string key = name;
    for (char& ch : key) {
        if (ch >= 'A' && ch <= 'Z')
            ch = static_cast<char>(ch + ('a' - 'A'));
    }
    return key;
}

// The control that holds the name (alive and not replaced), the first made of any such;
// except is passed over.
Control* NameHolder(const std::string& name, HCTL except) {
    Control* holder = nullptr;
    auto [first, last] = State().byName.equal_range(NameKey(name));
    for (auto it = first; it != last; ++it) {
        Control* c = Find(it->second);
        if (c != nullptr && it->second != except && IsAlive(*c) && !c->replaced &&
            (holder == nullptr || c->serial < holder->serial))
            holder = c;
    }
    return holder;
}

void ForgetName(HCTL hctl, const std::string& name) {
    auto& byName = State().byName;
    auto [first, last] = byName.equal_range(NameKey(name));
    for (auto it = first; it != last; ++it) {
        if (it->second == hctl) {
            byName.erase(it);
            return;
        }
    }
}

// Removes the handle from a list of controls, searched from the end: the controls go from
// the last made back as a form is unloaded.
void EraseFromEnd(std::vector<HCTL>& list, HCTL hctl) {
    if (auto it = std::find(list.rbegin(), list.rend(), hctl); it != list.rend())
        list.erase(std::next(it).base());
}

int DataWidth(DWORD type) {
    switch (type) {
    case PTYPE_SHORT:
    case PTYPE_BOOL:
    case PTYPE_ENUM: return 2;
    case PTYPE_LONG:
    case PTYPE_REAL:
    case PTYPE_HSTR:
    case PTYPE_HSZ: return 4;
    default: return 0;
    }
}

// A model the host can work with: a procedure, a class name, and custom properties whose
// stored values lie inside the record.
bool IsUsableModel(const MODEL* model) {
    if (model == nullptr || model->pfnCtlProc == nullptr || model->pszClassName == nullptr ||
        model->pszClassName[0] == 0)
        return false;
    for (const PROPENTRY* p = model->pPropList; p != nullptr && *p != nullptr; ++p) {
        if (StdNumber(*p) >= 0)
            continue;
        const PROPINFO& info = **p;
        int width = DataWidth(info.fl & PTYPE_MASK);
        if (info.pszName == nullptr || info.pszName[0] == 0 || width == 0)
            return false;
        if ((info.fl & (PF_SETDATA | PF_GETDATA)) && info.offData == 0)
            return false;
        if (info.offData != 0 && info.offData + width > model->cbInstance)
            return false;
    }
    for (const EVENTENTRY* e = model->pEventList; e != nullptr && *e != nullptr; ++e) {
        if (StdNumber(*e) < 0 && (*e)->pszName == nullptr)
            return false;
    }
    return true;
}

ModelEntry* FindModel(const std::string& className) {
    HostState& s = State();
    for (auto& entry : s.models) {
        if (SameName(className, entry->model->pszClassName))
            return entry.get();
    }
    for (ModelEntry* own : {&s.label, &s.button, &s.textBox}) {
        if (SameName(className, own->model->pszClassName))
            return own;
    }
    return nullptr;
}

// A control on its way out (destroyed once it is free, or replaced by a form being loaded)
// no longer holds its name.
bool NameInUse(const std::string& name, HCTL except) {
    return NameHolder(name, except) != nullptr;
}

// The default name of a new control: the model's default name and the lowest free number.
std::string DefaultName(const MODEL& model) {
    std::string base =
        model.pszDefName && model.pszDefName[0] ? model.pszDefName : model.pszClassName;
    for (int n = 1;; ++n) {
        std::string name = base + std::to_string(n);
        if (!NameInUse(name, 0))
            return name;
    }
}

void WriteField(Control& c, BYTE offset, int width, int32_t value) {
    std::memcpy(c.record.get() + offset, &value, static_cast<size_t>(width));
}

uint32_t ReadHandleField(const Control& c, BYTE offset) {
    uint32_t value;
    std::memcpy(&value, c.record.get() + offset, 4);
    return value;
}

// Initial values of the custom properties that have one and a place in the record. A string
// property starts without a string: its default is no handle the host could own.
void StoreDefaults(Control& c) {
    for (const PROPENTRY* p = c.model->pPropList; p != nullptr && *p != nullptr; ++p) {
        if (StdNumber(*p) >= 0)
            continue;
        const PROPINFO& info = **p;
        if ((info.fl & PF_DEFVAL) == 0 || info.offData == 0)
            continue;
        DWORD type = info.fl & PTYPE_MASK;
        if (type == PTYPE_HSTR) {
            FreeString(ReadHandleField(c, info.offData));
            WriteField(c, info.offData, 4, 0);
        } else if (type == PTYPE_HSZ) {
            FreeHsz(ReadHandleField(c, info.offData));
            WriteField(c, info.offData, 4, 0);
        } else {
            WriteField(c, info.offData, DataWidth(type), info.lDefault);
        }
    }
}

// The strings that the record holds for the host: they go with the control.
void FreeRecordStrings(const Control& c) {
    for (const PROPENTRY* p = c.model->pPropList; p != nullptr && *p != nullptr; ++p) {
        if (StdNumber(*p) >= 0 || (*p)->offData == 0)
            continue;
        DWORD type = (*p)->fl & PTYPE_MASK;
        if (type == PTYPE_HSTR)
            FreeString(ReadHandleField(c, (*p)->offData));
        else if (type == PTYPE_HSZ)
            FreeHsz(ReadHandleField(c, (*p)->offData));
    }
}

HBRUSH FormBrush() {
    HostState& s = State();
    COLORREF color = ResolveColor(s.formProps.backColor);
    if (s.formBrush == 0 || s.formBrushColor != color) {
        if (s.formBrush != 0)
            DeleteObject(s.formBrush);
        s.formBrush = CreateSolidBrush(color);
        s.formBrushColor = color;
    }
    return s.formBrush;
}

// Moves the form window to its position and sizes it so that the client area has the form's
// client size: the frame and the caption come on top.
void PlaceForm(HWND form, bool keepPosition = false) {
    const FormProps& props = State().formProps;
    RECT window, client;
    GetWindowRect(form, &window);
    GetClientRect(form, &client);
    MoveWindow(form, keepPosition ? window.left : props.x, keepPosition ? window.top : props.y,
               props.clientWidth + (window.right - window.left) - client.right,
               props.clientHeight + (window.bottom - window.top) - client.bottom, TRUE);
}

LRESULT FormWndProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    switch (msg) {
    case WM_ERASEBKGND: {
        RECT client;
        GetClientRect(hwnd, &client);
        HDC hdc = static_cast<HDC>(wp);
        FillRect(hdc, &client, FormBrush());
        if (State().mode == MODE_DESIGN) { // the grid: a dot every 120 twips
            for (int y = 0; y < client.bottom; y += kGridTwips / kTwipsPerPixel) {
                for (int x = 0; x < client.right; x += kGridTwips / kTwipsPerPixel)
                    SetPixel(hdc, x, y, RGB(0, 0, 0));
            }
        }
        return 1;
    }
    case WM_CTLCOLOR:
        if (Control* c = FindByWindow(LOWORD(static_cast<uint32_t>(lp)))) {
            HDC hdc = static_cast<HDC>(wp);
            HBRUSH brush = ControlBrush(*c);
            SetBkColor(hdc, c->brushColor);
            SetTextColor(hdc, ForeColorOf(*c));
            return brush;
        }
        break;
    case WM_WININICHANGE:
    case WM_SYSCOLORCHANGE: {
        // The windows as they are now (a handler may make or destroy controls, or reset the
        // host), in a list kept for each depth of nesting, so that a broadcast allocates
        // nothing once each depth has held its longest list.
        static std::deque<std::vector<HWND>> lists;
        static size_t depth = 0;
        if (depth == lists.size())
            lists.emplace_back();
        std::vector<HWND>& windows = lists[depth++];
        windows.clear();
        for (HCTL h : State().creationOrder) {
            if (Control* c = Find(h); c && c->hwnd)
                windows.push_back(c->hwnd);
        }
        for (HWND w : windows)
            SendMessage(w, msg, wp, lp);
        --depth;
        return 0;
    }
    case WM_COMMAND:
        // A control built on a Windows class notifies its parent; the form tells the control.
        if (Control* c = FindByWindow(LOWORD(static_cast<uint32_t>(lp))); c && IsAlive(*c)) {
            HCTL hctl = c->handle;
            ControlUse use(hctl);
            CallControl(*c, c->hwnd, CM_COMMAND, wp, lp);
        }
        return 0;
    case WM_LBUTTONUP: RaiseFormEvent("Click"); return 0;
    case WM_CLOSE: { // closing the only form ends the program, unless its code cancels
        EventArgs args{{int32_t{0}}, 1};
        RaiseFormEvent("Unload", &args);
        int32_t cancel = 0;
        if (ToInt32(args.values[0], &cancel) == 0 && cancel != 0)
            return 0;
        PostQuitMessage(0);
        return 0;
    }
    case WM_DESTROY:
        if (State().form == hwnd)
            State().form = 0;
        return 0;
    default: break;
    }
    return DefWindowProc(hwnd, msg, wp, lp);
}

// Every message of a control window goes to its control procedure. The window learns its
// control from the creation parameter at WM_NCCREATE.
LRESULT ControlWndProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    Control* c = FindByWindow(hwnd);
    if (c == nullptr && msg == WM_NCCREATE && lp != 0) {
        auto* cs = reinterpret_cast<const CREATESTRUCT*>(lp);
        c = Find(static_cast<HCTL>(reinterpret_cast<uintptr_t>(cs->lpCreateParams)));
        if (c != nullptr && c->hwnd == 0) {
            c->hwnd = hwnd;
            std::vector<HCTL>& byWindow = State().byWindow;
            if (byWindow.size() <= hwnd)
                byWindow.resize(size_t{hwnd} + 1);
            byWindow[hwnd] = c->handle;
        } else {
            c = nullptr;
        }
    }
    if (c == nullptr)
        return DefWindowProc(hwnd, msg, wp, lp);
    HCTL hctl = c->handle;
    ControlUse use(hctl);
    LRESULT result = CallControl(*c, hwnd, msg, wp, lp);
    if (msg == WM_NCDESTROY) {
        if (Control* now = Find(hctl); now && now->hwnd == hwnd)
            now->hwnd = 0;
    }
    return result;
}

bool EnsureWindowClass(ModelEntry& entry) {
    if (entry.windowClassRegistered)
        return true;
    WNDCLASS wc{};
    // A control built on a Windows class has that class's extra bytes; its default processing
    // is that class's procedure (HostDefControlProc). Another control's class is none.
    if (const char* parent = entry.model->pszParentClass; parent != nullptr) {
        WNDCLASS base{};
        if (!GetClassInfo(0, parent, &base) || base.lpfnWndProc == ControlWndProc)
            return false;
        wc.cbWndExtra = base.cbWndExtra;
    }
    wc.style = entry.model->fsClassStyle;
    wc.lpfnWndProc = ControlWndProc;
    wc.hInstance = entry.instance;
    wc.lpszClassName = entry.model->pszClassName;
    entry.windowClassRegistered = RegisterClass(&wc) != 0;
    return entry.windowClassRegistered;
}

} // namespace

bool EnsureForm() {
    HostState& s = State();
    if (s.form != 0)
        return true;
    WNDCLASS wc{};
    if (!GetClassInfo(0, kFormClass, &wc)) {
        wc.lpfnWndProc = FormWndProc;
        wc.hbrBackground = static_cast<HBRUSH>(COLOR_BTNFACE + 1);
        wc.lpszClassName = kFormClass;
        if (!RegisterClass(&wc))
            return false;
    }
    const FormProps& props = s.formProps;
    HWND form =
        CreateWindow(kFormClass, props.caption.c_str(), WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU,
                     props.x, props.y, props.clientWidth, props.clientHeight, 0, 0, 0, nullptr);
    if (form == 0)
        return false;
    PlaceForm(form);
    ShowWindow(form, SW_SHOW);
    s.form = form;
    return true;
}

void ApplyFormProps(bool keepPosition) {
    HWND form = State().form;
    if (form == 0)
        return;
    SetWindowText(form, State().formProps.caption.c_str());
    PlaceForm(form, keepPosition);
    InvalidateRect(form, nullptr, TRUE);
}

HostState& MakeState() {
    static HostState state;
    g_state = &state;
    return state;
}

bool IsValidControlName(const std::string& name) {
    if (name.empty() || name.size() > kMaxNameLength)
        return false;
    auto letter = [](char ch) { return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z'); };
    auto digit = [](char ch) { return ch >= '0' && ch <= '9'; };
    if (!letter(name[0]))
        return false;
    return std::all_of(name.begin(), name.end(),
                       [&](char ch) { return letter(ch) || digit(ch) || ch == '_'; });
}

const MODEL* FindModelOf(const std::string& className) {
    ModelEntry* entry = FindModel(className);
    return entry ? entry->model : nullptr;
}

ERR RenameControl(Control& c, const std::string& name) {
    if (!IsValidControlName(name) || NameInUse(name, c.handle))
        return ERR_INVPROPVAL;
    ForgetName(c.handle, c.name);
    c.name = name;
    State().byName.emplace(NameKey(name), c.handle);
    return 0;
}

bool ModelHasStdProp(const MODEL& model, int n) {
    for (const PROPENTRY* p = model.pPropList; p != nullptr && *p != nullptr; ++p) {
        if (StdNumber(*p) == n)
            return true;
    }
    return false;
}

ControlUse::ControlUse(HCTL hctl) : hctl_(hctl), control_(Find(hctl)) {
    ++State().inUse;
    if (control_ != nullptr)
        ++control_->busy;
}

ControlUse::~ControlUse() {
    Control* c = control_;
    if (c != nullptr && --c->busy == 0 && c->destroyPending && !c->destroying) {
        DestroyNow(hctl_);
        FinishUnload();
    }
    HostState& s = State();
    if (--s.inUse == 0 && s.resetPending)
        Reset();
}

LRESULT CallControl(const Control& c, HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    return c.model->pfnCtlProc(c.handle, hwnd, msg, wp, lp);
}

RecordBlock::RecordBlock(size_t size)
    : block_(std::make_unique<uint8_t[]>(size + 2 * kGuardSize)), size_(size) {
    std::memset(block_.get(), kGuardByte, kGuardSize);
    std::memset(block_.get() + kGuardSize + size, kGuardByte, kGuardSize);
}

namespace {

// The blocks records were moved out of, for each record size: each waits behind the last
// kWaiting left before a move takes it again. Kept for the process (Reset leaves them).
class LeftBlocks {
public:
    static constexpr size_t kWaiting = 16;
    using Block = std::unique_ptr<uint8_t[]>;

    ~LeftBlocks() {
        for (Ring& ring : rings_) {
            for (Block& block : ring.blocks) {
                if (block)
                    ASAN_UNPOISON_MEMORY_REGION(block.get(), ring.bytes);
            }
        }
    }
    // Moves the bytes of the block to the block of its size that has waited longest (a new
    // one while too few wait); the block moved out of waits in its place, overwritten.
    void Move(Block& block, size_t bytes) {
        Ring& ring = RingOf(bytes);
        Block fresh = std::move(ring.blocks[ring.next]);
        if (fresh)
            ASAN_UNPOISON_MEMORY_REGION(fresh.get(), bytes);
        else
            fresh = std::make_unique<uint8_t[]>(bytes);
        std::memcpy(fresh.get(), block.get(), bytes);
        std::memset(block.get(), 0xDD, bytes); // what a stale address reads without a sanitizer
        ASAN_POISON_MEMORY_REGION(block.get(), bytes);
        ring.blocks[ring.next] = std::move(block);
        ring.next = (ring.next + 1) % kWaiting;
        block = std::move(fresh);
    }

private:
    struct Ring {
        size_t bytes = 0;
        std::array<Block, kWaiting> blocks;
        size_t next = 0;
    };
    Ring& RingOf(size_t bytes) {
        for (Ring& ring : rings_) {
            if (ring.bytes == bytes)
                return ring;
        }
        return rings_.emplace_back(Ring{bytes, {}, 0});
    }
    std::deque<Ring> rings_; // one a record size: a model or two
};

LeftBlocks& Left() {
    static LeftBlocks left;
    return left;
}

} // namespace

void RecordBlock::Move() {
    if (!block_)
        return;
    Left().Move(block_, size_ + 2 * kGuardSize);
}

bool RecordBlock::GuardsIntact() const {
    if (!block_)
        return true;
    for (size_t i = 0; i < kGuardSize; ++i) {
        if (block_[i] != kGuardByte || block_[kGuardSize + size_ + i] != kGuardByte)
            return false;
    }
    return true;
}

void RelocateRecord(Control& c) {
    c.record.Move();
}

void DestroyNow(HCTL hctl) {
    HostState& s = State();
    Control* c = Find(hctl);
    if (c == nullptr || c->destroying)
        return;
    c->destroying = true;
    c->destroyPending = false;
    if (c->hwnd != 0)
        DestroyWindow(c->hwnd); // the control still has its record for WM_DESTROY
    FreeRecordStrings(*c);
    FreeOwnedHszs(hctl);
    if (c->brush)
        DeleteObject(c->brush);
    if (c->font)
        DeleteObject(c->font);
    EraseFromEnd(s.creationOrder, hctl);
    EraseFromEnd(s.tabOrder, hctl);
    ForgetName(hctl, c->name);
    g_controls.Find(hctl)->reset();
    g_controls.Free(hctl);
}

void FinishUnload() {
    HostState& s = State();
    if (!s.unloadPending || g_controls.size() != 0)
        return;
    s.unloadPending = false;
    if (s.form != 0)
        DestroyWindow(s.form); // its WM_DESTROY forgets it
}

void DestroyAllControls() {
    std::vector<HCTL> controls = State().creationOrder;
    for (auto it = controls.rbegin(); it != controls.rend(); ++it)
        DestroyControl(*it);
}

std::unique_ptr<Control> NewControl(const MODEL& model, const FormProps& form) {
    auto c = std::make_unique<Control>();
    c->model = &model;
    c->borderStyle = (model.flWndStyle & WS_BORDER) ? 1 : 0;
    if (&model == &LabelModel()) {
        c->backColor = form.backColor;
        c->foreColor = form.foreColor;
        c->tabStop = false;
    } else if (&model == &ButtonModel()) {
        c->backColor = kSysColorFlag | COLOR_BTNFACE;
        c->foreColor = kSysColorFlag | COLOR_BTNTEXT;
    }
    return c;
}

HCTL CreatePrepared(std::unique_ptr<Control> prepared, const CreationStep& storeSaved,
                    const CreationStep& afterCreated, std::string* error) {
    auto fail = [error](const std::string& message) {
        if (error != nullptr)
            *error = message;
        return HCTL{0};
    };
    HostState& s = State();
    ModelEntry* entry = prepared->model ? FindModel(prepared->model->pszClassName) : nullptr;
    if (entry == nullptr || entry->model != prepared->model)
        return fail("the control class is not registered");
    const std::string ctlName = prepared->name;
    if (!IsValidControlName(ctlName))
        return fail("\"" + ctlName + "\" is not a valid control name");
    if (NameInUse(ctlName, 0))
        return fail("a control named \"" + ctlName + "\" already exists");

    const auto [taken, slot] = g_controls.Take();
    const HCTL hctl = taken; // a name the lambdas below can capture
    if (hctl == 0)
        return fail("no more controls can be created");
    Control* c = prepared.get();
    c->handle = hctl;
    c->serial = s.nextSerial++;
    c->recordSize = c->model->cbInstance;
    c->record = RecordBlock(c->recordSize); // zeroed
    s.unloadPending = false;                // a new control keeps the form
    *slot = std::move(prepared);
    s.byName.emplace(NameKey(ctlName), hctl);
    s.creationOrder.push_back(hctl);
    s.tabOrder.push_back(hctl);

    ControlUse use(hctl);
    auto abandon = [&](const std::string& message) {
        DestroyControl(hctl);
        return fail(message);
    };
    std::string stepError;
    if (c->model->flModel & MODEL_INITMSG)
        CallControl(*c, 0, HM_INITIALIZE, 0, 0);
    StoreDefaults(*c);
    if (storeSaved && !storeSaved(*c, &stepError))
        return abandon(stepError);
    CallControl(*c, 0, HM_CREATED, 0, 0);
    if (!IsAlive(*c))
        return fail("\"" + ctlName + "\" was unloaded while it was created");
    if (!EnsureForm() || !EnsureWindowClass(*entry))
        return abandon("the window of \"" + ctlName + "\" cannot be created");
    c->id = s.nextWindowId++;
    HWND hwnd = CreateWindow(c->model->pszClassName, "", ControlWindowStyle(*c), c->x, c->y,
                             c->width, c->height, s.form, c->id, entry->instance,
                             reinterpret_cast<LPVOID>(static_cast<uintptr_t>(hctl)));
    if (hwnd == 0 || !IsAlive(*c))
        return abandon("the window of \"" + ctlName + "\" cannot be created");
    c->font = MakeFont(*c);
    SendMessage(hwnd, WM_SETFONT, c->font, 0);
    if (afterCreated && !afterCreated(*c, &stepError))
        return abandon(stepError);
    if (!IsAlive(*c))
        return fail("\"" + ctlName + "\" was unloaded while it was created");
    return hctl;
}

} // namespace detail

using namespace detail;

// ---- Libraries and models -------------------------------------------------------------

bool LoadLibrary(const Library& library, WORD hostVersion, bool runtime) {
    HostState& s = State();
    if (library.resources == nullptr || library.initControls == nullptr)
        return false;
    for (const LoadedLibrary& loaded : s.libraries) {
        if (loaded.library.resources == library.resources)
            return true; // a library is loaded once
    }
    HINSTANCE instance = win::LoadModule(library.resources);
    if (instance == 0)
        return false;
    if (library.libMain != nullptr && !library.libMain(instance)) {
        win::FreeModule(instance);
        return false;
    }
    bool oldRuntime = s.runtime;
    WORD oldMode = s.mode;
    s.runtime = runtime;
    s.mode = runtime ? MODE_RUN : MODE_DESIGN;
    size_t modelsBefore = s.models.size();
    if (!library.initControls(hostVersion, runtime ? TRUE : FALSE)) {
        s.models.resize(modelsBefore); // forget what it registered before refusing
        s.runtime = oldRuntime;
        s.mode = oldMode;
        if (library.exitProc != nullptr)
            library.exitProc(0);
        win::FreeModule(instance);
        return false;
    }
    s.libraries.push_back({library, instance});
    return true;
}

bool IsLoaded() {
    return !State().libraries.empty();
}

bool IsRuntime() {
    return State().runtime;
}

const MODEL* RegisteredModel(const std::string& className) {
    ModelEntry* entry = FindModel(className);
    return entry ? entry->model : nullptr;
}

void Reset() {
    HostState& s = State();
    if (s.inUse > 0) { // from inside a control: once it has returned to the host
        s.resetPending = true;
        UnloadForm();
        return;
    }
    s.resetPending = false;
    std::vector<HCTL> controls = s.creationOrder;
    for (auto it = controls.rbegin(); it != controls.rend(); ++it)
        DestroyNow(*it);
    if (s.form != 0)
        DestroyWindow(s.form);
    if (s.formBrush != 0)
        DeleteObject(s.formBrush);
    std::vector<LoadedLibrary> libraries = s.libraries;
    for (auto it = libraries.rbegin(); it != libraries.rend(); ++it) {
        if (it->library.exitProc != nullptr)
            it->library.exitProc(0);
        win::FreeModule(it->instance);
    }
    s = HostState{};
    g_controls.Clear();
    ResetStrings();
    win::Reset();
}

void SetRecordRelocation(bool on) {
    State().relocateRecords = on;
}

// ---- Mode -----------------------------------------------------------------------------

bool SetMode(WORD mode) {
    HostState& s = State();
    if ((mode != MODE_DESIGN && mode != MODE_RUN) || (mode == MODE_DESIGN && s.runtime))
        return false;
    if (mode == s.mode)
        return true;
    s.mode = mode;
    for (HCTL h : s.creationOrder) {
        if (Control* c = Find(h); c && c->hwnd)
            InvalidateRect(c->hwnd, nullptr, TRUE);
    }
    return true;
}

WORD GetMode() {
    return State().mode;
}

HWND FormWindow() {
    return State().form;
}

// ---- Controls -------------------------------------------------------------------------

HCTL CreateControl(const std::string& className, const std::string& name, int x, int y, int width,
                   int height, std::string* error) {
    auto fail = [error](const std::string& message) {
        if (error != nullptr)
            *error = message;
        return HCTL{0};
    };
    ModelEntry* entry = FindModel(className);
    if (entry == nullptr)
        return fail("unknown control class \"" + className + "\"");
    std::string ctlName = name.empty() ? DefaultName(*entry->model) : name;
    if (State().creationOrder.size() >= kMaxControls)
        return fail("a form holds at most " + std::to_string(kMaxControls) + " controls");
    if (x < INT16_MIN || x > INT16_MAX || y < INT16_MIN || y > INT16_MAX || width < 0 ||
        width > INT16_MAX || height < 0 || height > INT16_MAX)
        return fail("invalid position or size for \"" + ctlName + "\"");
    std::unique_ptr<Control> c = NewControl(*entry->model, State().formProps);
    c->name = ctlName;
    c->x = x;
    c->y = y;
    c->width = width;
    c->height = height;
    return CreatePrepared(std::move(c), nullptr, nullptr, error);
}

void DestroyControl(HCTL hctl) {
    Control* c = Find(hctl);
    if (c == nullptr || c->destroying)
        return;
    if (c->busy > 0)
        c->destroyPending = true;
    else
        DestroyNow(hctl);
}

void UnloadForm() {
    DestroyAllControls();
    State().unloadPending = true;
    FinishUnload();
}

HCTL FindControl(const std::string& name) {
    Control* c = NameHolder(name, 0);
    return c != nullptr ? c->handle : 0;
}

std::vector<HCTL> Controls() {
    std::vector<HCTL> alive;
    for (HCTL h : State().creationOrder) {
        if (Control* c = Find(h); c && IsAlive(*c))
            alive.push_back(h);
    }
    return alive;
}

std::string ControlName(HCTL hctl) {
    Control* c = Find(hctl);
    return c ? c->name : std::string();
}

HWND ControlWindow(HCTL hctl) {
    Control* c = Find(hctl);
    return c ? c->hwnd : 0;
}

const MODEL* ControlModel(HCTL hctl) {
    Control* c = Find(hctl);
    return c ? c->model : nullptr;
}

const void* ControlRecord(HCTL hctl) {
    Control* c = Find(hctl);
    return c ? c->record.get() : nullptr;
}

size_t ControlRecordSize(HCTL hctl) {
    Control* c = Find(hctl);
    return c ? c->recordSize : 0;
}

int OwnedGdiObjects() {
    const HostState& s = State();
    int count = s.formBrush != 0 ? 1 : 0;
    g_controls.ForEach([&count](HCTL, const std::unique_ptr<Control>& c) {
        count += (c->brush != 0 ? 1 : 0) + (c->font != 0 ? 1 : 0);
    });
    return count;
}

bool RecordGuardsIntact(HCTL hctl) {
    Control* c = Find(hctl);
    return c == nullptr || c->record.GuardsIntact();
}

} // namespace vb

// ---- Host operations ------------------------------------------------------------------

using namespace vb::detail;

BOOL HostRegisterModel(HINSTANCE hInstance, const MODEL* model) {
    if (!IsUsableModel(model))
        return FALSE;
    if (ModelEntry* known = FindModel(model->pszClassName))
        return known->model == model ? TRUE : FALSE; // the same model again is no conflict
    auto entry = std::make_unique<ModelEntry>();
    entry->model = model;
    entry->instance = hInstance;
    State().models.push_back(std::move(entry));
    return TRUE;
}

LPVOID HostDerefControl(HCTL hctl) {
    Control* c = Find(hctl);
    return c ? c->record.get() : nullptr;
}

WORD HostGetMode() {
    return State().mode;
}

void HostSetControlFlags(HCTL hctl, LONG mask, LONG value) {
    if (Control* c = Find(hctl))
        c->flags = (c->flags & ~mask) | (value & mask);
}

BOOL HostIsControlEnabled(HCTL hctl) {
    Control* c = Find(hctl);
    return c != nullptr && c->enabled ? TRUE : FALSE;
}

void HostInvalidate(HCTL hctl, const RECT* rect, BOOL erase) {
    Control* c = Find(hctl);
    if (c == nullptr)
        return;
    if (c->hwnd != 0)
        InvalidateRect(c->hwnd, rect, erase);
    MoveRecord(*c);
}
