// probe.cpp - what a control costs as the form grows: a WM_WININICHANGE broadcast and a full
// repaint (each divided by the number of controls), a key on the first and on the last
// control, and one control more made and unloaded, on forms of 1, 16 and 255 DateEdit
// controls. Each operation goes through the message pump as a script's command does.
//   growth_probe --callgrind N   each operation N times under callgrind (started with
//                                --collect-atstart=no), one dump "OPERATION/CONTROLS N"
//   growth_probe --create N R    the seconds that making R forms of N controls takes, the
//                                controls one at a time with the queue emptied after each, as
//                                `new` in a script (a form holds at most 255)
#include "dateedit.h"
#include "vbhost.h"
#include "winhost.h"

#include <valgrind/callgrind.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr int kForms[] = {1, 16, 255};
constexpr int kWarmUp = 5;

void Require(bool condition, const char* what) {
    if (condition)
        return;
    std::fprintf(stderr, "growth_probe: %s\n", what);
    std::exit(2);
}

std::vector<HCTL> g_controls;

// A form of count DateEdit controls with their defaults, in rows of two.
void MakeForm(int count) {
    vb::Reset();
    const vb::Library library = {&VeskotResources, VeskotLibMain, VBINITCC, WEP};
    Require(vb::LoadLibrary(library, 0x0300, true), "the library refused to load");
    g_controls.clear();
    for (int i = 0; i < count; ++i) {
        std::string error;
        HCTL hctl = vb::CreateControl("DateEdit", "Date" + std::to_string(i + 1), (i % 2) * 240,
                                      (i / 2 % 15) * 24, 200, 24, &error);
        Require(hctl != 0, error.c_str());
        g_controls.push_back(hctl);
        win::PumpMessages();
    }
}

void Key(HCTL hctl) {
    HWND hwnd = vb::ControlWindow(hctl);
    PostMessage(hwnd, WM_KEYDOWN, VK_UP, 1);
    win::PumpMessages();
    PostMessage(hwnd, WM_KEYUP, VK_UP, static_cast<LPARAM>(static_cast<int32_t>(0xC0000001u)));
    win::PumpMessages();
}

struct Operation {
    const char* name;
    bool perControl; // the figure is divided by the number of controls
    void (*prepare)();
    void (*run)();
};

const Operation kOperations[] = {
    {"wininichange", true, nullptr,
     [] {
         SendMessage(HWND_BROADCAST, WM_WININICHANGE, 0, reinterpret_cast<LPARAM>("intl"));
         win::PumpMessages();
     }},
    {"repaint", true,
     [] {
         for (HCTL hctl : g_controls)
             InvalidateRect(vb::ControlWindow(hctl), nullptr, TRUE);
     },
     [] { win::PumpMessages(); }},
    {"key-first", false, [] { SetFocus(vb::ControlWindow(g_controls.front())); },
     [] { Key(g_controls.front()); }},
    {"key-last", false, [] { SetFocus(vb::ControlWindow(g_controls.back())); },
     [] { Key(g_controls.back()); }},
    {"new", false, nullptr,
     [] {
         std::string error;
         HCTL hctl = vb::CreateControl("DateEdit", "Extra", 0, 0, 200, 24, &error);
         win::PumpMessages();
         vb::DestroyControl(hctl);
         win::PumpMessages();
     }},
};

void RunUnderCallgrind(long count) {
    for (int controls : kForms) {
        MakeForm(controls);
        for (const Operation& op : kOperations) {
            for (int i = 0; i < kWarmUp; ++i) {
                if (op.prepare)
                    op.prepare();
                op.run();
            }
            CALLGRIND_ZERO_STATS;
            for (long i = 0; i < count; ++i) {
                if (op.prepare)
                    op.prepare();
                CALLGRIND_TOGGLE_COLLECT;
                op.run();
                CALLGRIND_TOGGLE_COLLECT;
            }
            const long divisor = op.perControl ? count * controls : count;
            const std::string dump = std::string(op.name) + "/" + std::to_string(controls) + " " +
                                     std::to_string(divisor);
            CALLGRIND_DUMP_STATS_AT(dump.c_str());
        }
    }
    vb::Reset();
}

double SecondsToCreate(int count, int forms) {
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < forms; ++i)
        MakeForm(count);
    vb::Reset();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

int main(int argc, char** argv) {
    const auto arg = [&](int i) { return i < argc ? argv[i] : ""; };
    if (std::strcmp(arg(1), "--callgrind") == 0 && std::atol(arg(2)) > 0) {
        RunUnderCallgrind(std::atol(arg(2)));
        return 0;
    }
    const int count = std::atoi(arg(2)), forms = std::atoi(arg(3));
    if (std::strcmp(arg(1), "--create") == 0 && count > 0 &&
        static_cast<size_t>(count) <= vb::kMaxControls && forms > 0) {
        std::printf("%.3f\n", SecondsToCreate(count, forms));
        return 0;
    }
    std::fprintf(stderr, "usage: growth_probe --callgrind N | --create N R\n");
    return 2;
}
