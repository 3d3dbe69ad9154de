// files_test.cpp - replacing a file: what it keeps of the old file (mode, owner, links),
// what it refuses as a plain write would, and the temporaries a killed save left behind.
#include "hostile.h"
#include "winhost.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <set>
#include <string>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using testsupport::NamesIn;
using testsupport::ReadWhole;
using testsupport::WriteWhole;

constexpr uid_t kNobody = 65534;

struct stat StatOf(const std::string& path) {
    struct stat info {};
    EXPECT_EQ(::stat(path.c_str(), &info), 0) << path;
    return info;
}

// Runs ReplaceFile in a child process as the user nobody (the test runs as root) or as the
// test's own user; true when it succeeded.
bool ReplaceAsNobody(const std::string& path, const std::string& content) {
    const pid_t child = ::fork();
    if (child == 0) {
        if (::geteuid() == 0 && (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0))
            ::_exit(2);
        ::_exit(win::ReplaceFile(path, content, nullptr) ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) != 2) << "no child as nobody";
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST(ReplaceFile, KeepsTheOldFilesModeAndOwner) {
    testsupport::ScratchFolder folder;
    const std::string path = folder / "win.ini";
    WriteWhole(path, "old\n");
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    const bool root = ::geteuid() == 0;
    if (root) {
        ASSERT_EQ(::chown(path.c_str(), kNobody, kNobody), 0);
    }
    std::string error;
    ASSERT_TRUE(win::ReplaceFile(path, "new\n", &error)) << error;
    EXPECT_EQ(ReadWhole(path), "new\n");
    const struct stat info = StatOf(path);
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    if (root) {
        EXPECT_EQ(info.st_uid, kNobody);
        EXPECT_EQ(info.st_gid, kNobody);
    }
    EXPECT_EQ(NamesIn(folder.path()), std::set<std::string>{"win.ini"});
}

TEST(ReplaceFile, NewFileGetsWhatTheUmaskLeaves) {
    testsupport::ScratchFolder folder;
    const mode_t old = ::umask(027);
    std::string error;
    const bool ok = win::ReplaceFile(folder / "new.frm", "form\n", &error);
    ::umask(old);
    ASSERT_TRUE(ok) << error;
    EXPECT_EQ(StatOf(folder / "new.frm").st_mode & 07777, 0640u);
}

// A file that a plain write by the same user could not open stays as it is, even where the
// folder would let a rename replace it.
TEST(ReplaceFile, RefusesWhatAPlainWriteCouldNotOpen) {
    testsupport::ScratchFolder folder;
    ASSERT_EQ(::chmod(folder.path().c_str(), 0777), 0);
    struct Case {
        const char* name;
        mode_t mode;
        bool ours; // owned by the user who saves (nobody when the test runs as root)
    };
    const Case cases[] = {{"readonly.ini", 0444, true}, {"others.ini", 0644, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = folder / c.name;
        WriteWhole(path, "old\n");
        ASSERT_EQ(::chmod(path.c_str(), c.mode), 0);
        if (::geteuid() == 0) {
            ASSERT_EQ(::chown(path.c_str(), c.ours ? kNobody : 0, c.ours ? kNobody : 0), 0);
        } else if (!c.ours) {
            continue; // only root can give a file away
        }
        EXPECT_FALSE(ReplaceAsNobody(path, "new\n"));
        EXPECT_EQ(ReadWhole(path), "old\n");
        EXPECT_EQ(StatOf(path).st_mode & 07777, c.mode);
    }
    std::string error;
    EXPECT_FALSE(win::ReplaceFile(folder.path().string(), "x", &error));
    EXPECT_EQ(error, "cannot write " + folder.path().string() + ": it is a folder");
}

TEST(ReplaceFile, SymbolicLinksStayAndTheirTargetIsReplaced) {
    testsupport::ScratchFolder folder;
    fs::create_directories(folder.path() / "real");
    WriteWhole(folder / "real/win.ini", "old\n");
    fs::create_symlink("real/win.ini", folder.path() / "relative.ini");
    fs::create_symlink(folder / "relative.ini", folder.path() / "chain.ini");
    fs::create_symlink("real/made.ini", folder.path() / "dangling.ini");
    fs::create_symlink("loop2.ini", folder.path() / "loop1.ini");
    fs::create_symlink("loop1.ini", folder.path() / "loop2.ini");
    std::string error;
    ASSERT_TRUE(win::ReplaceFile(folder / "chain.ini", "through a chain\n", &error)) << error;
    EXPECT_EQ(ReadWhole(folder / "real/win.ini"), "through a chain\n");
    ASSERT_TRUE(win::ReplaceFile(folder / "dangling.ini", "made\n", &error)) << error;
    EXPECT_EQ(ReadWhole(folder / "real/made.ini"), "made\n");
    EXPECT_FALSE(win::ReplaceFile(folder / "loop1.ini", "x", &error));
    EXPECT_EQ(error, "cannot write " + (folder / "loop1.ini") + ": " + std::strerror(ELOOP));
    for (const char* link : {"relative.ini", "chain.ini", "dangling.ini", "loop1.ini"})
        EXPECT_TRUE(fs::is_symlink(folder.path() / link)) << link;
    EXPECT_EQ(NamesIn(folder.path() / "real"), (std::set<std::string>{"made.ini", "win.ini"}));
}

// The name saved to gets the new content; another hard link keeps the old file.
TEST(ReplaceFile, AnotherHardLinkKeepsTheOldContent) {
    testsupport::ScratchFolder folder;
    WriteWhole(folder / "form.frm", "old\n");
    fs::create_hard_link(folder / "form.frm", folder / "copy.frm");
    std::string error;
    ASSERT_TRUE(win::ReplaceFile(folder / "form.frm", "new\n", &error)) << error;
    EXPECT_EQ(ReadWhole(folder / "form.frm"), "new\n");
    EXPECT_EQ(ReadWhole(folder / "copy.frm"), "old\n");
    EXPECT_EQ(fs::hard_link_count(folder / "copy.frm"), 1u);
}

TEST(ReplaceFile, RemovesTheTemporariesAKilledSaveLeft) {
    testsupport::ScratchFolder folder;
    for (const char* name : {"form.frm", "form.frm.tmp-Ab3xYz", "form.frm.tmp-000000",
                             "form.frm.tmp-toolong", "form.frm.tmp-a.b.c.", "other.frm.tmp-Ab3xYz"})
        WriteWhole(folder / name, "x");
    std::string error;
    ASSERT_TRUE(win::ReplaceFile(folder / "form.frm", "new\n", &error)) << error;
    EXPECT_EQ(NamesIn(folder.path()),
              (std::set<std::string>{"form.frm", "form.frm.tmp-toolong", "form.frm.tmp-a.b.c.",
                                     "other.frm.tmp-Ab3xYz"}));
}

} // namespace
