// basic.cpp - fuzz target: a form's code through the Basic subset. The input is compiled as a
// code section (warnings and all), then every procedure that load let through runs against a
// host of two properties, with its arguments; nothing may crash, hang or leak, and a procedure
// load refused must not run.
#include "basic.h"
#include "invariants.h"

#include <string>
#include <string_view>

namespace {

using veskot::basic::Value;

// Label1.Caption and Date1.Text as variables; every other name fails as a missing control.
class Host : public veskot::basic::Host {
public:
    int calls = 0;
    Value GetProperty(const std::string& control, const std::string& property) override {
        ++calls;
        return Find(control, property);
    }
    void SetProperty(const std::string& control, const std::string& property,
                     const Value& value) override {
        ++calls;
        Find(control, property) = value;
    }
    void CallMethod(const std::string&, const std::string&, const std::vector<Value>&) override {
        ++calls;
    }
    void MessageBox(const std::string&, int, const std::string&) override { ++calls; }
    void Beep() override { ++calls; }

private:
    Value& Find(const std::string& control, const std::string& property) {
        if (control == "Label1" && property == "Caption")
            return caption_;
        if (control == "Date1" && property == "Text")
            return text_;
        veskot::basic::Throw(veskot::basic::kErrObjectRequired);
    }
    Value caption_, text_;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view code(reinterpret_cast<const char*>(data), size);
    std::vector<veskot::basic::Warning> warnings;
    veskot::basic::Program program = veskot::basic::Compile(code, 1, &warnings);
    Host host;
    veskot::basic::Machine machine(program, host);
    for (size_t i = 0; i < program.procedures.size(); ++i) {
        const veskot::basic::Procedure& proc = program.procedures[i];
        std::vector<Value> args(proc.params.size(), Value::Integer(1));
        int before = host.calls;
        machine.Run(static_cast<int>(i), &args);
        if (!proc.runnable && host.calls != before)
            invariants::Violation("procedure " + proc.name + " ran although load refused it");
    }
    return 0;
}
