// formcode.cpp - the form's Basic code against the host: properties and methods of the
// controls by name, MsgBox through the Windows stand-in's message box, Basic's run-time error
// box, and event procedures found by the control's name and the event's.
#include "formcode.h"

#include "winhost.h"

#include <cmath>
#include <filesystem>

namespace veskot {
namespace {

// Load compiles the form the host holds into program_ and builds machine_ on it, so the host must
// have the form before Load is called. After that control goes both ways: Start and OnEvent enter
// the Basic code through RunProcedure, and the running code calls back through the basic::Host
// overrides. FromHost and ToHost convert the values at each crossing. A failing host call is
// thrown as a basic::RunError, and an error that ends a run is shown in a box by RunProcedure.
constexpr UINT kErrorBoxStyle = MB_OK | MB_ICONSTOP;
constexpr size_t kMaxWarnings = 100; // then how many more

basic::Value FromHost(const vb::Value& v) {
    // Basic's Integer has 16 bits: 32767 arrives as an Integer, 32768 as a Long.
    if (const auto* i = std::get_if<int32_t>(&v))
        return *i >= -32768 && *i <= 32767 ? basic::Value::Integer(*i) : basic::Value::Long(*i);
    if (const auto* f = std::get_if<float>(&v))
        return basic::Value::Single(*f);
    if (const auto* b = std::get_if<bool>(&v))
        return basic::Value::Boolean(*b);
    return basic::Value::String(std::get<std::string>(v));
}

vb::Value ToHost(const basic::Value& v) {
    switch (v.kind) {
    // A Basic value that was never assigned reaches the host as an empty text.
    case basic::Kind::Empty: return std::string();
    case basic::Kind::String: return v.text;
    case basic::Kind::Integer:
    case basic::Kind::Long: return static_cast<int32_t>(v.number);
    case basic::Kind::Single: return static_cast<float>(v.number);
    case basic::Kind::Double:
        // A whole Double (DateSerial + 1, Val of a text) stays exact as a Long.
        if (v.number == std::trunc(v.number) && std::fabs(v.number) <= 2147483647.0)
            return static_cast<int32_t>(v.number);
        // Fractions and whole numbers beyond the Long range go as a float, which keeps only 24
        // bits; 16777217 would become 16777216 here, so the branch above takes it.
        return static_cast<float>(v.number);
    }
    return std::string();
}

// Handle 0 means that no control has the name. Throwing here means the callers below work with a
// nonzero handle only.
HCTL ControlOf(const std::string& name) {
    HCTL hctl = vb::FindControl(name);
    if (hctl == 0)
        basic::Throw(basic::kErrObjectRequired);
    return hctl;
}

// Turns a host error code into a Basic run-time error with the same number and the host's own
// text; 0 is success.
void Check(ERR err) {
    if (err != 0)
        throw basic::RunError{err, vb::ErrorMessage(err)};
}

// Ignores case, as Basic names do; lstrcmpi returns 0 for equal texts.
bool SameName(const std::string& a, const char* b) {
    return lstrcmpi(a.c_str(), b) == 0;
}

} // namespace

FormCode::FormCode(std::function<void()> beep) : beep_(std::move(beep)) {}

FormCode::~FormCode() = default;

// The machine goes first because it was built on *program_. title_ is kept until the next Load.
void FormCode::Clear() {
    machine_.reset();
    program_.reset();
}

void FormCode::Load(const std::string& file, std::ostream& warnings) {
    Clear();
    // A path such as forms/demo.frm gives "demo", the caption of the error box and of message
    // boxes without a title.
    title_ = std::filesystem::path(file).stem().string();
    vb::FormCode code = vb::FormCodeSection();
    std::vector<basic::Warning> found;
    // An event procedure declares the arguments its event passes: NAME_EVENT of a control
    // of the form (or Form_EVENT) whose model has that event.
    auto check = [](const basic::Procedure& proc) -> std::string {
        // The last underscore splits the name, since a control's name may hold some itself:
        // My_Date_Change is the Change event of My_Date.
        size_t bar = proc.name.rfind('_');
        if (bar == std::string::npos)
            return "";
        std::string owner = proc.name.substr(0, bar), event = proc.name.substr(bar + 1);
        // A null model stands for the form itself when the event is looked up.
        const MODEL* model = nullptr;
        if (!SameName(owner, "Form")) {
            HCTL hctl = vb::FindControl(owner);
            if (hctl == 0)
                return "";
            model = vb::ControlModel(hctl);
        }
        int count = vb::EventArgumentCount(model, event);
        // A negative count means the owner has no such event, so the procedure is an ordinary one
        // and may have any parameters.
        if (count < 0 || static_cast<size_t>(count) == proc.params.size())
            return "";
        return "the " + event + " event passes " + std::to_string(count) + " argument" +
               (count == 1 ? "" : "s") + ", not " + std::to_string(proc.params.size());
    };
    program_ =
        std::make_shared<basic::Program>(basic::Compile(code.text, code.firstLine, &found, check));
    // With 130 warnings found, 100 are printed and the line after the loop reports 30 more.
    for (size_t i = 0; i < found.size() && i < kMaxWarnings; ++i)
        warnings << file << ':' << found[i].line
                 << ": warning: " << win::Cp1252ToUtf8(found[i].message) << '\n';
    if (found.size() > kMaxWarnings)
        warnings << file << ": warning: " << found.size() - kMaxWarnings << " more\n";
    // FormCode inherits basic::Host privately, so the conversion must be made here, inside the
    // class; make_shared could not make it from *this.
    basic::Host& host = *this;
    machine_ = std::make_shared<basic::Machine>(*program_, host);
}

void FormCode::Start() {
    if (vb::GetMode() == vb::MODE_RUN)
        RunProcedure("Form_Load", {});
}

void FormCode::OnEvent(HCTL hctl, const std::string& event) {
    if (vb::GetMode() != vb::MODE_RUN || !program_)
        return; // a form being designed runs no code, nor does a form without any
    std::string owner = hctl == 0 ? "Form" : vb::ControlName(hctl);
    // A control without a name can own no event procedure.
    if (!owner.empty())
        RunProcedure(owner + "_" + event, vb::EventArguments());
}

void FormCode::RunProcedure(const std::string& name, std::span<vb::Value> args) {
    // The run uses these copies throughout, because program_ and machine_ may belong to another
    // form by the time it returns.
    std::shared_ptr<basic::Program> program = program_;
    std::shared_ptr<basic::Machine> machine = machine_;
    if (!program)
        return;
    int index = program->Find(name);
    // A form need not handle every event, so a missing procedure is passed over silently.
    if (index < 0)
        return;
    std::vector<basic::Value> values;
    for (const vb::Value& v : args)
        values.push_back(FromHost(v));
    std::optional<basic::RunError> error = machine->Run(index, &values);
    // Changed arguments are copied back even when the run ended in an error. The two bounds guard
    // against lists of different lengths.
    for (size_t i = 0; i < values.size() && i < args.size(); ++i)
        args[i] = ToHost(values[i]); // what the code changed goes back to the host
    if (error) {
        // The :: on the call below is needed, because MessageBox alone would name this class's own
        // member.
        std::string text =
            "Run-time error '" + std::to_string(error->number) + "':\n\n" + error->message;
        ::MessageBox(vb::FormWindow(), text.c_str(), title_.c_str(), kErrorBoxStyle);
    }
}

basic::Value FormCode::GetProperty(const std::string& control, const std::string& property) {
    vb::Value value;
    Check(vb::GetProperty(ControlOf(control), property, &value));
    return FromHost(value);
}

void FormCode::SetProperty(const std::string& control, const std::string& property,
                           const basic::Value& value) {
    Check(vb::SetProperty(ControlOf(control), property, ToHost(value)));
}

// The methods of the host's controls: Refresh, SetFocus and Move the host carries out; Drag
// and Clear go to the control as its method numbers 5 and 10.
void FormCode::CallMethod(const std::string& control, const std::string& method,
                          const std::vector<basic::Value>& args) {
    HCTL hctl = ControlOf(control);
    auto none = [&] {
        if (!args.empty())
            basic::Throw(basic::kErrWrongArguments);
    };
    if (SameName(method, "Refresh")) {
        none();
        HWND hwnd = vb::ControlWindow(hctl);
        // UpdateWindow paints at once, but only what is marked invalid, so the whole window is
        // invalidated first.
        InvalidateRect(hwnd, nullptr, TRUE);
        UpdateWindow(hwnd);
    } else if (SameName(method, "SetFocus")) {
        none();
        SetFocus(vb::ControlWindow(hctl));
    } else if (SameName(method, "Move")) {
        static const char* const kPlaces[] = {"Left", "Top", "Width", "Height"};
        if (args.empty() || args.size() > 4)
            basic::Throw(basic::kErrWrongArguments);
        // Arguments count by position: Move 10, 20 sets Left and Top and leaves the size alone. A
        // property that fails stops the loop with the earlier ones already set.
        for (size_t i = 0; i < args.size(); ++i)
            Check(vb::SetProperty(hctl, kPlaces[i], ToHost(args[i])));
    } else if (SameName(method, "Drag") || SameName(method, "Clear")) {
        if (args.size() > (SameName(method, "Drag") ? 1u : 0u))
            basic::Throw(basic::kErrWrongArguments);
        vb::SendControlMessage(hctl, HM_METHOD, SameName(method, "Drag") ? 5 : 10, 0);
    } else {
        basic::Throw(basic::kErrNoSuchMember);
    }
}

// The button the user chose is not handed back to the code.
void FormCode::MessageBox(const std::string& text, int buttons, const std::string& title) {
    const std::string& caption = title.empty() ? title_ : title;
    ::MessageBox(vb::FormWindow(), text.c_str(), caption.c_str(), static_cast<UINT>(buttons));
}

void FormCode::Beep() {
    // Calling an empty std::function would throw, so a FormCode made without a beep stays silent.
    if (beep_)
        beep_();
}

} // namespace veskot
