// msgbox.cpp - a real modal message box: a dialog built at run time from the style (text,
// OK / Cancel / Yes / No / Abort / Retry / Ignore buttons, Enter and Escape) and run with
// DialogBox. Offers win::ShowMessageBoxDialog, a presenter for SetMessageBoxPresenter.
#include "winhost.h"

#include <algorithm>
#include <vector>

namespace win {
namespace {

constexpr UINT kTemplateId = 1;
constexpr int16_t kTextId = 100;
constexpr int16_t kButtonWidth = 40, kButtonHeight = 14, kButtonGap = 6, kMargin = 8;
constexpr int kMaxTextWidth = 200; // dialog units; longer texts wrap

struct Buttons {
    std::vector<int> ids;
    int escapeResult = 0; // what Escape answers; 0: Escape does nothing
};

Buttons ButtonsOf(UINT style) {
    switch (style & 0x0F) {
    case MB_OKCANCEL: return {{IDOK, IDCANCEL}, IDCANCEL};
    case MB_ABORTRETRYIGNORE: return {{IDABORT, IDRETRY, IDIGNORE}, 0};
    case MB_YESNOCANCEL: return {{IDYES, IDNO, IDCANCEL}, IDCANCEL};
    case MB_YESNO: return {{IDYES, IDNO}, 0};
    case MB_RETRYCANCEL: return {{IDRETRY, IDCANCEL}, IDCANCEL};
    default: return {{IDOK}, IDOK};
    }
}

const char* ButtonText(int id) {
    switch (id) {
    case IDCANCEL: return "Cancel";
    case IDABORT: return "&Abort";
    case IDRETRY: return "&Retry";
    case IDIGNORE: return "&Ignore";
    case IDYES: return "&Yes";
    case IDNO: return "&No";
    default: return "OK";
    }
}

int& EscapeResult() {
    static int result = 0;
    return result;
}

BOOL MessageBoxProc(HWND dialog, UINT msg, WPARAM wp, LPARAM) {
    if (msg == WM_INITDIALOG) {
        RECT rc;
        GetWindowRect(dialog, &rc);
        int w = rc.right - rc.left, h = rc.bottom - rc.top;
        MoveWindow(dialog, (GetSystemMetrics(SM_CXSCREEN) - w) / 2,
                   (GetSystemMetrics(SM_CYSCREEN) - h) / 3, w, h, FALSE);
        return TRUE;
    }
    if (msg != WM_COMMAND)
        return FALSE;
    int id = static_cast<int>(wp);
    if (id == IDCANCEL && GetDlgItem(dialog, IDCANCEL) == 0) {
        // Escape or the close box in a box without Cancel
        if (EscapeResult() != 0)
            EndDialog(dialog, EscapeResult());
    } else if (id >= IDOK && id <= IDNO) {
        EndDialog(dialog, id);
    }
    return TRUE;
}

} // namespace

int ShowMessageBoxDialog(HWND owner, const std::string& text, const std::string& caption,
                         UINT style) {
    Buttons buttons = ButtonsOf(style);
    size_t defaultIndex = std::min<size_t>((style >> 8) & 0x0F, buttons.ids.size() - 1);

    // The text's size in dialog units: 4 a character across, 8 a line down.
    int longest = 0, lines = 1, current = 0;
    for (char ch : text) {
        if (ch == '\n') {
            ++lines;
            current = 0;
        } else {
            longest = std::max(longest, ++current);
        }
    }
    int textWidth = std::min(longest * 4 + 4, kMaxTextWidth);
    lines += longest * 4 / kMaxTextWidth;
    int textHeight = lines * 8 + 2;
    int buttonsWidth =
        static_cast<int>(buttons.ids.size()) * (kButtonWidth + kButtonGap) - kButtonGap;
    int width = std::max(textWidth, buttonsWidth) + 2 * kMargin;
    int buttonTop = kMargin + textHeight + kMargin;

    std::vector<RESDLGITEM> items;
    items.push_back({kTextId, "STATIC", SS_LEFT | WS_VISIBLE | WS_GROUP, kMargin, kMargin,
                     static_cast<int16_t>(textWidth), static_cast<int16_t>(textHeight),
                     text.c_str()});
    int x = (width - buttonsWidth) / 2;
    for (size_t i = 0; i < buttons.ids.size(); ++i) {
        DWORD kind = i == defaultIndex ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON;
        items.push_back({static_cast<int16_t>(buttons.ids[i]), "BUTTON",
                         kind | WS_VISIBLE | WS_TABSTOP, static_cast<int16_t>(x),
                         static_cast<int16_t>(buttonTop), kButtonWidth, kButtonHeight,
                         ButtonText(buttons.ids[i])});
        x += kButtonWidth + kButtonGap;
    }
    // The default button takes the focus first: it comes first among the tab stops.
    std::rotate(items.begin() + 1, items.begin() + 1 + static_cast<long>(defaultIndex),
                items.end());

    RESDIALOG dialog{kTemplateId,
                     WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT,
                     0,
                     0,
                     static_cast<int16_t>(width),
                     static_cast<int16_t>(buttonTop + kButtonHeight + kMargin),
                     caption.c_str(),
                     8,
                     "MS Sans Serif",
                     items.data(),
                     static_cast<UINT>(items.size())};
    MODULERESOURCES resources{"MSGBOX", nullptr, 0, nullptr, 0, nullptr, 0, &dialog, 1};
    HINSTANCE instance = LoadModule(&resources);
    int previousEscape = EscapeResult(); // a box may open from inside another
    EscapeResult() = buttons.escapeResult;
    int result = DialogBox(instance, kTemplateId, owner, MessageBoxProc);
    EscapeResult() = previousEscape;
    FreeModule(instance);
    // A box that could not be shown, or was closed by the end of input, answers as Escape
    // would, else with its default button.
    if (result < IDOK)
        result = buttons.escapeResult != 0 ? buttons.escapeResult : buttons.ids[defaultIndex];
    return result;
}

} // namespace win
