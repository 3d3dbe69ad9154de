// window.cpp - `veskot run` and `veskot demo`: the form in a real window (the presenter of
// the Windows stand-in), a status line with what each Change reports, the form's keyboard
// (Tab, Enter, Escape); and the demo's headless tour for machines without a display.
#include "window.h"

#include "designer.h"
#include "environment.h"
#include "formcode.h"
#include "library.h"
#include "scriptwords.h"
#include "vbhost.h"
#include "winhost.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include <unistd.h>

namespace veskot {
namespace {

constexpr char kStatusClass[] = "VeskotStatus";
constexpr int kStatusHeight = 22;
constexpr int kMargin = 20;
constexpr char kDemoLabel[] = "Weekday"; // the demo form's label that Date1_Change writes

std::string& StatusText() {
    static std::string text;
    return text;
}

HWND& StatusWindow() {
    static HWND hwnd = 0;
    return hwnd;
}

LRESULT StatusProc(HWND hwnd, UINT msg, WPARAM wp, LPARAM lp) {
    if (msg != WM_PAINT)
        return DefWindowProc(hwnd, msg, wp, lp);
    PAINTSTRUCT ps;
    HDC hdc = BeginPaint(hwnd, &ps);
    RECT rc;
    GetClientRect(hwnd, &rc);
    FillRect(hdc, &rc, static_cast<HBRUSH>(COLOR_BTNFACE + 1));
    SetBkMode(hdc, TRANSPARENT);
    HFONT font =
        CreateFont(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "MS Sans Serif");
    HGDIOBJ old = SelectObject(hdc, font);
    InflateRect(&rc, -4, 0);
    DrawText(hdc, StatusText().c_str(), -1, &rc,
             DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    SelectObject(hdc, old);
    DeleteObject(font);
    EndPaint(hwnd, &ps);
    return 0;
}

// A property as Basic would print it (UTF-8), "?" when it cannot be read.
std::string TextOf(HCTL hctl, const char* property) {
    vb::Value value;
    return vb::GetProperty(hctl, property, &value) == 0 ? FormatValue(value) : "?";
}

// What a Change reports: the control's text and serial numbers.
std::string ChangeReport(HCTL hctl) {
    return vb::ControlName(hctl) + ": Text " + TextOf(hctl, "Text") + "  DateSerial " +
           TextOf(hctl, "DateSerial") + "  TimeSerial " + TextOf(hctl, "TimeSerial");
}

bool IsDateEdit(HCTL hctl) {
    const MODEL* model = vb::ControlModel(hctl);
    return model != nullptr && std::string(model->pszClassName) == "DateEdit";
}

// Loads the form and compiles its code (warnings on err).
bool LoadTheForm(const WindowOptions& options, FormCode& code, std::ostream& err) {
    std::string error;
    if (options.design && !options.formPath.empty()) {
        if (BeginDesign(options.formPath, &code, err, &error))
            return true;
        err << "veskot: " << error << '\n';
        return false;
    }
    bool ok = options.formPath.empty()
                  ? vb::LoadFormText(options.formText, options.formName, &error)
                  : vb::LoadForm(options.formPath, &error);
    if (!ok) {
        err << "veskot: "
            << HostMessage(error, options.formPath.empty() ? options.formName : options.formPath)
            << '\n';
        return false;
    }
    code.Load(options.formPath.empty() ? options.formName : options.formPath, err);
    return true;
}

// A window's Beep rings the terminal's bell.
void RingBell() {
    std::cerr << '\a' << std::flush;
}

// The WIN.INI named, which must be there to be read, or else the program's own.
bool UseIni(const std::string& path, std::ostream& err) {
    if (path.empty()) {
        win::UseMemoryProfile(kDefaultWinIni);
        return true;
    }
    std::string error;
    if (::access(path.c_str(), R_OK) != 0)
        error = "cannot read profile file '" + path + "': " + std::strerror(errno);
    if (error.empty() && win::UseProfileFile(path, &error))
        return true;
    err << "veskot: " << HostMessage(error, path) << '\n';
    return false;
}

bool LoadLibraryAndIni(const WindowOptions& options, std::ostream& err) {
    if (!UseIni(options.iniPath, err))
        return false;
    RegisterHelp();
    if (!vb::LoadLibrary(DateEditLibrary(), 0x0300, !options.design)) {
        err << "veskot: the library refused to load\n";
        return false;
    }
    return true;
}

} // namespace

bool DisplayAvailable() {
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 && *x11) || (wayland && *wayland);
}

int RunWindow(const WindowOptions& options, std::ostream& out, std::ostream& err) {
    vb::Reset();
    StatusText().clear(); // what an earlier run's form reported is not this one's
    win::UseVirtualClock(false);
    // Message boxes open on the screen; scripts keep the stand-in's answer without one.
    win::SetMessageBoxPresenter(win::ShowMessageBoxDialog);
    auto fail = [] {
        CloseDesigner();
        EndDesign();
        win::SetMessageBoxPresenter(nullptr);
        vb::SetEventSink(nullptr); // it runs this call's form code
        vb::Reset();
        return 1;
    };
    if (!LoadLibraryAndIni(options, err))
        return fail();
    FormCode code(RingBell);
    vb::SetEventSink([&out, &code](HCTL hctl, const std::string& event) {
        code.OnEvent(hctl, event);
        if (event != "Change" || !IsDateEdit(hctl))
            return;
        std::string report = ChangeReport(hctl);
        out << report << std::endl;
        StatusText() = win::Utf8ToCp1252(report); // the window draws code page 1252
        if (IsWindow(StatusWindow()))
            InvalidateRect(StatusWindow(), nullptr, TRUE);
    });
    if (!LoadTheForm(options, code, err))
        return fail();
    code.Start();

    // In the design environment the toolbox stands left of the form and the property window
    // right of it.
    std::string error;
    if (options.design && !OpenDesigner(&error)) {
        err << "veskot: " << error << '\n';
        return fail();
    }
    // The screen: the form (and the designer's windows) with a margin, the status line under.
    RECT form;
    GetWindowRect(vb::FormWindow(), &form);
    RECT used = options.design ? DesignerBounds() : form;
    win::SetScreenSize(used.right + kMargin,
                       std::max<int>(used.bottom, form.bottom + kStatusHeight) + kMargin);
    WNDCLASS wc{};
    wc.lpfnWndProc = StatusProc;
    wc.lpszClassName = kStatusClass;
    RegisterClass(&wc);
    StatusWindow() =
        CreateWindow(kStatusClass, "", WS_POPUP | WS_BORDER | WS_VISIBLE, form.left,
                     form.bottom + 4, form.right - form.left, kStatusHeight, 0, 0, 0, nullptr);
    if (StatusText().empty())
        StatusText() = "Change reports appear here.";
    ShowWindow(vb::FormWindow(), SW_SHOW); // the form is the active window
    if (!options.design)
        vb::FocusFirstControl(); // as a form does when it starts running

    if (!win::OpenPresenter("VESKOT - " + std::string(options.design ? "design" : "run"),
                            options.scale, &error)) {
        err << "veskot: " << error << '\n';
        return fail();
    }
    out << "window open (video driver " << win::PresenterDriver() << ")" << std::endl;
    if (options.printFrames)
        win::OnPresentedFrame([&out](long frame) { out << "frame " << frame << std::endl; });
    static bool timeUp;
    timeUp = false;
    if (options.exitAfterMs >= 0)
        SetTimer(0, 0, static_cast<UINT>(std::min(options.exitAfterMs, 60000)),
                 [](HWND, UINT, UINT, DWORD) {
                     timeUp = true; // closes without asking, even with unsaved changes
                     PostQuitMessage(0);
                 });

    // In the design environment a closed window may stay open: the running form returns to
    // design mode, and unsaved changes ask first.
    do {
        MSG msg;
        while (GetMessage(&msg, 0, 0, 0)) {
            if (EnvironmentTakesMessage(msg))
                continue;
            if (vb::GetMode() == MODE_DESIGN ? DesignerTakesMessage(msg) : vb::FormKeyMessage(msg))
                continue;
            TranslateMessage(&msg);
            DispatchMessage(&msg);
        }
    } while (options.design && !timeUp && !DesignMayClose());
    int status = 0;
    if (!options.shotPath.empty()) {
        win::Image shown;
        if (!win::ReadPresented(&shown)) {
            err << "veskot: cannot write " << options.shotPath << ": the window cannot be read\n";
            status = 1;
        } else if (!win::WritePng(options.shotPath, shown, &error)) {
            err << "veskot: " << error << '\n';
            status = 1;
        }
    }
    win::OnPresentedFrame(nullptr);
    win::ClosePresenter();
    CloseDesigner();
    EndDesign();
    win::SetMessageBoxPresenter(nullptr);
    vb::SetEventSink(nullptr);
    vb::Reset();
    StatusWindow() = 0;
    return status;
}

int RunDemoTour(const std::string& formText, const std::string& iniPath, const std::string& pngPath,
                std::ostream& out, std::ostream& err) {
    vb::Reset();
    win::UseVirtualClock(true);
    WindowOptions options;
    options.iniPath = iniPath;
    options.formText = formText;
    options.formName = "demo.frm";
    FormCode code([&out] { out << "(beep)\n"; });
    vb::SetEventSink([&code](HCTL hctl, const std::string& event) { code.OnEvent(hctl, event); });
    win::SetMessageBoxPresenter(
        [&out](HWND, const std::string& text, const std::string& caption, UINT) {
            out << "A message box \"" << win::Cp1252ToUtf8(caption)
                << "\": " << win::Cp1252ToUtf8(text) << '\n';
            return IDOK;
        });
    auto finish = [](int status) {
        vb::SetEventSink(nullptr);
        win::SetMessageBoxPresenter(nullptr);
        vb::Reset();
        return status;
    };
    if (!LoadLibraryAndIni(options, err) || !LoadTheForm(options, code, err))
        return finish(1);
    std::vector<HCTL> controls;
    for (HCTL hctl : vb::Controls()) {
        if (IsDateEdit(hctl))
            controls.push_back(hctl);
    }
    // The DateEdit controls, then the label the form's Date1_Change writes.
    auto show = [&](const std::string& action) {
        win::PumpMessages();
        out << action << '\n';
        for (HCTL hctl : controls)
            out << "    " << vb::ControlName(hctl) << "  " << TextOf(hctl, "Text") << '\n';
        if (HCTL said = vb::FindControl(kDemoLabel))
            out << "    " << kDemoLabel << "  " << TextOf(said, "Caption") << '\n';
    };
    auto key = [](HCTL hctl, int vk) {
        HWND hwnd = vb::ControlWindow(hctl);
        PostMessage(hwnd, WM_KEYDOWN, static_cast<WPARAM>(vk), 1);
        win::PumpMessages();
        PostMessage(hwnd, WM_KEYUP, static_cast<WPARAM>(vk), static_cast<LPARAM>(0xC0000001u));
        win::PumpMessages();
    };
    auto type = [](HCTL hctl, const char* text) {
        for (const char* p = text; *p; ++p)
            PostMessage(vb::ControlWindow(hctl), WM_CHAR, static_cast<uint8_t>(*p), 1);
        win::PumpMessages();
    };
    if (controls.size() < 4) {
        err << "veskot: the demo form needs four DateEdit controls\n";
        return finish(1);
    }
    code.Start();
    show("The demo form opens and its Form_Load gives the four controls their values:");
    SetFocus(vb::ControlWindow(controls[0]));
    key(controls[0], VK_HOME);
    key(controls[0], VK_RIGHT); // the month: the United States order is month, day, year
    key(controls[0], VK_RIGHT);
    key(controls[0], VK_UP);
    show("In the first control, Home, Right, Right and Up step the day.");
    SetFocus(vb::ControlWindow(controls[1]));
    key(controls[1], VK_HOME);
    type(controls[1], "mo");
    show("In the German control the user types \"mo\" into the weekday: the next Montag.");
    HWND timeWindow = vb::ControlWindow(controls[2]);
    RECT client;
    GetClientRect(timeWindow, &client);
    POINT up{static_cast<int16_t>(client.right - 4), 3};
    ClientToScreen(timeWindow, &up);
    SetFocus(timeWindow);
    key(controls[2], VK_END);
    key(controls[2], VK_LEFT);
    win::InjectMouse(WM_LBUTTONDOWN, up, MK_LBUTTON);
    win::AdvanceClock(1000);
    win::InjectMouse(WM_LBUTTONUP, up, 0);
    show("On the time control (TimeStep 15) the upper spin button is held for one second: "
         "nine steps of 15 minutes.");
    std::string error;
    if (!win::WritePng(pngPath, win::ComposeScreen(), &error)) {
        err << "veskot: " << error << '\n';
        return finish(1);
    }
    out << "The screen is in " << pngPath << ".\n";
    return finish(0);
}

} // namespace veskot
