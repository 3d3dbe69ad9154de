// winhost.h - the stand-in's own controls, for the host, the veskot command and tests.
//
// Everything here is ours, not Windows: the clock (real or virtual), the local date and
// time, input injection, the message pump, the profile file, safe file replacement, the
// screen and its PNG export, the message box presenter and GDI bookkeeping. The control
// never includes it.
#pragma once

#include "win16.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace win {

// ---- State ----------------------------------------------------------------------------

// Destroys every window, class, timer, DC and GDI object and returns the stand-in to its
// start state: real clock, system date and time, empty in-memory WIN.INI, default system
// colours, 800 x 600 screen, no hooks.
void Reset();

// How far past their usual first number the handle numberings of the stand-in and of the
// host start: VESKOT_HANDLE_OFFSET read once (0 to 4096; 0 when unset, or with a note on
// standard error when it is not such a number). The tests move it to show that no output
// depends on which number a handle got.
unsigned HandleOffset();

// ---- Modules --------------------------------------------------------------------------

// Makes a module's resources known and returns its instance handle (the same handle for the
// same resources while loaded); FreeModule forgets it.
HINSTANCE LoadModule(const MODULERESOURCES* resources);
void FreeModule(HINSTANCE instance);
const MODULERESOURCES* ModuleResources(HINSTANCE instance);
// Draws bitmap resource id of the module with its top left corner at x, y, pixel by pixel.
// Returns false when the module has no such bitmap.
bool DrawResourceBitmap(HDC hdc, int x, int y, HINSTANCE instance, UINT id);

// The face names the font mapper knows, in alphabetical order (what a font list offers): the
// raster families of the font folder and the usual TrueType names, each drawn by the nearest
// face installed.
std::vector<std::string> FontFaces();

// ---- Clock ----------------------------------------------------------------------------

// The tick clock drives GetTickCount, message times and timers. It is real (milliseconds
// since start) unless made virtual; a virtual clock moves only through AdvanceClock.
void UseVirtualClock(bool isVirtual);
bool IsVirtualClock();
// Moves the virtual clock forward by ms: every timer that falls due on the way fires at
// its own time, in order, and the queue (paints included) is emptied after each.
void AdvanceClock(uint32_t ms);

struct LocalDateTime {
    int year;  // 1980-2099
    int month; // 1-12
    int day;   // 1-31
    int hour;
    int minute;
    int second;
};
// Fixes the local date and time that DosGetDate and DosGetTime report; from then on it
// runs forward with the tick clock (so with a virtual clock it moves only on AdvanceClock).
// Returns false for an impossible date or time.
bool SetLocalDateTime(const LocalDateTime& when);
// Back to the system clock's local date and time.
void UseSystemDateTime();

// ---- Message pump ---------------------------------------------------------------------

// Dispatches every pending message, then the paints, then the timers that are due, until
// nothing is left.
void PumpMessages();
// Called by GetMessage when nothing is pending: the hook feeds input or waits for it, for
// at most waitMs milliseconds when a timer will fall due by then (UINT32_MAX: no timer).
// Returning false ends the loop as if WM_QUIT had been posted. Without a hook GetMessage
// sleeps until the next timer on the real clock, and otherwise returns FALSE.
void SetIdleHook(std::function<bool(uint32_t waitMs)> hook);

// ---- Input ----------------------------------------------------------------------------

// A mouse message at a screen point: delivered to the capture window, else to the topmost
// visible, enabled window under the point, in its client coordinates. Posted.
void InjectMouse(UINT message, POINT screenPoint, WPARAM keys);
// A key message to the focus window (posted); as each key message is taken from the queue
// it updates the key state that GetKeyState and TranslateMessage see.
void InjectKey(UINT message, int virtKey);
// A character message to the focus window (posted), code page 1252.
void InjectChar(char ch);

// ---- Profile --------------------------------------------------------------------------

// The largest WIN.INI file read, and its longest line (without the line break), in bytes.
constexpr size_t kMaxProfileFileSize = size_t{1} << 20;
constexpr size_t kMaxProfileLineLength = 4096;

// Profile functions work on the named WIN.INI file from now on: it is read now (a missing
// file starts empty and is created by the first write) and rewritten by every write, which
// replaces the whole file (ReplaceFile) or, when it fails, leaves it as it was. A write that
// would make a line or the file longer than the reader takes is refused (FALSE).
// Returns false with a message when the file cannot be read, or is refused for its size or
// a line's length: then the profile is an empty one in memory, so that every key reads as
// its default.
bool UseProfileFile(const std::string& path, std::string* error);
// Back to a WIN.INI held in memory: empty, or with the given lines. Writes stay in memory.
void UseMemoryProfile(std::string_view content = {});

// ---- Files ----------------------------------------------------------------------------

// Replaces the whole content of the file at path, so that a failure or a kill at any point
// leaves the old file or the new one, whole. Every file the program writes goes this way.
// The new content goes to a new file in the same folder (unnamed where the system can make
// one, else NAME.tmp-XXXXXX, which the next save of NAME removes if a kill left it), is
// flushed, named NAME.tmp-XXXXXX and renamed over the old file; then the folder is flushed.
// A symbolic link stays and the file it points to is replaced (or created). A replaced file
// keeps its permissions and, where the process may give it, its owner and group; a new one
// gets the permissions the umask allows. A file that a plain write could not open (read-only,
// or not ours) is refused and stays. Another hard link to the old file keeps the old content.
// Returns false with a message "cannot write PATH: reason".
bool ReplaceFile(const std::string& path, std::string_view content, std::string* error);

// The steps of ReplaceFile that can fail, in the order it takes them (Write once a write
// call; CreateNamed only where no unnamed file is made; Link only for an unnamed file).
enum class FileStep {
    CreateUnnamed,
    CreateNamed,
    Write,
    Own,
    Sync,
    Link,
    Close,
    Rename,
    SyncFolder
};
// Called before each step: 0 lets the step go on; an errno value makes it fail with that error
// without being taken. Tests make each step fail in turn, or end the process there. An empty
// hook (the start state, which Reset leaves as it is) lets every step go on.
void SetFileFaultHook(std::function<int(FileStep)> hook);

// ---- Screen ---------------------------------------------------------------------------

struct Image {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels; // 0x00RRGGBB, row after row
    uint32_t at(int x, int y) const { return pixels[static_cast<size_t>(y) * width + x]; }
};

void SetScreenSize(int width, int height);
// The desktop: the background colour, then every visible top-level window bottom to top
// with its frame and its visible children.
Image ComposeScreen();
// The screen the window shows, kept between calls and composed again only where windows
// drew (a paint ended, a DC was given back) or, when windows moved, appeared, went, took
// other titles or colours, whole. Gives the rows that changed (bottom excluded), or false
// when nothing on the screen changed since the last call.
struct ScreenRows {
    const Image* image = nullptr;
    int top = 0, bottom = 0;
};
bool UpdateScreen(ScreenRows* rows);
// One window with its frame and children: its part inside the screen and its parents' client
// areas, whole, what other windows cover of it (or all of it, hidden) painted for the picture
// and not kept after; an empty image when none of it lies on the screen.
Image CaptureWindow(HWND hwnd);
// Writes an 8-bit RGB PNG through ReplaceFile; false with "cannot write PATH: reason".
bool WritePng(const std::string& path, const Image& image, std::string* error);
// Reads an 8-bit RGB or RGBA PNG (alpha dropped), for comparing pictures in tests.
bool ReadPng(const std::string& path, Image* image, std::string* error);

// ---- Presenter ------------------------------------------------------------------------

// Shows the screen in a real window, every pixel scale x scale (0: FittingScale for the
// first display), and makes GetMessage take the real keyboard and mouse (an idle hook);
// closing the window ends GetMessage's loop. Returns false with a message when no window can
// be opened.
bool OpenPresenter(const std::string& title, int scale, std::string* error);
// The largest whole scale up to 2 at which a screen of width x height fits a display of
// displayWidth x displayHeight; 1 when even that does not fit.
int FittingScale(int width, int height, int displayWidth, int displayHeight);
void ClosePresenter();
// The video driver in use ("x11", "offscreen", "dummy" ...), empty before OpenPresenter.
std::string PresenterDriver();
// Called with the count of frames shown so far each time the window shows a frame: it
// does only when something on the screen changed or the window was uncovered.
void OnPresentedFrame(std::function<void(long frame)> observer);
// What the window shows now, read back from it, one pixel a screen pixel.
bool ReadPresented(Image* image);

// ---- Message boxes --------------------------------------------------------------------

// Answers MessageBox. Without a presenter MessageBox answers the default button of the style.
using MessageBoxPresenter =
    std::function<int(HWND owner, const std::string& text, const std::string& caption, UINT style)>;
void SetMessageBoxPresenter(MessageBoxPresenter presenter);
// A presenter that shows a real modal box on the screen (a dialog built from the style, with
// Enter for the default button and Escape for Cancel, or OK in a box with only OK) and
// answers the button pressed.
int ShowMessageBoxDialog(HWND owner, const std::string& text, const std::string& caption,
                         UINT style);

// ---- Dialogs and help -----------------------------------------------------------------

// Told when a modal dialog has opened (result unused) and when it has closed with a result.
using DialogObserver = std::function<void(HWND dialog, bool opened, int result)>;
void SetDialogObserver(DialogObserver observer);
// The innermost modal dialog running now, 0 when none.
HWND CurrentDialog();
// Windows Help: a help file is a text of topics, each `topic CONTEXT "TITLE"` followed by
// its text ('#' lines are comments). WinHelp with HELP_CONTEXT opens the topic in a help
// window of its own. Returns false with a message when the source has no topic or a bad line.
bool RegisterHelpFile(const std::string& name, const std::string& source, std::string* error);
// Told of every WinHelp call: the file, the command and its data, and whether a topic opened.
using HelpObserver =
    std::function<void(const std::string& file, UINT command, DWORD data, bool shown)>;
void SetHelpObserver(HelpObserver observer);
// The help window and the topic it shows (0 and an empty title when none).
HWND HelpWindow();
std::string HelpTopicTitle();
std::string HelpTopicText(const std::string& file, DWORD context);

// ---- GDI bookkeeping ------------------------------------------------------------------

struct GdiStats {
    int objects = 0;       // brushes, pens, fonts and regions created and not yet deleted
    int dcs = 0;           // device contexts obtained and not yet released
    int dirtyReleases = 0; // DCs released while a created object was still selected
    int failedDeletes = 0; // DeleteObject calls refused (selected object, bad handle)
};
GdiStats GetGdiStats();
// Windows and timers alive now (the invariant checks count them).
int LiveWindowCount();
int LiveTimerCount();
// The pixels all windows keep, once fitted to the windows as they are now: at most the
// screen's, since each keeps only what the screen shows of it.
size_t KeptPixelCount();

// ---- Code page 1252 -------------------------------------------------------------------

char32_t Cp1252ToUnicode(uint8_t byte);
std::string Cp1252ToUtf8(std::string_view text);
// Characters with no code page 1252 byte become '?'; *lossless tells whether any did.
std::string Utf8ToCp1252(std::string_view text, bool* lossless = nullptr);
// The position of the first byte of text that starts no well-formed UTF-8 sequence, npos when
// the whole text is UTF-8.
size_t FindNonUtf8(std::string_view text);
// A word of a file or a script as a message shows it: whole up to 40 bytes, else its first 32
// and "... (N bytes)", not cut inside a UTF-8 sequence.
std::string Excerpt(std::string_view text);

} // namespace win
