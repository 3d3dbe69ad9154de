// profile.cpp - fuzz target: the WIN.INI reader. The input is written to a file that the
// profile functions then work on: its sections, keys and values are read as the control
// reads them (a control's composite formats compiled again and painted), and a
// written value reads back, also after the file is read again.
#include "driver.h"
#include "invariants.h"
#include "vbhost.h"
#include "winhost.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include <unistd.h>

namespace {

// A file of this process's own in the temporary folder.
const std::string& ProfilePath() {
    static const std::string path = [] {
        const char* dir = std::getenv("TMPDIR");
        return std::string(dir && dir[0] ? dir : "/tmp") + "/veskot-fuzz-profile-" +
               std::to_string(getpid()) + ".ini";
    }();
    return path;
}

void ExpectValue(const char* section, const char* key, const std::string& expected) {
    char buffer[64];
    GetProfileString(section, key, "(none)", buffer, sizeof buffer);
    if (expected != buffer)
        invariants::Violation(std::string("[") + section + "] " + key + " reads \"" + buffer +
                              "\", not \"" + expected + "\"");
}

// Whether the reader takes a file of this content: no larger than it reads, and no line
// (without its LF, or its CR LF) longer.
bool WithinLimits(std::string_view content) {
    if (content.size() > win::kMaxProfileFileSize)
        return false;
    while (!content.empty()) {
        const size_t end = std::min(content.find('\n'), content.size());
        const bool crlf = end < content.size() && end > 0 && content[end - 1] == '\r';
        if (end - (crlf ? 1 : 0) > win::kMaxProfileLineLength)
            return false;
        content.remove_prefix(std::min(end + 1, content.size()));
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    HCTL hctl = driver::OneControl(false);
    const std::string& path = ProfilePath();
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr || std::fwrite(data, 1, size, file) != size || std::fclose(file) != 0)
        invariants::Violation("cannot write " + path);
    std::string error;
    const bool readable = WithinLimits({reinterpret_cast<const char*>(data), size});
    if (win::UseProfileFile(path, &error) != readable)
        invariants::Violation(readable ? "a readable file is refused: " + error
                                       : "a file past the limits is read");
    if (!readable) {
        ExpectValue("intl", "sDate", "(none)"); // every key reads as its default
        std::remove(path.c_str());
        return 0;
    }

    // Every list and value, into buffers of exactly their size.
    char sections[256];
    GetProfileString(nullptr, nullptr, "", sections, sizeof sections);
    char keys[256];
    GetProfileString("intl", nullptr, "", keys, sizeof keys);
    for (const char* key = keys; *key != '\0'; key += std::strlen(key) + 1) {
        char value[16];
        GetProfileString("intl", key, "", value, sizeof value);
        GetProfileInt("intl", key, -1);
    }

    SendMessage(HWND_BROADCAST, WM_WININICHANGE, 0, 0);
    vb::SetProperty(hctl, "Format", std::string("dddd, ddddd dddddd ttttt"));
    vb::SetProperty(hctl, "Text", std::string("now"));
    invariants::PumpChecked();
    invariants::CheckAllControls();

    if (!WriteProfileString("VeskotFuzz", "Written", "value 1"))
        invariants::Violation("cannot write to the profile file");
    ExpectValue("VeskotFuzz", "Written", "value 1");
    if (!win::UseProfileFile(path, &error))
        invariants::Violation("the rewritten file is refused: " + error);
    ExpectValue("VeskotFuzz", "Written", "value 1");
    win::UseMemoryProfile();
    std::remove(path.c_str());
    return 0;
}
