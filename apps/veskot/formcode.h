// formcode.h - the code of the loaded form running against the host: compiled when the form
// loads (what the Basic subset cannot run is warned about at FILE:LINE), Form_Load once the
// controls exist, and an event procedure NAME_EVENT for every event the host raises. Used by
// `veskot script`, `veskot run` and `veskot demo`.
#pragma once

#include "basic.h"
#include "vbhost.h"

#include <functional>
#include <memory>
#include <ostream>
#include <span>
#include <string>

namespace veskot {

class FormCode : private basic::Host {
public:
    // beep: what Beep does where the code runs (a script prints it, a window rings).
    explicit FormCode(std::function<void()> beep);
    ~FormCode() override;

    // Compiles the code of the form the host has loaded, from the file named file (FILE in
    // the warnings, which go to warnings as "FILE:LINE: warning: ..."; its name without folder
    // and extension is the program's title, as a finished program's would be).
    void Load(const std::string& file, std::ostream& warnings);
    // Forgets the code (a form without code, or none).
    void Clear();
    // Runs Form_Load, in run mode only.
    void Start();
    // Runs the procedure of an event the host raised (control 0: the form), with the event's
    // arguments; an untrapped run-time error shows Basic's message box and ends it.
    void OnEvent(HCTL hctl, const std::string& event);

private:
    basic::Value GetProperty(const std::string& control, const std::string& property) override;
    void SetProperty(const std::string& control, const std::string& property,
                     const basic::Value& value) override;
    void CallMethod(const std::string& control, const std::string& method,
                    const std::vector<basic::Value>& args) override;
    void MessageBox(const std::string& text, int buttons, const std::string& title) override;
    void Beep() override;

    void RunProcedure(const std::string& name, std::span<vb::Value> args);

    std::function<void()> beep_;
    std::string title_;
    // Shared with the runs under way: code that loads another form (a script's handler of an
    // event the code raised) leaves the old code alive until its last procedure returns.
    std::shared_ptr<basic::Program> program_;
    std::shared_ptr<basic::Machine> machine_;
};

} // namespace veskot
