// script.cpp - fuzz target: the script reader of `veskot script`. Any text runs to its end
// or stops at a wrong line with a message; neither crashes nor hangs. Scripts that would
// write files (shot, save) or load a form by a path (a device, another folder) are left out.
#include "script.h"

#include <cstdint>
#include <sstream>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    auto holds = [&text](const char* part) { return text.find(part) != std::string::npos; };
    if (holds("shot") || holds("save") || (holds("load") && holds("/")))
        return -1; // not kept in the corpus
    std::istringstream in(text);
    std::ostringstream out, err;
    veskot::RunScript(in, "fuzz.vsk", out, err);
    return 0;
}
