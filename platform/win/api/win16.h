// win16.h - the Windows 3.1 subset that the control is written against.
//
// Types keep their 16-bit widths (UINT, WPARAM and every handle are 16 bits, LRESULT and
// LONG 32 bits); LPARAM is pointer-sized because it carries addresses, but every number
// carried in it is 32 bits. Records shared with 16-bit code (POINT, RECT) are byte-packed.
// Texts are code page 1252 bytes. The functions are implemented by the stand-in in
// platform/win; the stand-in's own controls (clock, input, screen) are in winhost.h.
#pragma once

#include <cstdarg>
#include <cstddef>
#include <cstdint>

// ---------------------------------------------------------------------------------------
// Basic types
// ---------------------------------------------------------------------------------------

using BYTE = uint8_t;
using WORD = uint16_t;
using DWORD = uint32_t;
using LONG = int32_t;
using UINT = uint16_t;
using BOOL = int16_t;
using WPARAM = uint16_t;
using LPARAM = intptr_t;
using LRESULT = int32_t;
using COLORREF = uint32_t;
using ATOM = uint16_t;
using LPSTR = char*;
using LPCSTR = const char*;
using LPVOID = void*;

using HANDLE = uint16_t;
using HWND = HANDLE;
using HDC = HANDLE;
using HGDIOBJ = HANDLE;
using HBRUSH = HANDLE;
using HPEN = HANDLE;
using HFONT = HANDLE;
using HRGN = HANDLE;
using HBITMAP = HANDLE;
using HICON = HANDLE;
using HCURSOR = HANDLE;
using HMENU = HANDLE;
using HINSTANCE = HANDLE;

// BOOL is a signed 16-bit number, so a flag above bit 15 is lost when it is stored in one:
// WS_VISIBLE, 0x10000000, narrows to 0. Compare the masked value with 0 first and store that
// result.
constexpr BOOL TRUE = 1;
constexpr BOOL FALSE = 0;

// The result is unsigned. A packed coordinate of -5 comes back as 0xFFFB, or 65531, and must be
// cast to int16_t before it is used as a position.
constexpr WORD LOWORD(uint32_t l) {
    return static_cast<WORD>(l & 0xFFFF);
}
// An LPARAM is cut to 32 bits on the way in, so on a 64-bit host a pointer cannot be rebuilt from
// the two halves.
constexpr WORD HIWORD(uint32_t l) {
    return static_cast<WORD>((l >> 16) & 0xFFFF);
}
constexpr BYTE LOBYTE(WORD w) {
    return static_cast<BYTE>(w & 0xFF);
}
constexpr BYTE HIBYTE(WORD w) {
    return static_cast<BYTE>((w >> 8) & 0xFF);
}
// The high word is widened to DWORD before the shift; as a promoted int, a value of 0x8000 or more
// would be shifted into the sign bit. MAKELONG(50, 100) gives 0x00640032.
constexpr DWORD MAKELONG(WORD low, WORD high) {
    return static_cast<DWORD>(low) | (static_cast<DWORD>(high) << 16);
}
// Going through int32_t sign-extends the number when LPARAM is 64 bits wide. MAKELPARAM(0xFFFF,
// 0xFFFF) is therefore -1, equal to a LONG of -1 converted to LPARAM, and not 0x00000000FFFFFFFF.
constexpr LPARAM MAKELPARAM(WORD low, WORD high) {
    return static_cast<LPARAM>(static_cast<int32_t>(MAKELONG(low, high)));
}
// Red sits in the lowest byte, the reverse of the usual RRGGBB notation: RGB(255, 128, 0) is
// 0x000080FF. The top byte is always zero, so no result can equal CLR_INVALID.
constexpr COLORREF RGB(BYTE r, BYTE g, BYTE b) {
    return static_cast<COLORREF>(r) | (static_cast<COLORREF>(g) << 8) |
           (static_cast<COLORREF>(b) << 16);
}
constexpr BYTE GetRValue(COLORREF c) {
    return static_cast<BYTE>(c & 0xFF);
}
constexpr BYTE GetGValue(COLORREF c) {
    return static_cast<BYTE>((c >> 8) & 0xFF);
}
constexpr BYTE GetBValue(COLORREF c) {
    return static_cast<BYTE>((c >> 16) & 0xFF);
}

#pragma pack(push, 1)
// With an alignment of 1 a POINT may lie at an odd address, so a plain int16_t pointer to one of
// its members may be misaligned.
struct POINT {
    int16_t x;
    int16_t y;
};
// The right and bottom edges lie just outside the area, so the width is right - left. That
// difference can reach 65535, which needs an int and not an int16_t.
struct RECT {
    int16_t left;
    int16_t top;
    int16_t right;
    int16_t bottom;
};
#pragma pack(pop)
static_assert(sizeof(POINT) == 4 && alignof(POINT) == 1);
static_assert(sizeof(RECT) == 8 && alignof(RECT) == 1);

using LPPOINT = POINT*;
using LPRECT = RECT*;

using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);
using TIMERPROC = void (*)(HWND, UINT, UINT, DWORD);

// This record lies outside the packed section and holds a pointer-sized field, so its layout is
// the host compiler's own and cannot be overlaid on a 16-bit MSG.
struct MSG {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;
    POINT pt;
};

struct WNDCLASS {
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    // Counts bytes, not slots: 6 extra bytes hold words at offsets 0, 2 and 4, or one LONG at 0
    // and one word at 4.
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;
    LPCSTR lpszMenuName;
    LPCSTR lpszClassName;
};

// The lParam of WM_NCCREATE and WM_CREATE points to this record. Size and position stand in the
// reverse of CreateWindow's argument order (cy, cx, y, x), so a positional initialiser is easy to
// get wrong.
struct CREATESTRUCT {
    LPVOID lpCreateParams;
    HINSTANCE hInstance;
    HMENU hMenu;
    HWND hwndParent;
    int16_t cy;
    int16_t cx;
    int16_t y;
    int16_t x;
    // Signed, while the WS_ constants are DWORD: a WS_POPUP window has a negative style here. Test
    // bits with a mask, not by comparing the number with zero.
    LONG style;
    LPCSTR lpszName;
    LPCSTR lpszClass;
};

// BeginPaint fills this in and EndPaint needs the same record back. The hdc is valid only between
// the two calls, and a nonzero fErase says the background still has to be erased by the painter.
struct PAINTSTRUCT {
    HDC hdc;
    BOOL fErase;
    RECT rcPaint;
    BOOL fRestore;
    BOOL fIncUpdate;
    BYTE rgbReserved[16];
};

// The count includes the terminating zero, so a face name has at most 31 characters.
constexpr int LF_FACESIZE = 32;
struct LOGFONT {
    // The sign selects the meaning: a positive height is matched against the cell height, a
    // negative one against the character height without internal leading.
    int16_t lfHeight;
    int16_t lfWidth;
    int16_t lfEscapement;
    int16_t lfOrientation;
    int16_t lfWeight;
    BYTE lfItalic;
    BYTE lfUnderline;
    BYTE lfStrikeOut;
    BYTE lfCharSet;
    BYTE lfOutPrecision;
    BYTE lfClipPrecision;
    BYTE lfQuality;
    BYTE lfPitchAndFamily;
    char lfFaceName[LF_FACESIZE];
};

// Successive lines of text are tmHeight + tmExternalLeading apart; tmHeight already contains the
// ascent, the descent and the internal leading.
struct TEXTMETRIC {
    int16_t tmHeight;
    int16_t tmAscent;
    int16_t tmDescent;
    int16_t tmInternalLeading;
    int16_t tmExternalLeading;
    int16_t tmAveCharWidth;
    int16_t tmMaxCharWidth;
    int16_t tmWeight;
    BYTE tmItalic;
    BYTE tmUnderlined;
    BYTE tmStruckOut;
    BYTE tmFirstChar;
    BYTE tmLastChar;
    BYTE tmDefaultChar;
    BYTE tmBreakChar;
    BYTE tmPitchAndFamily;
    BYTE tmCharSet;
    int16_t tmOverhang;
    int16_t tmDigitizedAspectX;
    int16_t tmDigitizedAspectY;
};

// Date and time as the DOS services report them (functions 2Ah and 2Ch).
struct DOSDATE {
    BYTE day;       // 1-31
    BYTE month;     // 1-12
    WORD year;      // 1980-2099
    BYTE dayofweek; // 0 = Sunday
};
struct DOSTIME {
    BYTE hour;    // 0-23
    BYTE minute;  // 0-59
    BYTE second;  // 0-59
    BYTE hsecond; // hundredths, 0-99
};

// ---------------------------------------------------------------------------------------
// Messages
// ---------------------------------------------------------------------------------------

constexpr UINT WM_NULL = 0x0000;
// Arrives while CreateWindow is still running, so the window procedure must use its hwnd argument;
// the variable that will receive CreateWindow's result is not set yet. Returning -1 makes the
// creation fail.
constexpr UINT WM_CREATE = 0x0001;
constexpr UINT WM_DESTROY = 0x0002;
constexpr UINT WM_MOVE = 0x0003;
constexpr UINT WM_SIZE = 0x0005;
constexpr UINT WM_ACTIVATE = 0x0006;
constexpr UINT WM_SETFOCUS = 0x0007;
constexpr UINT WM_KILLFOCUS = 0x0008;
constexpr UINT WM_ENABLE = 0x000A;
constexpr UINT WM_SETREDRAW = 0x000B;
constexpr UINT WM_SETTEXT = 0x000C;
constexpr UINT WM_GETTEXT = 0x000D;
constexpr UINT WM_GETTEXTLENGTH = 0x000E;
// Comes back for as long as the window has an update region. A handler must call BeginPaint,
// ValidateRect or DefWindowProc, or the message loop receives it without end.
constexpr UINT WM_PAINT = 0x000F;
constexpr UINT WM_CLOSE = 0x0010;
constexpr UINT WM_QUIT = 0x0012;
constexpr UINT WM_ERASEBKGND = 0x0014;
constexpr UINT WM_SYSCOLORCHANGE = 0x0015;
constexpr UINT WM_SHOWWINDOW = 0x0018;
// One message serves all control kinds: wParam is the device context, the low word of lParam the
// control, and the high word one of the CTLCOLOR_ values. The reply is a brush handle.
constexpr UINT WM_CTLCOLOR = 0x0019;
constexpr UINT WM_WININICHANGE = 0x001A;
constexpr UINT WM_SETCURSOR = 0x0020;
constexpr UINT WM_MOUSEACTIVATE = 0x0021;
constexpr UINT WM_SETFONT = 0x0030;
constexpr UINT WM_GETFONT = 0x0031;
constexpr UINT WM_NCCREATE = 0x0081;
// The last message a window gets, after its children are gone, which makes it the place to release
// per-window data; WM_DESTROY is still followed by other messages.
constexpr UINT WM_NCDESTROY = 0x0082;
constexpr UINT WM_GETDLGCODE = 0x0087;
constexpr UINT WM_NCLBUTTONDOWN = 0x00A1;
// WM_NCLBUTTONDOWN: where on the frame the press is (screen coordinates in lParam)
constexpr WPARAM HTBORDER = 18;
constexpr WPARAM HTCAPTION = 2;
constexpr WPARAM HTSYSMENU = 3; // the control-menu box
constexpr WPARAM HTRIGHT = 11;
constexpr WPARAM HTBOTTOM = 15;
constexpr WPARAM HTBOTTOMRIGHT = 17;
constexpr UINT WM_KEYDOWN = 0x0100;
constexpr UINT WM_KEYUP = 0x0101;
// Carries a character, while WM_KEYDOWN carries a virtual key. It exists only if the message loop
// calls TranslateMessage.
constexpr UINT WM_CHAR = 0x0102;
constexpr UINT WM_SYSKEYDOWN = 0x0104;
constexpr UINT WM_SYSKEYUP = 0x0105;
constexpr UINT WM_SYSCHAR = 0x0106;
constexpr UINT WM_INITDIALOG = 0x0110;
constexpr UINT WM_COMMAND = 0x0111;
constexpr UINT WM_SYSCOMMAND = 0x0112;
// Windows uses the low four bits of wParam itself, so mask with 0xFFF0 before comparing with this
// value.
constexpr WPARAM SC_CLOSE = 0xF060; // WM_SYSCOMMAND
constexpr UINT WM_TIMER = 0x0113;
constexpr UINT WM_MOUSEMOVE = 0x0200;
constexpr UINT WM_LBUTTONDOWN = 0x0201;
constexpr UINT WM_LBUTTONUP = 0x0202;
// Replaces the second WM_LBUTTONDOWN, and only for classes registered with CS_DBLCLKS. The full
// sequence is down, up, double-click, up, so the single-click action has already run.
constexpr UINT WM_LBUTTONDBLCLK = 0x0203;
constexpr UINT WM_RBUTTONDOWN = 0x0204;
constexpr UINT WM_RBUTTONUP = 0x0205;
constexpr UINT WM_RBUTTONDBLCLK = 0x0206;
constexpr UINT WM_USER = 0x0400;

// WM_SIZE types
constexpr WPARAM SIZE_RESTORED = 0;

// Mouse key state in wParam of mouse messages
constexpr WPARAM MK_LBUTTON = 0x0001;
constexpr WPARAM MK_RBUTTON = 0x0002;
constexpr WPARAM MK_SHIFT = 0x0004;
constexpr WPARAM MK_CONTROL = 0x0008;

// Virtual keys
constexpr int VK_LBUTTON = 0x01;
constexpr int VK_CANCEL = 0x03; // Ctrl+Break
constexpr int VK_BACK = 0x08;
constexpr int VK_TAB = 0x09;
constexpr int VK_RETURN = 0x0D;
constexpr int VK_SHIFT = 0x10;
constexpr int VK_CONTROL = 0x11;
constexpr int VK_MENU = 0x12;
constexpr int VK_CAPITAL = 0x14;
constexpr int VK_ESCAPE = 0x1B;
constexpr int VK_SPACE = 0x20;
constexpr int VK_PRIOR = 0x21;
constexpr int VK_NEXT = 0x22;
constexpr int VK_END = 0x23;
constexpr int VK_HOME = 0x24;
// Virtual keys and characters share numbers: 0x25 is this key in WM_KEYDOWN but '%' in WM_CHAR,
// just as VK_DELETE, 0x2E, is '.'. Never test one message's wParam against the other's codes.
constexpr int VK_LEFT = 0x25;
constexpr int VK_UP = 0x26;
constexpr int VK_RIGHT = 0x27;
constexpr int VK_DOWN = 0x28;
constexpr int VK_INSERT = 0x2D;
constexpr int VK_DELETE = 0x2E;
constexpr int VK_F1 = 0x70;
constexpr int VK_F2 = 0x71;
constexpr int VK_F3 = 0x72;
constexpr int VK_F4 = 0x73;
constexpr int VK_F5 = 0x74;
constexpr int VK_F6 = 0x75;
constexpr int VK_F7 = 0x76;
constexpr int VK_F8 = 0x77;
constexpr int VK_F9 = 0x78;
constexpr int VK_F10 = 0x79;
constexpr int VK_F11 = 0x7A;
constexpr int VK_F12 = 0x7B;

// ---------------------------------------------------------------------------------------
// Window and class styles, show commands
// ---------------------------------------------------------------------------------------

constexpr DWORD WS_OVERLAPPED = 0x00000000;
constexpr DWORD WS_POPUP = 0x80000000;
constexpr DWORD WS_CHILD = 0x40000000;
constexpr DWORD WS_VISIBLE = 0x10000000;
constexpr DWORD WS_DISABLED = 0x08000000;
constexpr DWORD WS_CLIPSIBLINGS = 0x04000000;
constexpr DWORD WS_CLIPCHILDREN = 0x02000000;
// Made of two bits, WS_BORDER and WS_DLGFRAME. A window with only a border gives a nonzero result
// for style & WS_CAPTION, so compare the masked value with WS_CAPTION itself.
constexpr DWORD WS_CAPTION = 0x00C00000;
constexpr DWORD WS_BORDER = 0x00800000;
constexpr DWORD WS_DLGFRAME = 0x00400000;
constexpr DWORD WS_SYSMENU = 0x00080000;
constexpr DWORD WS_THICKFRAME = 0x00040000;
constexpr DWORD WS_GROUP = 0x00020000;
constexpr DWORD WS_TABSTOP = 0x00010000;
// Shares its bit with WS_GROUP, as WS_MAXIMIZEBOX does with WS_TABSTOP. The bit means a caption
// button on a framed window and keyboard grouping on a control, so look at the kind of window
// first.
constexpr DWORD WS_MINIMIZEBOX = 0x00020000;
constexpr DWORD WS_MAXIMIZEBOX = 0x00010000;
constexpr DWORD WS_OVERLAPPEDWINDOW =
    WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;

constexpr UINT CS_VREDRAW = 0x0001;
constexpr UINT CS_HREDRAW = 0x0002;
constexpr UINT CS_DBLCLKS = 0x0008;

constexpr int CW_USEDEFAULT = -32768;

constexpr int SW_HIDE = 0;
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_SHOWNOACTIVATE = 4;
constexpr int SW_SHOW = 5;
constexpr int SW_SHOWNA = 8;

constexpr HWND HWND_DESKTOP = 0;
constexpr HWND HWND_BROADCAST = 0xFFFF;

// GetWindowWord / GetWindowLong offsets below zero (extra bytes are at 0 and above)
constexpr int GWW_HINSTANCE = -6;
constexpr int GWW_HWNDPARENT = -8;
constexpr int GWW_ID = -12;
// The prefix names the function to use: GWL_ offsets are for GetWindowLong and read 32 bits, GWW_
// offsets are for GetWindowWord and read 16.
constexpr int GWL_STYLE = -16;

constexpr UINT PM_NOREMOVE = 0x0000;
// Without this bit the message stays in the queue, and the next PeekMessage with the same filter
// finds it again.
constexpr UINT PM_REMOVE = 0x0001;
constexpr UINT PM_NOYIELD = 0x0002;

// ---------------------------------------------------------------------------------------
// Message boxes, system metrics, system colours
// ---------------------------------------------------------------------------------------

constexpr UINT MB_OK = 0x0000;
constexpr UINT MB_OKCANCEL = 0x0001;
constexpr UINT MB_ABORTRETRYIGNORE = 0x0002;
constexpr UINT MB_YESNOCANCEL = 0x0003;
// The button sets are numbers in the low four bits, not flags: MB_YESNOCANCEL, 3, equals
// MB_OKCANCEL | MB_ABORTRETRYIGNORE. Mask with 0x000F and compare. The icon values in 0x00F0 work
// the same way.
constexpr UINT MB_YESNO = 0x0004;
constexpr UINT MB_RETRYCANCEL = 0x0005;
constexpr UINT MB_ICONHAND = 0x0010;
constexpr UINT MB_ICONSTOP = MB_ICONHAND;
constexpr UINT MB_ICONQUESTION = 0x0020;
constexpr UINT MB_ICONEXCLAMATION = 0x0030;
constexpr UINT MB_ICONASTERISK = 0x0040;
constexpr UINT MB_ICONINFORMATION = MB_ICONASTERISK;
constexpr UINT MB_DEFBUTTON2 = 0x0100;
constexpr UINT MB_DEFBUTTON3 = 0x0200;

constexpr int IDOK = 1;
// Escape in a dialog also arrives as a WM_COMMAND with this id, even if the dialog has no such
// button.
constexpr int IDCANCEL = 2;
constexpr int IDABORT = 3;
constexpr int IDRETRY = 4;
constexpr int IDIGNORE = 5;
constexpr int IDYES = 6;
constexpr int IDNO = 7;

constexpr int SM_CXSCREEN = 0;
constexpr int SM_CYSCREEN = 1;
constexpr int SM_CYCAPTION = 4;
constexpr int SM_CXBORDER = 5;
constexpr int SM_CYBORDER = 6;
constexpr int SM_CXDLGFRAME = 7;
constexpr int SM_CYDLGFRAME = 8;
constexpr int SM_CXFRAME = 32;
constexpr int SM_CYFRAME = 33;

constexpr int COLOR_SCROLLBAR = 0;
constexpr int COLOR_BACKGROUND = 1;
constexpr int COLOR_ACTIVECAPTION = 2;
constexpr int COLOR_INACTIVECAPTION = 3;
constexpr int COLOR_MENU = 4;
// As a class background an index is passed plus one, COLOR_WINDOW + 1 being 6, because index 0 is
// a real colour and a zero brush means no background.
constexpr int COLOR_WINDOW = 5;
constexpr int COLOR_WINDOWFRAME = 6;
constexpr int COLOR_MENUTEXT = 7;
constexpr int COLOR_WINDOWTEXT = 8;
constexpr int COLOR_CAPTIONTEXT = 9;
constexpr int COLOR_ACTIVEBORDER = 10;
constexpr int COLOR_INACTIVEBORDER = 11;
constexpr int COLOR_APPWORKSPACE = 12;
constexpr int COLOR_HIGHLIGHT = 13;
constexpr int COLOR_HIGHLIGHTTEXT = 14;
constexpr int COLOR_BTNFACE = 15;
constexpr int COLOR_BTNSHADOW = 16;
constexpr int COLOR_GRAYTEXT = 17;
constexpr int COLOR_BTNTEXT = 18;
constexpr int COLOR_INACTIVECAPTIONTEXT = 19;
constexpr int COLOR_BTNHIGHLIGHT = 20;

// ---------------------------------------------------------------------------------------
// GDI constants
// ---------------------------------------------------------------------------------------

constexpr int WHITE_BRUSH = 0;
constexpr int LTGRAY_BRUSH = 1;
constexpr int GRAY_BRUSH = 2;
constexpr int DKGRAY_BRUSH = 3;
constexpr int BLACK_BRUSH = 4;
constexpr int NULL_BRUSH = 5;
constexpr int HOLLOW_BRUSH = NULL_BRUSH;
constexpr int WHITE_PEN = 6;
constexpr int BLACK_PEN = 7;
constexpr int NULL_PEN = 8;
constexpr int ANSI_VAR_FONT = 12;
constexpr int SYSTEM_FONT = 13;

constexpr int PS_SOLID = 0;
constexpr int PS_NULL = 5;

constexpr int TRANSPARENT = 1;
constexpr int OPAQUE = 2;

// The modes differ where an outline crosses itself: the centre of a five-pointed star drawn in one
// stroke stays empty with ALTERNATE and is filled with WINDING.
constexpr int ALTERNATE = 1;
constexpr int WINDING = 2;

// Region types returned by the clipping functions
constexpr int ERROR = 0;
// Nonzero although nothing is visible. A clipping result tested as a truth value only excludes
// ERROR; compare with NULLREGION to learn whether drawing can be skipped.
constexpr int NULLREGION = 1;
constexpr int SIMPLEREGION = 2;
constexpr int COMPLEXREGION = 3;

constexpr COLORREF CLR_INVALID = 0xFFFFFFFF;

constexpr UINT DT_TOP = 0x0000;
constexpr UINT DT_LEFT = 0x0000;
constexpr UINT DT_CENTER = 0x0001;
constexpr UINT DT_RIGHT = 0x0002;
// Takes effect only together with DT_SINGLELINE, as does DT_BOTTOM. DT_TOP and DT_LEFT are zero
// and cannot be tested for; they are the absence of the other bits.
constexpr UINT DT_VCENTER = 0x0004;
constexpr UINT DT_BOTTOM = 0x0008;
constexpr UINT DT_SINGLELINE = 0x0020;
constexpr UINT DT_NOCLIP = 0x0100;
// Measures instead of drawing: DrawText changes the caller's rectangle to fit the text, so pass a
// copy if the original is needed later.
constexpr UINT DT_CALCRECT = 0x0400;
constexpr UINT DT_WORDBREAK = 0x0010;
constexpr UINT DT_NOPREFIX = 0x0800;

constexpr int FW_DONTCARE = 0;
constexpr int FW_NORMAL = 400;
constexpr int FW_BOLD = 700;

constexpr BYTE ANSI_CHARSET = 0;
constexpr BYTE DEFAULT_CHARSET = 1;
constexpr BYTE OUT_DEFAULT_PRECIS = 0;
constexpr BYTE CLIP_DEFAULT_PRECIS = 0;
constexpr BYTE DEFAULT_QUALITY = 0;
constexpr BYTE DEFAULT_PITCH = 0;
constexpr BYTE VARIABLE_PITCH = 2;
constexpr BYTE FF_DONTCARE = 0x00;
// Combined with a pitch in a single byte: FF_SWISS | VARIABLE_PITCH is 0x22.
constexpr BYTE FF_SWISS = 0x20;

// ---------------------------------------------------------------------------------------
// USER: classes and windows
// ---------------------------------------------------------------------------------------

ATOM RegisterClass(const WNDCLASS* wc);
BOOL UnregisterClass(LPCSTR className, HINSTANCE instance);
BOOL GetClassInfo(HINSTANCE instance, LPCSTR className, WNDCLASS* wc);

// For a child window menuOrId is the control's id, which must fit in 16 bits. The window procedure
// runs several times before this returns, and param reaches it through CREATESTRUCT.
HWND CreateWindow(LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                  int height, HWND parent, HMENU menuOrId, HINSTANCE instance, LPVOID param);
BOOL DestroyWindow(HWND hwnd);
BOOL IsWindow(HWND hwnd);
// Returns whether the window was visible before, not whether the call succeeded.
BOOL ShowWindow(HWND hwnd, int cmd);
BOOL IsWindowVisible(HWND hwnd);
BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint);
void GetClientRect(HWND hwnd, LPRECT rect);
void GetWindowRect(HWND hwnd, LPRECT rect);
// Converts one point, so a rectangle takes two calls, one for each corner.
void ClientToScreen(HWND hwnd, LPPOINT point);
void ScreenToClient(HWND hwnd, LPPOINT point);
HWND WindowFromPoint(POINT screenPoint);
HWND GetParent(HWND hwnd);
constexpr UINT GW_HWNDFIRST = 0;
constexpr UINT GW_HWNDLAST = 1;
constexpr UINT GW_HWNDNEXT = 2;
constexpr UINT GW_HWNDPREV = 3;
constexpr UINT GW_CHILD = 5;
// Children in the order they were made: GW_CHILD the first, GW_HWNDNEXT the next sibling.
HWND GetWindow(HWND hwnd, UINT relation);
int GetClassName(HWND hwnd, LPSTR buffer, int size);
BOOL IsChild(HWND parent, HWND hwnd);
BOOL EnableWindow(HWND hwnd, BOOL enable);
BOOL IsWindowEnabled(HWND hwnd);
// Sends WM_KILLFOCUS and WM_SETFOCUS before returning, so the caller's own procedure may be
// entered again; bring the state into order before the call.
HWND SetFocus(HWND hwnd);
HWND GetFocus();
HWND SetCapture(HWND hwnd);
void ReleaseCapture();
HWND GetCapture();
void SetWindowText(HWND hwnd, LPCSTR text);
int GetWindowText(HWND hwnd, LPSTR buffer, int size);
int GetWindowTextLength(HWND hwnd);
WORD GetWindowWord(HWND hwnd, int offset);
WORD SetWindowWord(HWND hwnd, int offset, WORD value);
LONG GetWindowLong(HWND hwnd, int offset);
// Stores 32 bits. On a host with 64-bit pointers an address does not survive the trip through a
// LONG.
LONG SetWindowLong(HWND hwnd, int offset, LONG value);

// ---------------------------------------------------------------------------------------
// USER: messages, timers, keyboard state
// ---------------------------------------------------------------------------------------

LRESULT DefWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT CallWindowProc(WNDPROC proc, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
// Runs the window procedure and waits for its result, so lParam may point to a local variable.
// With PostMessage the caller has moved on by the time the message is handled, and such a pointer
// would dangle.
LRESULT SendMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
BOOL PostMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
void PostQuitMessage(int exitCode);
// Returns zero for WM_QUIT, which is what ends a message loop.
BOOL GetMessage(MSG* msg, HWND hwnd, UINT first, UINT last);
BOOL PeekMessage(MSG* msg, HWND hwnd, UINT first, UINT last, UINT flags);
BOOL TranslateMessage(const MSG* msg);
LONG DispatchMessage(const MSG* msg);
DWORD GetMessageTime();
// Milliseconds in 32 bits, wrapping after about 49.7 days. Subtract as DWORD rather than
// comparing: from 0xFFFFFFF0 to 0x00000010 the difference is still 32.
DWORD GetTickCount();

// The period is a 16-bit UINT, at most 65535 ms; 70000 would arrive as 4464.
UINT SetTimer(HWND hwnd, UINT id, UINT elapse, TIMERPROC proc);
BOOL KillTimer(HWND hwnd, UINT id);

// The sign bit tells that the key is down, so test for a result below zero. Bit 0 is the toggle
// state, which matters for VK_CAPITAL.
int16_t GetKeyState(int virtKey);

// ---------------------------------------------------------------------------------------
// USER: painting
// ---------------------------------------------------------------------------------------

void InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase);
void ValidateRect(HWND hwnd, const RECT* rect);
BOOL GetUpdateRect(HWND hwnd, LPRECT rect, BOOL erase);
// Sends WM_PAINT straight to the procedure, past the queue, if there is an update region; painting
// is finished when it returns.
void UpdateWindow(HWND hwnd);
HDC BeginPaint(HWND hwnd, PAINTSTRUCT* ps);
void EndPaint(HWND hwnd, const PAINTSTRUCT* ps);
HDC GetDC(HWND hwnd);
// Each GetDC needs this call; a context from BeginPaint is given back by EndPaint instead.
int ReleaseDC(HWND hwnd, HDC hdc);

// ---------------------------------------------------------------------------------------
// USER: metrics, colours, message box
// ---------------------------------------------------------------------------------------

int GetSystemMetrics(int index);
COLORREF GetSysColor(int index);
void SetSysColors(int count, const int* indices, const COLORREF* colors);
// Runs its own message loop until it is answered, so timers and paints still reach the caller's
// windows while the call is pending.
int MessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT style);

// ---------------------------------------------------------------------------------------
// USER: rectangles
// ---------------------------------------------------------------------------------------

// The helpers a paint calls for every field are defined here, so that they cost their few
// stores rather than a call each.
inline void SetRect(LPRECT rect, int left, int top, int right, int bottom) {
    // The edges are stored as given, neither ordered nor checked. Values outside 16 bits wrap:
    // 40000 becomes -25536.
    if (rect != nullptr)
        *rect = RECT{static_cast<int16_t>(left), static_cast<int16_t>(top),
                     static_cast<int16_t>(right), static_cast<int16_t>(bottom)};
}
void SetRectEmpty(LPRECT rect);
inline void CopyRect(LPRECT dst, const RECT* src) {
    // If either pointer is null, dst keeps its old contents; it is not emptied as in
    // IntersectRect.
    if (dst != nullptr && src != nullptr)
        *dst = *src;
}
void OffsetRect(LPRECT rect, int dx, int dy);
inline void InflateRect(LPRECT rect, int dx, int dy) {
    // All four sums are formed as int before SetRect stores them. Negative amounts shrink and may
    // turn the rectangle inside out: {10, 10, 20, 20} by -6 gives {16, 16, 14, 14}, which
    // IntersectRect then treats as empty.
    if (rect != nullptr)
        SetRect(rect, rect->left - dx, rect->top - dy, rect->right + dx, rect->bottom + dy);
}
// Left and top belong to the rectangle, right and bottom do not: x = 20 is outside {10, 10, 20,
// 20}.
BOOL PtInRect(const RECT* rect, POINT point);
// The overlap of a and b; it is empty, and FALSE is returned, when either is.
inline BOOL IntersectRect(LPRECT dst, const RECT* a, const RECT* b) {
    if (dst == nullptr)
        return FALSE;
    if (a == nullptr || b == nullptr) {
        *dst = RECT{};
        return FALSE;
    }
    // The edges are taken into locals before dst is written, so dst may be the same rectangle as a
    // or b. For {0, 0, 10, 10} and {5, 5, 20, 20} they become 5, 5, 10, 10.
    const int left = a->left > b->left ? a->left : b->left;
    const int top = a->top > b->top ? a->top : b->top;
    const int right = a->right < b->right ? a->right : b->right;
    const int bottom = a->bottom < b->bottom ? a->bottom : b->bottom;
    // With >= rectangles that merely touch do not overlap: {0, 0, 10, 10} and {10, 0, 20, 10} give
    // left = right = 10. An empty or inverted input ends here too.
    if (left >= right || top >= bottom) {
        *dst = RECT{};
        return FALSE;
    }
    // Each edge came from an int16_t, so the narrowing in SetRect loses nothing here.
    SetRect(dst, left, top, right, bottom);
    return TRUE;
}
BOOL UnionRect(LPRECT dst, const RECT* a, const RECT* b);
BOOL IsRectEmpty(const RECT* rect);
BOOL EqualRect(const RECT* a, const RECT* b);

// ---------------------------------------------------------------------------------------
// USER and KERNEL: strings (code page 1252)
// ---------------------------------------------------------------------------------------

BOOL IsCharAlpha(char ch);
BOOL IsCharAlphaNumeric(char ch);
BOOL IsCharUpper(char ch);
BOOL IsCharLower(char ch);
// Lowers the first length bytes of a buffer by the case pairs of lstrcmpi (zeros included);
// returns length.
UINT AnsiLowerBuff(LPSTR text, UINT length);
int lstrcmp(LPCSTR a, LPCSTR b);
int lstrcmpi(LPCSTR a, LPCSTR b);
LPSTR lstrcpy(LPSTR dst, LPCSTR src);
// The size counts the terminating zero, so at most size - 1 characters are copied; lstrcpy and
// lstrcat have no limit, and their caller must know that the text fits.
LPSTR lstrcpyn(LPSTR dst, LPCSTR src, int size);
LPSTR lstrcat(LPSTR dst, LPCSTR src);
int lstrlen(LPCSTR text);
// Windows formatting: %d %i %u %x %X %c %s with l, flags '-', '#', '0', width and precision.
// Without l the number is the low 16 bits of an int argument; with l a 32-bit LONG or
// DWORD. Output is cut at 1024 bytes, terminating zero included.
int wsprintf(LPSTR buffer, LPCSTR format, ...);
// No buffer size is passed, so the buffer must hold the longest possible result. The args list is
// used up by the call and needs va_copy beforehand if it is to be read twice.
int wvsprintf(LPSTR buffer, LPCSTR format, va_list args);

// ---------------------------------------------------------------------------------------
// GDI
// ---------------------------------------------------------------------------------------

HGDIOBJ GetStockObject(int index);
// Returns the object that was selected before. Put that one back before deleting your own, since
// an object must not be deleted while a device context holds it.
HGDIOBJ SelectObject(HDC hdc, HGDIOBJ object);
BOOL DeleteObject(HGDIOBJ object);
HBRUSH CreateSolidBrush(COLORREF color);
HPEN CreatePen(int style, int width, COLORREF color);
HFONT CreateFont(int height, int width, int escapement, int orientation, int weight, BYTE italic,
                 BYTE underline, BYTE strikeOut, BYTE charSet, BYTE outPrecision,
                 BYTE clipPrecision, BYTE quality, BYTE pitchAndFamily, LPCSTR face);
// The fields of LOGFONT follow the order of CreateFont's arguments.
HFONT CreateFontIndirect(const LOGFONT* logFont);

COLORREF SetTextColor(HDC hdc, COLORREF color);
COLORREF GetTextColor(HDC hdc);
COLORREF SetBkColor(HDC hdc, COLORREF color);
COLORREF GetBkColor(HDC hdc);
int SetBkMode(HDC hdc, int mode);
int GetBkMode(HDC hdc);

// The width is in the low word and the height in the high word, so LOWORD and HIWORD take the
// result apart.
DWORD GetTextExtent(HDC hdc, LPCSTR text, int count);
BOOL GetTextMetrics(HDC hdc, TEXTMETRIC* metrics);
BOOL TextOut(HDC hdc, int x, int y, LPCSTR text, int count);
int DrawText(HDC hdc, LPCSTR text, int count, LPRECT rect, UINT format);

int FillRect(HDC hdc, const RECT* rect, HBRUSH brush);
DWORD MoveTo(HDC hdc, int x, int y);
// Draws from the current position up to but not including the end point, which then becomes the
// current position; a closed outline therefore needs its last line to return to the start.
BOOL LineTo(HDC hdc, int x, int y);
COLORREF GetPixel(HDC hdc, int x, int y);
COLORREF SetPixel(HDC hdc, int x, int y, COLORREF color);

int ExcludeClipRect(HDC hdc, int left, int top, int right, int bottom);
// Can only shrink the clipping area, as can ExcludeClipRect; neither brings back what an earlier
// call removed.
int IntersectClipRect(HDC hdc, int left, int top, int right, int bottom);
int GetClipBox(HDC hdc, LPRECT rect);

HRGN CreateRectRgn(int left, int top, int right, int bottom);
// The last point is joined to the first without being repeated. The caller owns the region and
// frees it with DeleteObject.
HRGN CreatePolygonRgn(const POINT* points, int count, int fillMode);
BOOL FillRgn(HDC hdc, HRGN region, HBRUSH brush);
BOOL PtInRegion(HRGN region, int x, int y);

// ---------------------------------------------------------------------------------------
// USER: resources of a module
// ---------------------------------------------------------------------------------------

// A module's resources as the build's resource compiler lays them out: string tables
// (code page 1252) and bitmaps (one palette index a pixel, rows top to bottom).
struct RESSTRING {
    UINT id;
    LPCSTR text;
};
struct RESBITMAP {
    UINT id;
    int16_t width;
    int16_t height;
    const COLORREF* palette; // 16 colours (2 for a monochrome bitmap)
    int16_t colors;
    const BYTE* pixels;
};
// An icon: 32 x 32 or smaller, palette indices with 255 for a transparent pixel.
struct RESICON {
    UINT id;
    int16_t width;
    int16_t height;
    const COLORREF* palette;
    const BYTE* pixels;
};
// Not a palette index: test a pixel for this value before looking up its colour.
constexpr BYTE RES_TRANSPARENT = 255;
// A dialog template in dialog units; an item's text "#N" names icon N for SS_ICON.
struct RESDLGITEM {
    int16_t id;
    LPCSTR className; // "BUTTON" or "STATIC"
    DWORD style;
    // Dialog units are quarters of the base width and eighths of the base height. With a base of 8
    // by 16 pixels, x = 10 is 10 * 8 / 4 = 20 pixels and y = 10 is 10 * 16 / 8 = 20.
    int16_t x, y, cx, cy;
    LPCSTR text;
};
struct RESDIALOG {
    UINT id;
    DWORD style;
    int16_t x, y, cx, cy;
    LPCSTR caption;
    int16_t pointSize;
    LPCSTR faceName;
    const RESDLGITEM* items;
    UINT cItems;
};
// Every table is a bare pointer with its count beside it, so the two must be changed together.
struct MODULERESOURCES {
    LPCSTR moduleName;
    const RESSTRING* strings;
    UINT cStrings;
    const RESBITMAP* bitmaps;
    UINT cBitmaps;
    const RESICON* icons;
    UINT cIcons;
    const RESDIALOG* dialogs;
    UINT cDialogs;
};

// Copies at most size - 1 characters of string resource id and a zero; returns the
// characters copied, 0 (and an empty text) when the module has no such string.
int LoadString(HINSTANCE instance, UINT id, LPSTR buffer, int size);

HICON LoadIcon(HINSTANCE instance, UINT id);
BOOL DrawIcon(HDC hdc, int x, int y, HICON icon);

// ---------------------------------------------------------------------------------------
// USER: dialog boxes and help
// ---------------------------------------------------------------------------------------

using DLGPROC = BOOL (*)(HWND, UINT, WPARAM, LPARAM);

constexpr DWORD DS_SETFONT = 0x40;
constexpr DWORD DS_MODALFRAME = 0x80;
constexpr DWORD BS_PUSHBUTTON = 0x00;
constexpr DWORD BS_DEFPUSHBUTTON = 0x01;
constexpr DWORD SS_LEFT = 0x00;
constexpr DWORD SS_CENTER = 0x01;
constexpr DWORD SS_RIGHT = 0x02;
// A number in the low bits, not a flag: it equals SS_CENTER | SS_RIGHT, so mask the type out and
// compare it.
constexpr DWORD SS_ICON = 0x03;
constexpr WORD BN_CLICKED = 0;
// The first WM_USER value is taken in dialogs, so a private message sent to a dialog window must
// start higher.
constexpr UINT DM_GETDEFID = WM_USER + 0;
constexpr UINT DLGC_DEFPUSHBUTTON = 0x0010;
constexpr UINT DLGC_UNDEFPUSHBUTTON = 0x0020;
constexpr UINT DLGC_BUTTON = 0x2000;
constexpr UINT DLGC_STATIC = 0x0100;
constexpr WORD CTLCOLOR_MSGBOX = 0;
constexpr WORD CTLCOLOR_EDIT = 1;
constexpr WORD CTLCOLOR_BTN = 3;
constexpr WORD CTLCOLOR_DLG = 4;
constexpr WORD CTLCOLOR_STATIC = 6;

// Runs a modal dialog from the module's template: returns what EndDialog was given, or -1
// when the template is missing or the dialog cannot be made.
int DialogBox(HINSTANCE instance, UINT templateId, HWND owner, DLGPROC proc);
// Only marks the dialog as finished. The call returns to the dialog procedure, which runs on to
// its end before DialogBox returns the result.
void EndDialog(HWND dialog, int result);
HWND GetDlgItem(HWND dialog, int id);
void SetDlgItemText(HWND dialog, int id, LPCSTR text);
int GetDlgItemText(HWND dialog, int id, LPSTR buffer, int size);
// A nonzero result means the message has been dealt with and must not go on to TranslateMessage
// and DispatchMessage, or it would be handled twice.
BOOL IsDialogMessage(HWND dialog, MSG* msg);
DWORD GetDialogBaseUnits();
// The dialog procedure's default processing.
LRESULT DefDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);

constexpr UINT HELP_CONTEXT = 0x0001;
constexpr UINT HELP_QUIT = 0x0002;
BOOL WinHelp(HWND hwnd, LPCSTR helpFile, UINT command, DWORD data);

// ---------------------------------------------------------------------------------------
// KERNEL: profile (WIN.INI) and the DOS clock
// ---------------------------------------------------------------------------------------

int GetProfileString(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR buffer, int size);
// The result is unsigned: a default of -1 comes back as 65535 and must be compared as such.
UINT GetProfileInt(LPCSTR section, LPCSTR key, int defaultValue);
BOOL WriteProfileString(LPCSTR section, LPCSTR key, LPCSTR value);

void DosGetDate(DOSDATE* date);
// Date and time are read by separate calls, so a pair taken across midnight can join the old day
// to the new hour. Reading the date again afterwards and comparing reveals it.
void DosGetTime(DOSTIME* time);
