// save_faults_test.cpp - every file the program writes (a form, WIN.INI, a PNG picture), with
// each step of its save failing in turn and the process ending at each step: afterwards the
// file is the old one or the new one, whole, and no temporary file stays once a later save
// has run.
#include "dateedit.h"
#include "hostile.h"
#include "vbhost.h"
#include "winhost.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

namespace {

using testsupport::NamesIn;
using testsupport::ReadWhole;
using testsupport::WriteWhole;

const char kForm[] = "VERSION 2.00\nBegin Form Form1\n   Begin DateEdit Date1\n"
                     "      Format          =   \"dd/mm/yyyy\"\n   End\nEnd\n";

struct Writer {
    const char* what;
    const char* file;
    std::function<bool(const std::string& path)> save; // true when it reports success
};

// Clears the fault hook whatever the test does.
struct HookGuard {
    ~HookGuard() { win::SetFileFaultHook(nullptr); }
};

class SaveFaults : public testing::Test {
protected:
    void SetUp() override {
        vb::Reset();
        win::UseVirtualClock(true);
        const vb::Library library = {&VeskotResources, VeskotLibMain, VBINITCC, WEP};
        ASSERT_TRUE(vb::LoadLibrary(library, 0x0300, true));
        std::string error;
        ASSERT_TRUE(vb::LoadFormText(kForm, "test.frm", &error)) << error;
        win::PumpMessages();
    }
    void TearDown() override { vb::Reset(); }

    static std::vector<Writer> Writers() {
        return {
            {"form", "form.frm",
             [](const std::string& path) { return vb::SaveForm(path, nullptr); }},
            {"WIN.INI", "win.ini",
             [](const std::string& path) {
                 // The profile is read afresh, so every save writes the same new content.
                 std::string error;
                 return win::UseProfileFile(path, &error) &&
                        WriteProfileString("intl", "sDate", ".") == TRUE;
             }},
            {"PNG", "shot.png",
             [](const std::string& path) {
                 return win::WritePng(path, win::ComposeScreen(), nullptr);
             }},
        };
    }
};

// What the file holds before every save: the WIN.INI writer changes one key of it.
const std::string kOld = "[intl]\nsDate=/\n";

// The steps of one save that succeeds, with hook as the only fault (named: a file system
// without unnamed files).
std::vector<win::FileStep> StepsOf(const Writer& writer, const std::string& path, bool named) {
    std::vector<win::FileStep> steps;
    win::SetFileFaultHook([&](win::FileStep step) {
        steps.push_back(step);
        return named && step == win::FileStep::CreateUnnamed ? EOPNOTSUPP : 0;
    });
    EXPECT_TRUE(writer.save(path));
    win::SetFileFaultHook(nullptr);
    return steps;
}

TEST_F(SaveFaults, EveryStepFailingOrKilledLeavesTheOldFileOrTheNewOne) {
    HookGuard guard;
    for (const Writer& writer : Writers()) {
        for (const bool named : {false, true}) {
            SCOPED_TRACE(std::string(writer.what) +
                         (named ? ", named temporary" : ", unnamed file"));
            testsupport::ScratchFolder folder;
            const std::string path = folder / writer.file;
            WriteWhole(path, kOld);
            const std::vector<win::FileStep> steps = StepsOf(writer, path, named);
            const std::string fresh = ReadWhole(path);
            ASSERT_NE(fresh, kOld);
            ASSERT_EQ(NamesIn(folder.path()), std::set<std::string>{writer.file});
            ASSERT_GE(steps.size(), 6u);
            ASSERT_EQ(steps.back(), win::FileStep::SyncFolder);

            for (size_t failing = 0; failing < steps.size(); ++failing) {
                if (named && steps[failing] == win::FileStep::CreateUnnamed)
                    continue; // that one fails in every run of this kind
                SCOPED_TRACE("step " + std::to_string(failing));
                // Only the flush of the folder comes after the rename.
                const bool renamed = failing + 1 == steps.size();
                const auto hook = [&, count = size_t{0}](win::FileStep step) mutable -> int {
                    if (count++ == failing)
                        return EIO;
                    return named && step == win::FileStep::CreateUnnamed ? EOPNOTSUPP : 0;
                };

                WriteWhole(path, kOld);
                win::SetFileFaultHook(hook);
                EXPECT_FALSE(writer.save(path));
                win::SetFileFaultHook(nullptr);
                EXPECT_EQ(ReadWhole(path), renamed ? fresh : kOld);
                EXPECT_EQ(NamesIn(folder.path()), std::set<std::string>{writer.file});

                // The process ends just before the step: a child saves and dies there.
                WriteWhole(path, kOld);
                const pid_t child = ::fork();
                if (child == 0) {
                    win::SetFileFaultHook([&, count = size_t{0}](win::FileStep step) mutable {
                        if (count++ == failing)
                            ::_exit(0);
                        return named && step == win::FileStep::CreateUnnamed ? EOPNOTSUPP : 0;
                    });
                    writer.save(path);
                    ::_exit(1); // the step was never reached
                }
                int status = 0;
                ASSERT_EQ(::waitpid(child, &status, 0), child);
                ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
                const bool replaced = steps[failing] == win::FileStep::SyncFolder;
                EXPECT_EQ(ReadWhole(path), replaced ? fresh : kOld);
                for (const std::string& name : NamesIn(folder.path())) {
                    EXPECT_TRUE(name == writer.file ||
                                name.starts_with(std::string(writer.file) + ".tmp-"))
                        << name;
                }
                // The next save removes what the killed one left.
                EXPECT_TRUE(writer.save(path));
                EXPECT_EQ(ReadWhole(path), fresh);
                EXPECT_EQ(NamesIn(folder.path()), std::set<std::string>{writer.file});
            }
        }
    }
}

} // namespace
