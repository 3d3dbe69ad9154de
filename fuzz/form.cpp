// form.cpp - fuzz target: the form-file reader. A text either loads, or is refused with a
// message that names the file; a loaded form keeps every invariant, saves, and its saved
// text loads again and saves the same.
#include "driver.h"
#include "invariants.h"
#include "vbhost.h"
#include "winhost.h"

#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (!driver::StartHost(true))
        invariants::Violation("the host does not start");
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::string error;
    if (!vb::LoadFormText(text, "fuzz.frm", &error)) {
        if (error.rfind("fuzz.frm", 0) != 0)
            invariants::Violation("a refused form's message names no file: " + error);
        return 0;
    }
    invariants::PumpChecked();
    invariants::CheckAllControls();

    std::string saved, again;
    if (!vb::SaveFormText(&saved, &error))
        return 0; // a text the form file cannot hold is refused with a message
    if (!vb::LoadFormText(saved, "saved.frm", &error))
        invariants::Violation("the saved form does not load: " + error + "\n" + saved);
    invariants::CheckAllControls();
    if (!vb::SaveFormText(&again, &error) || again != saved)
        invariants::Violation("the saved form saves differently:\n" + saved + "\n----\n" + again);
    return 0;
}
