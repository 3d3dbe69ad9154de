// files.cpp - replacing a file's whole content so that no failure and no kill loses it: the
// new content is written to a file of its own in the target's folder (unnamed, O_TMPFILE,
// where the system has it; else a named temporary), flushed to the disk, given the old
// file's mode and owner, and only then put in the old one's place by a rename. Offers
// win::ReplaceFile and win::SetFileFaultHook.
#include "winhost.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <random>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace win {

namespace {

// Symbolic links followed before a save gives up, as the kernel's own limit.
constexpr int kMaxLinks = 40;
constexpr char kTemporaryMark[] = ".tmp-";
constexpr size_t kTemporarySuffix = 6; // letters and digits after the mark
constexpr char kSuffixLetters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

std::function<int(FileStep)>& FaultHook() {
    static std::function<int(FileStep)> hook;
    return hook;
}

// Asks the fault hook whether a step may be taken; false with errno set when it may not.
bool MayTake(FileStep step) {
    if (!FaultHook())
        return true;
    const int fault = FaultHook()(step);
    if (fault == 0)
        return true;
    errno = fault;
    return false;
}

// The permissions a new file gets: what the process's umask leaves of rw-rw-rw-.
mode_t NewFileMode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string NameOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The file that path names once every symbolic link on it is followed: the link stays and
// the file it points to is replaced (or created, for a link that points to nothing yet).
bool Resolve(std::string path, std::string* file) {
    for (int hops = 0; hops <= kMaxLinks; ++hops) {
        struct stat info {};
        if (::lstat(path.c_str(), &info) != 0) {
            if (errno != ENOENT)
                return false;
            *file = path;
            return true;
        }
        if (!S_ISLNK(info.st_mode)) {
            *file = path;
            return true;
        }
        // st_size is the link's length, or 0 where the file system does not tell it.
        std::string link(static_cast<size_t>(info.st_size > 0 ? info.st_size : 255) + 1, '\0');
        ssize_t length = 0;
        while ((length = ::readlink(path.c_str(), link.data(), link.size())) >= 0 &&
               static_cast<size_t>(length) == link.size())
            link.resize(link.size() * 2); // it may have grown since: read it whole
        if (length < 0)
            return false;
        link.resize(static_cast<size_t>(length));
        path = link.starts_with('/') ? link : FolderOf(path) + "/" + link;
    }
    errno = ELOOP;
    return false;
}

bool IsTemporaryOf(const std::string& name, const std::string& base) {
    const std::string prefix = base + kTemporaryMark;
    if (name.size() != prefix.size() + kTemporarySuffix || !name.starts_with(prefix))
        return false;
    return name.find_first_not_of(kSuffixLetters, prefix.size()) == std::string::npos;
}

// Removes what a save of the same file left when the process died part way: temporaries
// NAME.tmp-XXXXXX beside it. A save running now in another process may lose its temporary
// and then fails with a message; neither the old file nor the new one is harmed.
void RemoveLeftTemporaries(const std::string& folder, const std::string& base) {
    DIR* dir = ::opendir(folder.c_str());
    if (dir == nullptr)
        return;
    while (const dirent* entry = ::readdir(dir)) {
        if (IsTemporaryOf(entry->d_name, base))
            ::unlinkat(::dirfd(dir), entry->d_name, 0);
    }
    ::closedir(dir);
}

std::string TemporaryName(const std::string& target) {
    static std::mt19937 random{std::random_device{}()};
    std::uniform_int_distribution<size_t> letter(0, sizeof kSuffixLetters - 2);
    std::string name = target + kTemporaryMark;
    for (size_t i = 0; i < kTemporarySuffix; ++i)
        name += kSuffixLetters[letter(random)];
    return name;
}

// An unnamed file can be given a name through /proc; without /proc the named way is taken.
bool CanNameUnnamedFiles() {
    static const bool can = ::access("/proc/self/fd", X_OK) == 0;
    return can;
}

// A new file in folder: unnamed where the system can make one (*temporary stays empty),
// else a named temporary beside the target. -1 with errno on failure.
int CreateNewFile(const std::string& folder, const std::string& target, std::string* temporary) {
    temporary->clear();
    if (CanNameUnnamedFiles()) {
        // A file system without unnamed files answers one of these; the named way follows.
        const int fd = MayTake(FileStep::CreateUnnamed)
                           ? ::open(folder.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600)
                           : -1;
        if (fd >= 0 || (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL))
            return fd;
    }
    if (!MayTake(FileStep::CreateNamed))
        return -1;
    for (int attempt = 0; attempt < 100; ++attempt) {
        *temporary = TemporaryName(target);
        const int fd = ::open(temporary->c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

bool WriteAll(int fd, std::string_view content) {
    while (!content.empty()) {
        if (!MayTake(FileStep::Write))
            return false;
        const ssize_t written = ::write(fd, content.data(), content.size());
        if (written < 0 && errno == EINTR)
            continue;
        if (written < 0)
            return false;
        if (written == 0) {
            errno = EIO;
            return false;
        }
        content.remove_prefix(static_cast<size_t>(written));
    }
    return true;
}

// The old file's owner where the process may give it (a user may keep the group when it is
// one of theirs; only root may keep another user), then its permissions, which a change of
// owner may have cleared.
bool TakeOwnerAndMode(int fd, const struct stat* old) {
    if (!MayTake(FileStep::Own))
        return false;
    if (old != nullptr && (old->st_uid != ::geteuid() || old->st_gid != ::getegid()) &&
        ::fchown(fd, old->st_uid, old->st_gid) != 0)
        (void)::fchown(fd, static_cast<uid_t>(-1), old->st_gid); // a group of ours, or none
    return ::fchmod(fd, old != nullptr ? (old->st_mode & 07777) : NewFileMode()) == 0;
}

// Gives the unnamed file fd a name: a temporary one, since a link never replaces a file.
bool NameUnnamedFile(int fd, const std::string& target, std::string* temporary) {
    const std::string self = "/proc/self/fd/" + std::to_string(fd);
    for (int attempt = 0; attempt < 100; ++attempt) {
        if (!MayTake(FileStep::Link))
            return false;
        *temporary = TemporaryName(target);
        if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, temporary->c_str(), AT_SYMLINK_FOLLOW) == 0)
            return true;
        if (errno != EEXIST)
            break;
    }
    temporary->clear();
    return false;
}

// Closes fd, which is freed whatever the outcome; false with errno when the close reports
// an error (a write that failed late, on a network file system).
bool CloseFile(int fd) {
    const bool may = MayTake(FileStep::Close);
    const int fault = errno;
    if (::close(fd) != 0)
        return false;
    errno = fault;
    return may;
}

bool SyncFolder(const std::string& folder) {
    if (!MayTake(FileStep::SyncFolder))
        return false;
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool ok = ::fsync(fd) == 0;
    const int reason = errno;
    ::close(fd);
    errno = reason;
    return ok;
}

} // namespace

void SetFileFaultHook(std::function<int(FileStep)> hook) {
    FaultHook() = std::move(hook);
}

bool ReplaceFile(const std::string& path, std::string_view content, std::string* error) {
    const auto fail = [&](const std::string& reason) {
        if (error != nullptr)
            *error = "cannot write " + path + ": " + reason;
        return false;
    };
    if (path.empty())
        return fail("no file name given");
    std::string target;
    if (!Resolve(path, &target))
        return fail(std::strerror(errno));
    struct stat old {};
    const bool existed = ::stat(target.c_str(), &old) == 0;
    if (existed && S_ISDIR(old.st_mode))
        return fail("it is a folder");
    if (existed && !S_ISREG(old.st_mode))
        return fail("it is not a regular file");
    // A file that a plain write could not open (read-only, or another user's) stays.
    if (existed && ::faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0)
        return fail(std::strerror(errno));

    const std::string folder = FolderOf(target);
    RemoveLeftTemporaries(folder, NameOf(target));
    std::string temporary;
    const int fd = CreateNewFile(folder, target, &temporary);
    if (fd < 0)
        return fail(std::strerror(errno));
    bool ok = WriteAll(fd, content) && TakeOwnerAndMode(fd, existed ? &old : nullptr) &&
              MayTake(FileStep::Sync) && ::fsync(fd) == 0 &&
              (!temporary.empty() || NameUnnamedFile(fd, target, &temporary));
    int reason = errno;
    if (!CloseFile(fd) && ok) {
        ok = false;
        reason = errno;
    }
    if (ok && !(MayTake(FileStep::Rename) && ::rename(temporary.c_str(), target.c_str()) == 0)) {
        ok = false;
        reason = errno;
    }
    if (!ok) {
        if (!temporary.empty())
            ::unlink(temporary.c_str());
        return fail(std::strerror(reason));
    }
    // The new name is in place; it lasts a crash of the machine once the folder is flushed.
    if (!SyncFolder(folder))
        return fail(std::string("the folder was not flushed: ") + std::strerror(errno));
    return true;
}

} // namespace win
