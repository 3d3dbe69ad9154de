// environment.cpp - the form's file and run mode in the design environment: saving (Ctrl+S),
// the question on closing with unsaved changes, and F5, which runs the form from its
// design-time text and loads that text again when the running form closes (Ctrl+Break).
#include "environment.h"

#include "designer.h"

#include "winhost.h"

#include <filesystem>
#include <sstream>

namespace veskot {
namespace {

// A new form as the environment starts it: the host's defaults, its Name and Caption Form1.
constexpr char kEmptyForm[] = "VERSION 2.00\n"
                              "Begin Form Form1\n"
                              "   Caption         =   \"Form1\"\n"
                              "   ClientHeight    =   3600\n"
                              "   ClientLeft      =   300\n"
                              "   ClientTop       =   300\n"
                              "   ClientWidth     =   4800\n"
                              "End\n";
constexpr char kCaption[] = "Visual Basic";

struct Environment {
    std::string path;
    FormCode* code = nullptr;
    bool changed = false;
    bool running = false;
    std::string designText; // the form as it was when it started running
};

Environment& E() {
    static Environment environment;
    return environment;
}

void Complain(const std::string& message) {
    MessageBox(vb::FormWindow(), message.c_str(), kCaption, MB_OK | MB_ICONEXCLAMATION);
}

// Replaces the form by a text of its own and compiles its code again: every run starts from
// the design-time values with fresh module variables. The code's warnings were given when
// the file was opened.
bool ReloadForm(const std::string& text) {
    std::string error;
    if (!vb::LoadFormText(text, E().path, &error)) {
        Complain(error);
        return false;
    }
    std::ostringstream warnings;
    E().code->Load(E().path, warnings);
    ShowWindow(vb::FormWindow(), SW_SHOW);
    return true;
}

bool KeyDown(int vk) {
    return GetKeyState(vk) < 0;
}

} // namespace

bool BeginDesign(const std::string& path, FormCode* code, std::ostream& warnings,
                 std::string* error) {
    EndDesign();
    std::error_code ec;
    bool ok = std::filesystem::exists(path, ec) || ec ? vb::LoadForm(path, error)
                                                      : vb::LoadFormText(kEmptyForm, path, error);
    if (!ok)
        return false;
    E().path = path;
    E().code = code;
    code->Load(path, warnings);
    return true;
}

void EndDesign() {
    E() = Environment{};
}

void MarkDesignChanged() {
    E().changed = true;
}

bool DesignChanged() {
    return E().changed;
}

bool SaveDesign() {
    if (E().running || E().path.empty())
        return false;
    std::string error;
    if (!vb::SaveForm(E().path, &error)) {
        Complain(error);
        return false;
    }
    E().changed = false;
    return true;
}

bool StartRunning() {
    Environment& e = E();
    if (e.running || e.code == nullptr)
        return false;
    std::string text, error;
    if (!vb::SaveFormText(&text, &error)) {
        Complain(error);
        return false;
    }
    CloseDesigner();
    // Loaded in design mode, where no event reaches the code, then switched: the values of
    // the file are no changes the program sees.
    if (!ReloadForm(text)) {
        std::string ignored;
        OpenDesigner(&ignored);
        return false;
    }
    vb::SetMode(MODE_RUN);
    e.designText = std::move(text);
    e.running = true;
    e.code->Start();
    if (vb::FormWindow() != 0) // Form_Load may unload the form
        vb::FocusFirstControl();
    return true;
}

bool StopRunning() {
    Environment& e = E();
    if (!e.running)
        return false;
    e.running = false;
    vb::SetMode(MODE_DESIGN);
    std::string text = std::move(e.designText);
    e.designText.clear();
    std::string error;
    if (!ReloadForm(text) || !OpenDesigner(&error)) {
        if (!error.empty())
            Complain(error);
        return false;
    }
    return true;
}

bool DesignRunning() {
    return E().running;
}

bool EnvironmentTakesMessage(const MSG& msg) {
    if (msg.message != WM_KEYDOWN)
        return false;
    int vk = static_cast<int>(msg.wParam);
    if (vk == VK_F4 && KeyDown(VK_MENU)) {
        if (vb::FormWindow() != 0)
            PostMessage(vb::FormWindow(), WM_SYSCOMMAND, SC_CLOSE, 0);
        return true;
    }
    if (E().code == nullptr) // a finished program: no design environment
        return false;
    if (E().running) {
        if (vk != VK_CANCEL)
            return false;
        StopRunning();
        return true;
    }
    if (vk == 'S' && KeyDown(VK_CONTROL)) {
        SaveDesign();
        return true;
    }
    if (vk == VK_F5) {
        StartRunning();
        return true;
    }
    return false;
}

bool DesignMayClose() {
    Environment& e = E();
    if (e.running) {
        StopRunning();
        return false;
    }
    if (!e.changed)
        return true;
    std::string name = std::filesystem::path(e.path).filename().string();
    std::string question = "Save changes to " + win::Utf8ToCp1252(name) + "?";
    switch (MessageBox(vb::FormWindow(), question.c_str(), kCaption,
                       MB_YESNOCANCEL | MB_ICONEXCLAMATION)) {
    case IDYES: return SaveDesign();
    case IDNO: return true;
    default: return false;
    }
}

} // namespace veskot
