// hostile.h - for tests of hostile files and failed saves: whether a file of many megabytes
// took linear time, a text repeated to a size, a process file size limit that makes writes fail
// part way even for root, and the names in a folder, to see that no temporary file stays.
#pragma once

#include <chrono>
#include <csignal>
#include <filesystem>
#include <set>
#include <string>

#include <sys/resource.h>

namespace testsupport {

// Whether the work on a big file took linear time, measured against the same work on its
// first eighth in the same run, so that a slow machine or the sanitizers slow both alike:
// linear work takes about eight times as long, quadratic work 64 times. The slack covers
// caches and timer noise; the floor, times too short to compare.
inline bool WithinLinearTime(double wholeSeconds, double eighthSeconds) {
    constexpr double kSlack = 3.0;
    constexpr double kFloorSeconds = 0.1;
    return wholeSeconds <= kSlack * 8 * eighthSeconds + kFloorSeconds;
}

// The seconds work takes.
template <typename Work> double SecondsOf(Work&& work) {
    const auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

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
