// script.cpp - fuzz target: the script reader of `veskot script`. Any text runs to its end
// or stops at a wrong line with a message; neither crashes nor hangs. Scripts that would
// write files (shot, save) or load a form by a path (a device, another folder) are left out.
#include "script.h"

#include <cstdint>
#include <sstream>
#include <string>

namespace {

// Whether a line names a command that writes a file, or has a '/' behind "load".
bool WritesOrLoadsByPath(const std::string& text) {
    if (text.find("shot") != std::string::npos || text.find("save") != std::string::npos)
        return true;
    for (size_t at = text.find("load"); at != std::string::npos; at = text.find("load", at + 1)) {
        size_t end = text.find('\n', at);
        if (text.find('/', at) < end)
            return true;
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    if (WritesOrLoadsByPath(text))
        return -1; // not kept in the corpus
    std::istringstream in(text);
    std::ostringstream out, err;
    veskot::RunScript(in, "fuzz.vsk", out, err);
    return 0;
}
