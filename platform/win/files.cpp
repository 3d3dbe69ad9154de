// files.cpp - replacing a file's whole content so that a failed write loses nothing: the new
// content goes to a sibling temporary file, which is flushed, closed and renamed over the
// old one. Offers win::ReplaceFile.
#include "winhost.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace win {

namespace {

// The permissions a new file gets: what the process's umask leaves of rw-rw-rw-.
mode_t NewFileMode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

bool WriteAll(int fd, std::string_view content) {
    while (!content.empty()) {
        const ssize_t written = ::write(fd, content.data(), content.size());
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        content.remove_prefix(static_cast<size_t>(written));
    }
    return true;
}

} // namespace

bool ReplaceFile(const std::string& path, std::string_view content, std::string* error) {
    const auto fail = [&](const std::string& reason) {
        if (error != nullptr)
            *error = "cannot write " + path + ": " + reason;
        return false;
    };
    if (path.empty())
        return fail("no file name given");
    // A symbolic link stays: the file it points to is the one replaced.
    std::string target = path;
    if (char* resolved = ::realpath(path.c_str(), nullptr)) {
        target = resolved;
        std::free(resolved);
    }
    struct stat old {};
    const bool existed = ::stat(target.c_str(), &old) == 0;
    if (existed && S_ISDIR(old.st_mode))
        return fail("it is a folder");
    if (existed && !S_ISREG(old.st_mode))
        return fail("it is not a regular file");

    std::string temporary = target + ".tmp-XXXXXX";
    const int fd = ::mkstemp(temporary.data());
    if (fd < 0)
        return fail(std::strerror(errno));
    const mode_t mode = existed ? (old.st_mode & 07777) : NewFileMode();
    bool ok = WriteAll(fd, content) && ::fchmod(fd, mode) == 0 && ::fsync(fd) == 0;
    int reason = errno;
    if (::close(fd) != 0 && ok) {
        ok = false;
        reason = errno;
    }
    if (ok && ::rename(temporary.c_str(), target.c_str()) != 0) {
        ok = false;
        reason = errno;
    }
    if (!ok) {
        ::unlink(temporary.c_str());
        return fail(std::strerror(reason));
    }
    return true;
}

} // namespace win
