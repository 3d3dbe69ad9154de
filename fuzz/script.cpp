// script.cpp - fuzz target: the script reader of `veskot script`. Any text runs to its end
// or stops at a wrong line with a message; neither crashes nor hangs. The exit status agrees
// with what the script printed on its error stream (0 and nothing, or 1 and one line
// "fuzz.vsk:LINE: message"), and a second run prints the same, byte for byte: every script
// starts with the clock fixed, so that "now" is the same in both. Scripts that would write
// files (shot, save) or load a form by a path (a device, another folder) are left out.
#include "script.h"
#include "invariants.h"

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
    // The clock line goes after a byte order mark, which only a first line may have.
    const std::string bom = "\xEF\xBB\xBF";
    const bool fBom = text.starts_with(bom);
    const std::string script =
        (fBom ? bom : "") + "clock 1995-01-01 12:00:00\n" + text.substr(fBom ? bom.size() : 0);
    auto run = [&script](std::string* out, std::string* err) {
        std::istringstream in(script);
        std::ostringstream outStream, errStream;
        const int status = veskot::RunScript(in, "fuzz.vsk", outStream, errStream);
        *out = outStream.str();
        *err = errStream.str();
        return status;
    };
    std::string out, err, outAgain, errAgain;
    const int status = run(&out, &err);
    const bool fOneLine = !err.empty() && err.find('\n') == err.size() - 1;
    if (!(status == 0 && err.empty()) && !(status == 1 && err.starts_with("fuzz.vsk:") && fOneLine))
        invariants::Violation("exit status " + std::to_string(status) + " with the message \"" +
                              err + "\"");
    const int statusAgain = run(&outAgain, &errAgain);
    if (statusAgain != status || outAgain != out || errAgain != err)
        invariants::Violation("a second run differs: exit status " + std::to_string(status) +
                              " then " + std::to_string(statusAgain) + "\n" + out + err + "----\n" +
                              outAgain + errAgain);
    return 0;
}
