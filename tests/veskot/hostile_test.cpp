// hostile_test.cpp - inputs made to exhaust the program, each run in a child process under
// a limit of 256 MB of address space and 5 s of processor time: the limit that stops it, the
// message and status it ends with, and its peak memory and time, printed as a table. The
// script rows run the veskot command itself; the WIN.INI rows and the message sequence run
// the stand-ins in the child.
#include "driver.h"
#include "hostile.h"
#include "invariants.h"
#include "vbhost.h"
#include "winhost.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <functional>
#include <iostream>
#include <string>
#include <tuple>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using testsupport::ReadWhole;
using testsupport::WriteWhole;

constexpr rlim_t kMemoryLimit = rlim_t{256} << 20;
constexpr double kSecondsLimit = 5.0;
// The sanitizers reserve terabytes of address space and make every step many times slower:
// there the memory limit is left out and the time limit is twenty times as long.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
constexpr double kTimeFactor = kSanitized ? 20.0 : 1.0;

struct Outcome {
    int status = -1; // the exit status, or 128 + the signal that ended the child
    std::string err; // its standard error
    double seconds = 0;
    long peakKiB = 0; // the child's peak resident memory (with what it shares with this test)
};

// Runs body in a child process under the limits, its standard output thrown away and its
// standard error kept; body returns the exit status (or execs a command).
Outcome RunLimited(const testsupport::ScratchFolder& folder, const std::function<int()>& body,
                   rlim_t fileSizeLimit = RLIM_INFINITY, bool ignoreFileSizeSignal = true) {
    const std::string errPath = folder / "stderr.txt";
    const auto start = std::chrono::steady_clock::now();
    const pid_t child = ::fork();
    if (child == 0) {
        const int err = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(err, 2);
        ::dup2(null, 1);
        const auto cpu = static_cast<rlim_t>(kSecondsLimit * kTimeFactor) + 1;
        rlimit limit{cpu, cpu};
        ::setrlimit(RLIMIT_CPU, &limit);
        if (!kSanitized) {
            limit = {kMemoryLimit, kMemoryLimit};
            ::setrlimit(RLIMIT_AS, &limit);
        }
        limit = {fileSizeLimit, fileSizeLimit};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        if (ignoreFileSizeSignal)
            std::signal(SIGXFSZ, SIG_IGN);
        const int status = body();
        std::fflush(stderr);
        ::_exit(status);
    }
    int status = 0;
    rusage usage{};
    Outcome outcome;
    if (::wait4(child, &status, 0, &usage) != child)
        return outcome;
    outcome.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    outcome.peakKiB = usage.ru_maxrss;
    outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    outcome.err = ReadWhole(errPath);
    return outcome;
}

// The veskot command on a script file (or on any path).
std::function<int()> Script(const std::string& path) {
    return [path] {
        ::setenv("ASAN_OPTIONS", "detect_leaks=0", 1); // fontconfig's caches look like leaks
        ::execl(VESKOT_BINARY, VESKOT_BINARY, "script", path.c_str(), static_cast<char*>(nullptr));
        return 127;
    };
}

// A WIN.INI file read as the profile: 0 when it is read, 1 when it is refused and every key
// reads as its default (the message on standard error), 4 when a refusal left a value.
std::function<int()> Profile(const std::string& path) {
    return [path] {
        std::string error;
        if (win::UseProfileFile(path, &error))
            return 0;
        std::fputs((error + "\n").c_str(), stderr);
        char value[8];
        GetProfileString("intl", "sDate", "def", value, sizeof value);
        return std::strcmp(value, "def") == 0 ? 1 : 4;
    };
}

// A message sequence as the message driver decodes it: three controls in the design environment,
// every message decoded from the bytes, every invariant checked after each.
std::function<int()> Messages(std::string bytes) {
    return [bytes] {
        if (!driver::StartHost(true))
            return 5;
        for (const auto& [name, x, y, width, height] :
             {std::tuple{"Date1", 0, 0, 220, 26}, std::tuple{"Date2", 0, 40, 120, 20},
              std::tuple{"Date3", 230, 0, 90, 60}}) {
            if (driver::AddControl(name, x, y, width, height) == 0)
                return 5;
        }
        win::PumpMessages();
        size_t i = 0;
        auto next = [&] {
            return i < bytes.size() ? static_cast<uint8_t>(bytes[i++]) : uint8_t{0};
        };
        driver::Driver messages(next, true, true);
        while (i < bytes.size())
            messages.Step();
        return 0;
    };
}

// Seven controls whose Change handlers each type n digits into the next one.
std::string HandlerStorm(int n) {
    std::string script = "load\nclock 1995-01-01 12:00:00\n";
    for (int i = 0; i < 7; ++i) {
        script += "new D" + std::to_string(i) + " 0 " + std::to_string(i * 30) + " 200 24\n";
        script += "set D" + std::to_string(i) + ".Format \"dd\"\n";
        script += "set D" + std::to_string(i) + ".Text \"1/1/1995\"\n";
    }
    for (int i = 0; i < 7; ++i)
        script += "focus D" + std::to_string(i) + "\n";
    std::string digits;
    for (int k = 0; k < n; ++k)
        digits += k % 2 == 0 ? '1' : '2';
    for (int i = 0; i < 7; ++i)
        script += "on D" + std::to_string(i) + ".Change type D" + std::to_string((i + 1) % 7) +
                  " " + digits + "\n";
    return script + "type D0 2\n";
}

std::string Controls(int count, int size) {
    std::string script = "load\n";
    for (int i = 0; i < count; ++i)
        script += "new D" + std::to_string(i) + " 0 0 " + std::to_string(size) + " " +
                  std::to_string(size) + "\n";
    return script;
}

// Found by fuzzing message sequences: spin-button arrows of controls of the largest size, whose
// regions took the square of their height to build (24 s in the fuzz build).
constexpr char kSlowRegions[] =
    "UC1PSU5UXwkwU0laRQ5L/w4ASU5UX1MACwoABQALCgAFAAsKAAUACwoABAALABtKAAUACwoABQALCgAEAAsKAAQACw"
    "AABQAAoy1PSU5UXwkwU0laRQ5L/w4ASU5UX1MACwoABQALCgAFAAsKAAUACwoABAALAAtKAAUACwoABQALCgAEAAsK"
    "AAQACwAABQAAo3YKAAQACwoABQALCgAEAAsKAAQACwAABQAAoy1PSU5UXwkwU0laRQ5L/w4ASU5UX1MACwoABQALCg"
    "AFAAsKAAUACwoABAALAAtKAAUACwoAAHYKAAQACwAABQAAo3ZiaG8O//8p";

std::string Base64(const std::string& text) {
    const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    uint32_t bits = 0;
    int count = 0;
    for (char ch : text) {
        const size_t value = alphabet.find(ch);
        if (value == std::string::npos)
            continue; // padding
        bits = bits << 6 | static_cast<uint32_t>(value);
        count += 6;
        if (count >= 8) {
            count -= 8;
            out += static_cast<char>((bits >> count) & 0xFF);
        }
    }
    return out;
}

void Sparse(const std::string& path, off_t size) {
    WriteWhole(path, "");
    ASSERT_EQ(::truncate(path.c_str(), size), 0);
}

TEST(HostileInputs, EachStopsAtItsLimitWithItsMessage) {
    testsupport::ScratchFolder folder;
    const std::string oldPicture = "an old picture, kept whole";
    struct Case {
        const char* what;
        std::function<void()> make; // the files the row needs
        std::function<int()> body;
        int status;
        std::string message; // a part of standard error, empty when it must be empty
        rlim_t fileSizeLimit = RLIM_INFINITY;
        bool ignoreFileSizeSignal = true;
    };
    const std::string storm = folder / "storm.vsk";
    const std::string shot = folder / "shot.png";
    const std::string ini = folder / "win.ini";
    const std::string script = folder / "script.vsk";
    const std::string form = folder / "form.frm";
    const auto writeScript = [&](std::string text) {
        return [&, text] { WriteWhole(script, text); };
    };
    const std::string longest = "#" + std::string(65535, 'x') + "\n";
    const auto shotOverOld = [&] {
        WriteWhole(shot, oldPicture);
        WriteWhole(script, "load\nnew D 0 0 200 24\nshot " + shot + "\n");
    };
    const Case cases[] = {
        {"handlers typing 16 digits into each other", [&] { WriteWhole(storm, HandlerStorm(16)); },
         Script(storm), 1,
         "storm.vsk:37: event handlers ran more than 10000 times for the command "
         "on line 38 (in the handler of D6.Change)"},
        {"handlers typing 4 digits into each other", [&] { WriteWhole(storm, HandlerStorm(4)); },
         Script(storm), 0, ""},
        {"shot past a file size limit of 1 KB", shotOverOld, Script(script), 1,
         "script.vsk:3: cannot write " + shot + ": File too large", 1024},
        {"shot past a file size limit, the signal not ignored", shotOverOld, Script(script),
         128 + SIGXFSZ, "", 1024, false},
        {"WIN.INI: a 2 GB sparse file", [&] { Sparse(ini, off_t{2} << 30); }, Profile(ini), 1,
         "it is larger than 1048576 bytes"},
        {"WIN.INI: a 500 MB line", [&] { Sparse(ini, off_t{500} << 20); }, Profile(ini), 1,
         "it is larger than 1048576 bytes"},
        {"WIN.INI: 25 MB of line breaks", [&] { WriteWhole(ini, std::string(25u << 20, '\n')); },
         Profile(ini), 1, "it is larger than 1048576 bytes"},
        {"WIN.INI: 1 MB of line breaks, the largest file read",
         [&] { WriteWhole(ini, std::string(win::kMaxProfileFileSize, '\n')); }, Profile(ini), 0,
         ""},
        {"WIN.INI: a line of 4097 bytes",
         [&] { WriteWhole(ini, "[intl]\n" + std::string(4097, 'k')); }, Profile(ini), 1,
         "line 2 is longer than 4096 bytes"},
        {"script: /dev/zero", [] {}, Script("/dev/zero"), 1,
         "/dev/zero:1: the line is longer than 65536 bytes"},
        {"script: a 1 GB sparse file", [&] { Sparse(script, off_t{1} << 30); }, Script(script), 1,
         "script.vsk:1: the line is longer than 65536 bytes"},
        {"script: the longest line", writeScript(longest + longest), Script(script), 0, ""},
        {"script: a folder", [] {}, Script(folder.path().string()), 2, "it is a folder"},
        {"script: a Width of 60,000 digits",
         writeScript("load\nnew D\nset D.Width " + std::string(60000, '9') + "\n"), Script(script),
         1, "script.vsk:3: integer 99999999999999999999999999999999... (60000 bytes) does not fit"},
        {"form: a Width of 69,000 digits",
         [&] {
             WriteWhole(form,
                        "VERSION 2.00\nBegin Form Form1\n   Begin DateEdit D\n      Width = " +
                            std::string(69000, '9') + "\n   End\nEnd\n");
             WriteWhole(script, "load " + form + "\n");
         },
         Script(script), 1,
         "form.frm:4: bad value 99999999999999999999999999999999... (69000 bytes)"},
        {"script: a code page 1252 name in a form",
         [&] {
             WriteWhole(form,
                        "VERSION 2.00\nBegin Form Form1\n   Begin DateEdit D\xE4t\n   End\nEnd\n");
             WriteWhole(script, "load " + form + "\n");
         },
         Script(script), 1, "form.frm:3: \"D\xC3\xA4t\" is not a valid control name"},
        {"script: 256 controls", writeScript(Controls(256, 10)), Script(script), 1,
         "script.vsk:257: a form holds at most 255 controls"},
        {"form: 255 controls, saved",
         [&] {
             std::string text = "VERSION 2.00\nBegin Form Form1\n";
             for (int i = 0; i < 255; ++i)
                 text += "   Begin DateEdit D" + std::to_string(i) + "\n   End\n";
             WriteWhole(form, text + "End\n");
             WriteWhole(script, "load " + form + "\nsave " + form + "\n");
         },
         Script(script), 0, ""},
        {"form: 16 MiB of line breaks, saved",
         [&] {
             const std::string head = "VERSION 2.00\nBegin Form Form1\n";
             WriteWhole(form, head + std::string((16u << 20) - head.size() - 4, '\n') + "End\n");
             WriteWhole(script, "load " + form + "\nsave " + form + "\n");
         },
         Script(script), 0, ""},
        {"script: 40 controls of 32767 x 32767 pixels", writeScript(Controls(40, 32767)),
         Script(script), 0, ""},
        {"form: 255 controls of 491505 twips",
         [&] {
             std::string text = "VERSION 2.00\nBegin Form Form1\n";
             for (int i = 0; i < 255; ++i)
                 text += "   Begin DateEdit D" + std::to_string(i) +
                         "\n      Height = 491505\n      Width = 491505\n   End\n";
             WriteWhole(form, text + "End\n");
             WriteWhole(script, "load " + form + "\n");
         },
         Script(script), 0, ""},
        {"form: 255 controls of 491505 twips on a form of the whole screen, painted and saved",
         [&] {
             std::string text = "VERSION 2.00\nBegin Form Form1\n   ClientHeight = 9000\n"
                                "   ClientWidth = 12000\n";
             for (int i = 0; i < 255; ++i)
                 text += "   Begin DateEdit D" + std::to_string(i) +
                         "\n      Height = 491505\n      Width = 491505\n   End\n";
             WriteWhole(form, text + "End\n");
             WriteWhole(script, "load " + form + "\nshot " + shot + "\nsave " + form + "\n");
         },
         Script(script), 0, ""},
        {"messages: the 246-byte sequence of slow regions", [] {}, Messages(Base64(kSlowRegions)),
         0, ""},
    };
    std::cout << "[ hostile  ] input | status | peak MB | seconds | message\n";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.make();
        const Outcome o = RunLimited(folder, c.body, c.fileSizeLimit, c.ignoreFileSizeSignal);
        std::cout << "[ hostile  ] " << c.what << " | " << o.status << " | " << o.peakKiB / 1024
                  << " | " << o.seconds << " | " << o.err.substr(0, o.err.find('\n')) << '\n';
        EXPECT_EQ(o.status, c.status) << o.err;
        if (c.message.empty()) {
            EXPECT_EQ(o.err, "");
        } else {
            EXPECT_NE(o.err.find(c.message), std::string::npos) << o.err;
        }
        EXPECT_LT(o.err.size(), 300u) << "a message of a line";
        EXPECT_LT(o.seconds, kSecondsLimit * kTimeFactor);
        if (!kSanitized) {
            EXPECT_LT(o.peakKiB, static_cast<long>(kMemoryLimit >> 10));
        }
        if (c.fileSizeLimit != RLIM_INFINITY) {
            EXPECT_EQ(ReadWhole(shot), oldPicture);
        }
        for (const std::string& name : testsupport::NamesIn(folder.path())) {
            EXPECT_EQ(name.find(".tmp-"), std::string::npos) << name;
        }
    }
}

} // namespace
