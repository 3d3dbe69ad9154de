// hostile.h - for tests of hostile files and failed saves: the time a file of many megabytes
// may take, a text repeated to a size, a process file size limit that makes writes fail part
// way even for root, and the names in a folder, to see that no temporary file stays.
#pragma once

#include <csignal>
#include <filesystem>
#include <set>
#include <string>

#include <sys/resource.h>

namespace testsupport {

// How long reading a file of many megabytes may take: well under a second as built; the
// Debug build under the sanitizers runs ten to twenty times slower. A reader that is
// quadratic in the size takes minutes or hours either way.
#if defined(__SANITIZE_ADDRESS__)
constexpr double kBigFileSeconds = 30.0;
#else
constexpr double kBigFileSeconds = 2.0;
#endif

// text repeated until the result holds at least bytes characters.
inline std::string Repeat(const std::string& text, size_t bytes) {
    std::string out;
    out.reserve(bytes + text.size());
    while (out.size() < bytes)
        out += text;
    return out;
}

// While it lives, no file of this process grows past bytes: a longer write fails with EFBIG
// (the signal it would raise is ignored).
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &old_);
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = old_;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, oldHandler_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit old_{};
    void (*oldHandler_)(int) = nullptr;
};

inline std::set<std::string> NamesIn(const std::filesystem::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder))
        names.insert(entry.path().filename().string());
    return names;
}

} // namespace testsupport
