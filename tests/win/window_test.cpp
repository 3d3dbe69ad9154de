// Windows and messages: paint coalescing and the erase flag, paint after the queue, focus
// and capture, creation and destruction order, key translation, broadcasts, message boxes.
#include "recorder.h"

#include <gtest/gtest.h>

namespace {

using wintest::Log;
using wintest::Messages;

// Gives each test a visible 60 x 40 top window at (100, 50) with a 20 x 10 child at (10, 5) in its
// client area, both of the recorder class. The coordinates expected in the tests follow from these
// numbers, so a change here shifts them all.
class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        wintest::StartRecording();
        top = CreateWindow("Recorder", "Top", WS_POPUP | WS_VISIBLE, 100, 50, 60, 40, 0, 0, 0,
                           nullptr);
        child =
            CreateWindow("Recorder", "", WS_CHILD | WS_VISIBLE, 10, 5, 20, 10, top, 7, 0, nullptr);
        // A fatal failure in SetUp keeps the test body from running, so the tests may use both
        // handles unchecked.
        ASSERT_NE(top, 0);
        ASSERT_NE(child, 0);
        // Pumping first delivers the paints that creation left waiting, and clearing afterwards
        // drops them with the creation messages. A test thus starts with an empty log and no
        // pending paint.
        win::PumpMessages();
        Log().clear();
    }
    // The answering hook often refers to local variables of the test, and these are gone by now.
    // StopRecording therefore drops the hook before it resets the windows.
    void TearDown() override { wintest::StopRecording(); }

    HWND top = 0;
    HWND child = 0;
};

// Nothing is pumped here, so the list holds what CreateWindow itself sent and no WM_PAINT.
TEST_F(WindowTest, CreationSendsCreateThenSizeThenShow) {
    HWND w = CreateWindow("Recorder", "", WS_POPUP | WS_VISIBLE, 0, 0, 30, 20, 0, 0, 0, nullptr);
    std::vector<UINT> expected = {WM_NCCREATE, WM_CREATE, WM_SIZE, WM_MOVE, WM_SHOWWINDOW};
    EXPECT_EQ(Messages(w), expected);
    // Index 2 is WM_SIZE, which carries the client size with the width in the low word. A popup
    // without a border has a client area as large as the window, hence 30 and 20.
    EXPECT_EQ(Log()[2].lParam, MAKELPARAM(30, 20));
}

TEST_F(WindowTest, CreateFailsForUnknownClassAndChildWithoutParent) {
    EXPECT_EQ(CreateWindow("NoSuchClass", "", WS_POPUP, 0, 0, 1, 1, 0, 0, 0, nullptr), 0);
    EXPECT_EQ(CreateWindow("Recorder", "", WS_CHILD, 0, 0, 1, 1, 0, 0, 0, nullptr), 0);
    // The fixture has already registered "Recorder", so the same name in capitals must be refused
    // as a duplicate.
    WNDCLASS wc{};
    wc.lpfnWndProc = wintest::RecorderProc;
    wc.lpszClassName = "RECORDER";
    EXPECT_EQ(RegisterClass(&wc), 0) << "class names are case-insensitive";
}

TEST_F(WindowTest, InvalidationsCoalesceIntoOnePaintOfTheirUnion) {
    RECT seen{};
    wintest::Answer() = [&](HWND h, UINT msg, WPARAM, LPARAM, LRESULT* result) {
        // Returning false passes the message on to DefWindowProc, so the hook replaces the
        // handling of WM_PAINT alone.
        if (msg != WM_PAINT)
            return false;
        PAINTSTRUCT ps;
        HDC hdc = BeginPaint(h, &ps);
        seen = ps.rcPaint;
        RECT all;
        GetClientRect(h, &all);
        // Fills the whole client area on purpose: the pixels checked at the end show that drawing
        // is clipped to the invalid rectangles.
        FillRect(hdc, &all, GetStockObject(BLACK_BRUSH));
        EndPaint(h, &ps);
        *result = 0;
        return true;
    };
    // The second rectangle lies right of the child (10, 5, 30, 15), whose pixels are its own.
    RECT a{1, 1, 5, 5}, b{40, 20, 42, 22};
    InvalidateRect(top, &a, FALSE);
    InvalidateRect(top, &b, FALSE);
    win::PumpMessages();
    EXPECT_EQ(Messages(top), std::vector<UINT>{WM_PAINT});
    // rcPaint is the smallest rectangle round both: left and top 1 from the first, right 42 and
    // bottom 22 from the second.
    EXPECT_EQ(wintest::Corners(seen), (std::array<int, 4>{1, 1, 42, 22}));
    // Only the two rectangles were painted, not their bounding box.
    HDC hdc = GetDC(top);
    EXPECT_EQ(GetPixel(hdc, 4, 4), RGB(0, 0, 0)) << "(4,4) in the first rectangle";
    EXPECT_EQ(GetPixel(hdc, 41, 21), RGB(0, 0, 0)) << "(41,21) in the second rectangle";
    EXPECT_EQ(GetPixel(hdc, 7, 7), RGB(255, 255, 255)) << "(7,7) between them";
    // The right and bottom edges of a rectangle are outside it, so a rectangle ending at 5 paints
    // up to pixel 4.
    EXPECT_EQ(GetPixel(hdc, 5, 5), RGB(255, 255, 255)) << "(5,5) right-bottom edge of the first";
    ReleaseDC(top, hdc);
}

TEST_F(WindowTest, EraseComesFirstWhenAnyInvalidationAskedForIt) {
    // Neither TRUE nor FALSE, so the first check on it also proves that the hook ran.
    BOOL fErase = -1;
    wintest::Answer() = [&](HWND h, UINT msg, WPARAM, LPARAM, LRESULT* result) {
        if (msg != WM_PAINT)
            return false;
        PAINTSTRUCT ps;
        BeginPaint(h, &ps);
        fErase = ps.fErase;
        EndPaint(h, &ps);
        *result = 0;
        return true;
    };
    RECT a{1, 1, 5, 5}, b{10, 10, 12, 12};
    InvalidateRect(top, &a, FALSE);
    // One request for erasing is enough for the combined paint, although the earlier invalidation
    // asked for none.
    InvalidateRect(top, &b, TRUE);
    win::PumpMessages();
    // WM_ERASEBKGND follows WM_PAINT in the log because it is sent while the hook is already
    // answering WM_PAINT, from within BeginPaint.
    EXPECT_EQ(Messages(top), (std::vector<UINT>{WM_PAINT, WM_ERASEBKGND}));
    EXPECT_EQ(fErase, TRUE) << "no background brush: the window must erase itself";

    // The second round shows that the request to erase ended with the first paint and does not
    // leak into a later one.
    Log().clear();
    InvalidateRect(top, &a, FALSE);
    win::PumpMessages();
    EXPECT_EQ(Messages(top), std::vector<UINT>{WM_PAINT});
    EXPECT_EQ(fErase, FALSE);
}

TEST_F(WindowTest, PaintWaitsUntilTheQueueIsEmpty) {
    // Invalidated before the two messages are posted, yet painted after them: a paint is delivered
    // once no posted message is waiting.
    InvalidateRect(top, nullptr, FALSE);
    PostMessage(top, WM_USER, 1, 0);
    PostMessage(top, WM_USER, 2, 0);
    win::PumpMessages();
    EXPECT_EQ(Messages(top), (std::vector<UINT>{WM_USER, WM_USER, WM_PAINT}));
}

TEST_F(WindowTest, UnpaintedWindowIsValidatedAfterItsPaintMessage) {
    wintest::Answer() = [](HWND, UINT msg, WPARAM, LPARAM, LRESULT* result) {
        *result = 0;
        return msg == WM_PAINT; // swallows WM_PAINT without BeginPaint
    };
    InvalidateRect(top, nullptr, FALSE);
    win::PumpMessages();
    // Exactly one WM_PAINT: if the area stayed invalid after an unanswered paint, pumping would
    // deliver the message again and again.
    EXPECT_EQ(Messages(top), std::vector<UINT>{WM_PAINT});
}

// Windows are painted in the order their areas became invalid, a parent before its
// children; one invalidated again keeps its place, and one that went is passed over.
TEST_F(WindowTest, PaintsComeParentFirstThenInTheOrderOfInvalidation) {
    HWND sibling =
        CreateWindow("Recorder", "", WS_CHILD | WS_VISIBLE, 30, 5, 20, 10, top, 8, 0, nullptr);
    HWND gone =
        CreateWindow("Recorder", "", WS_CHILD | WS_VISIBLE, 0, 20, 20, 10, top, 9, 0, nullptr);
    // Delivers and then forgets the paints of the two new windows, so the order seen below comes
    // from the invalidations alone.
    win::PumpMessages();
    Log().clear();
    InvalidateRect(sibling, nullptr, FALSE);
    InvalidateRect(gone, nullptr, FALSE);
    InvalidateRect(child, nullptr, FALSE);
    InvalidateRect(top, nullptr, FALSE);
    // The sibling was invalidated first and keeps that place, so this repeat must not move it
    // behind the child.
    InvalidateRect(sibling, nullptr, FALSE);
    DestroyWindow(gone);
    // Drops the messages that destroying the window logged; the paints themselves are still
    // waiting.
    Log().clear();
    win::PumpMessages();
    std::vector<HWND> painted;
    for (const wintest::Logged& l : Log()) {
        if (l.message == WM_PAINT)
            painted.push_back(l.hwnd);
    }
    // The top window comes first although it was invalidated after its children. The sibling and
    // the child follow in the order of their first invalidation, and the destroyed window between
    // them leaves no trace.
    EXPECT_EQ(painted, (std::vector<HWND>{top, sibling, child}));
}

TEST_F(WindowTest, HiddenWindowsGetNoPaint) {
    ShowWindow(top, SW_HIDE);
    InvalidateRect(top, nullptr, TRUE);
    // The child is not hidden itself, but a window inside a hidden parent cannot be seen, so it
    // gets no paint either.
    InvalidateRect(child, nullptr, TRUE);
    win::PumpMessages();
    EXPECT_EQ(Messages(top), std::vector<UINT>{WM_SHOWWINDOW});
    EXPECT_TRUE(Messages(child).empty());
    Log().clear();
    ShowWindow(top, SW_SHOW);
    win::PumpMessages();
    // Showing the window again brings the paint that was held back, with erasing, for it and for
    // its child.
    EXPECT_EQ(Messages(top), (std::vector<UINT>{WM_SHOWWINDOW, WM_PAINT, WM_ERASEBKGND}));
    EXPECT_EQ(Messages(child), (std::vector<UINT>{WM_PAINT, WM_ERASEBKGND}));
}

TEST_F(WindowTest, FocusChangeTellsBothWindows) {
    // The focus is put on the top window and the log cleared, so what remains is one change from
    // window to window.
    SetFocus(top);
    Log().clear();
    // SetFocus returns the window that had the focus before.
    EXPECT_EQ(SetFocus(child), top);
    ASSERT_EQ(Log().size(), 2u);
    EXPECT_EQ(Log()[0].hwnd, top);
    EXPECT_EQ(Log()[0].message, WM_KILLFOCUS);
    // Each message names the other window of the change: the loser is told who gets the focus, and
    // the gainer below who had it.
    EXPECT_EQ(Log()[0].wParam, child);
    EXPECT_EQ(Log()[1].hwnd, child);
    EXPECT_EQ(Log()[1].message, WM_SETFOCUS);
    EXPECT_EQ(Log()[1].wParam, top);
    EXPECT_EQ(GetFocus(), child);
}

TEST_F(WindowTest, DisablingTheFocusWindowTakesTheFocusAway) {
    SetFocus(child);
    Log().clear();
    // The result tells whether the window was disabled before the call, not whether the call
    // worked: false here, and true when it is enabled again at the end.
    EXPECT_FALSE(EnableWindow(child, FALSE));
    // Nobody has the focus now. Destroying the focus window, in the next test, hands it to the
    // parent instead.
    EXPECT_EQ(GetFocus(), 0);
    EXPECT_EQ(Messages(child), (std::vector<UINT>{WM_KILLFOCUS, WM_ENABLE}));
    EXPECT_FALSE(IsWindowEnabled(child));
    EXPECT_TRUE(EnableWindow(child, TRUE)) << "returns whether it was disabled";
}

TEST_F(WindowTest, DestroyingTheFocusChildReturnsFocusToItsParent) {
    SetFocus(child);
    SetCapture(child);
    Log().clear();
    DestroyWindow(child);
    EXPECT_EQ(GetFocus(), top);
    // A capture does not pass to the parent as the focus does; it simply ends.
    EXPECT_EQ(GetCapture(), 0);
    EXPECT_FALSE(IsWindow(child));
    // Log entries keep the handle as a value, so they can still be looked up after the window has
    // gone.
    std::vector<UINT> childMessages = Messages(child);
    EXPECT_EQ(childMessages, (std::vector<UINT>{WM_KILLFOCUS, WM_DESTROY, WM_NCDESTROY}));
}

TEST_F(WindowTest, DestroyOrderIsParentFirstThenChildrenLast) {
    DestroyWindow(top);
    std::vector<std::pair<HWND, UINT>> order;
    for (const auto& l : Log()) {
        if (l.message == WM_DESTROY || l.message == WM_NCDESTROY)
            order.emplace_back(l.hwnd, l.message);
    }
    // WM_DESTROY goes down from parent to child and WM_NCDESTROY comes back up, so a parent can
    // still reach its children in its WM_DESTROY and outlives them until its own WM_NCDESTROY.
    std::vector<std::pair<HWND, UINT>> expected = {
        {top, WM_DESTROY}, {child, WM_DESTROY}, {child, WM_NCDESTROY}, {top, WM_NCDESTROY}};
    EXPECT_EQ(order, expected);
}

TEST_F(WindowTest, MouseGoesToTheWindowUnderThePointInClientCoordinates) {
    // top's client area is at (100, 50) on the screen, child's at (110, 55).
    win::InjectMouse(WM_LBUTTONDOWN, POINT{113, 57}, MK_LBUTTON);
    win::InjectMouse(WM_LBUTTONDOWN, POINT{102, 51}, MK_LBUTTON);
    win::PumpMessages();
    ASSERT_EQ(Log().size(), 2u);
    EXPECT_EQ(Log()[0].hwnd, child);
    // Screen point less client origin: 113 - 110 = 3 and 57 - 55 = 2. The second click misses the
    // child and is measured from the top window: 102 - 100 = 2 and 51 - 50 = 1.
    EXPECT_EQ(Log()[0].lParam, MAKELPARAM(3, 2));
    EXPECT_EQ(Log()[1].hwnd, top);
    EXPECT_EQ(Log()[1].lParam, MAKELPARAM(2, 1));
}

TEST_F(WindowTest, CaptureTakesMouseMessagesFromAnywhere) {
    SetCapture(child);
    win::InjectMouse(WM_LBUTTONUP, POINT{300, 300}, 0);
    win::InjectMouse(WM_MOUSEMOVE, POINT{105, 52}, 0);
    win::PumpMessages();
    ASSERT_EQ(Log().size(), 2u);
    EXPECT_EQ(Log()[0].hwnd, child);
    // Coordinates stay relative to the capturing window even far outside it: 300 - 110 = 190 and
    // 300 - 55 = 245.
    EXPECT_EQ(Log()[0].lParam, MAKELPARAM(190, 245));
    EXPECT_EQ(Log()[1].hwnd, child);
    // Left of and above the child the coordinates are negative: 105 - 110 = -5 and 52 - 55 = -3.
    // Each is cut to 16 bits before packing, so the sign bits of one do not spill into the other.
    EXPECT_EQ(Log()[1].lParam, MAKELPARAM(static_cast<WORD>(-5), static_cast<WORD>(-3)));
    ReleaseCapture();
    win::InjectMouse(WM_LBUTTONUP, POINT{300, 300}, 0);
    win::PumpMessages();
    // The top window spans 100 to 160 by 50 to 90, so without the capture this click belongs to no
    // window and the count stays at 2.
    EXPECT_EQ(Log().size(), 2u) << "nothing under (300,300) once released";
}

TEST_F(WindowTest, DisabledWindowPassesTheMouseToItsParent) {
    EnableWindow(child, FALSE);
    // Disabling the child logged its own WM_ENABLE, which must not be counted with the mouse
    // message.
    Log().clear();
    win::InjectMouse(WM_LBUTTONDOWN, POINT{113, 57}, MK_LBUTTON);
    win::PumpMessages();
    ASSERT_EQ(Log().size(), 1u);
    EXPECT_EQ(Log()[0].hwnd, top);
}

TEST_F(WindowTest, KeyDownTypesItsCharacterBeforeTheKeyUp) {
    SetFocus(child);
    Log().clear();
    // All the keys are queued before anything is pumped, so a character merely added at the end of
    // the queue would arrive after the key-up.
    win::InjectKey(WM_KEYDOWN, 'A');
    win::InjectKey(WM_KEYUP, 'A');
    win::InjectKey(WM_KEYDOWN, VK_SHIFT);
    win::InjectKey(WM_KEYDOWN, 'B');
    win::InjectKey(WM_KEYUP, 'B');
    win::InjectKey(WM_KEYUP, VK_SHIFT);
    win::InjectKey(WM_KEYDOWN, VK_UP);
    win::PumpMessages();
    std::vector<std::pair<UINT, WPARAM>> seen;
    for (const auto& l : Log())
        seen.emplace_back(l.message, l.wParam);
    // The shift state counts at the time of the key: 'A' types 'a' without shift and 'B' types 'B'
    // with it. Shift and the arrow key type no character.
    std::vector<std::pair<UINT, WPARAM>> expected = {
        {WM_KEYDOWN, 'A'},      {WM_CHAR, 'a'},       {WM_KEYUP, 'A'},
        {WM_KEYDOWN, VK_SHIFT}, {WM_KEYDOWN, 'B'},    {WM_CHAR, 'B'},
        {WM_KEYUP, 'B'},        {WM_KEYUP, VK_SHIFT}, {WM_KEYDOWN, VK_UP}};
    EXPECT_EQ(seen, expected);
    // The high bit marks a key that is down, which makes the value negative; the up arrow was
    // pressed and not released.
    EXPECT_LT(GetKeyState(VK_UP), 0);
    EXPECT_EQ(GetKeyState(VK_SHIFT), 0);
}

TEST_F(WindowTest, BroadcastReachesTopLevelWindowsOnly) {
    // Created without WS_VISIBLE: a broadcast reaches a top-level window whether or not it is
    // shown.
    HWND other = CreateWindow("Recorder", "", WS_POPUP, 0, 0, 5, 5, 0, 0, 0, nullptr);
    Log().clear();
    SendMessage(HWND_BROADCAST, WM_WININICHANGE, 0, reinterpret_cast<LPARAM>("intl"));
    EXPECT_EQ(Messages(top), std::vector<UINT>{WM_WININICHANGE});
    EXPECT_EQ(Messages(other), std::vector<UINT>{WM_WININICHANGE});
    EXPECT_TRUE(Messages(child).empty());
}

TEST_F(WindowTest, GeometryOfChildAndBorder) {
    HWND bordered = CreateWindow("Recorder", "", WS_CHILD | WS_BORDER | WS_VISIBLE, 2, 3, 30, 20,
                                 top, 0, 0, nullptr);
    RECT rc;
    GetClientRect(bordered, &rc);
    // The border takes one pixel on each side, so the client area is 30 - 2 = 28 by 20 - 2 = 18
    // and starts at (0, 0).
    EXPECT_EQ(wintest::Corners(rc), (std::array<int, 4>{0, 0, 28, 18}));
    GetWindowRect(bordered, &rc);
    // The window rectangle includes the border and is in screen coordinates: 100 + 2 = 102 and 50
    // + 3 = 53, plus the full size of 30 by 20.
    EXPECT_EQ(wintest::Corners(rc), (std::array<int, 4>{102, 53, 132, 73}));
    POINT p{0, 0};
    ClientToScreen(bordered, &p);
    // The client origin lies one border pixel inside the window rectangle, at 102 + 1 = 103 and 53
    // + 1 = 54.
    EXPECT_EQ(p.x, 103);
    EXPECT_EQ(p.y, 54);
    MoveWindow(bordered, 0, 0, 50, 21, TRUE);
    GetClientRect(bordered, &rc);
    EXPECT_EQ(wintest::Corners(rc), (std::array<int, 4>{0, 0, 48, 19}));
}

// A window may be 32767 pixels each way, as the host's largest sizes make it; it keeps the
// pixels of its top left 4096 x 4096 (no screen is larger) and draws and shows those alone.
TEST_F(WindowTest, AWindowKeepsOnlyThePixelsThatCanBeSeen) {
    // The top window is 60 x 40 at (100, 50) on a screen of 800 x 600: a child keeps what
    // lies in its parent's client area, a top window what lies on the screen.
    struct Case {
        // A case gives the window a place and size and tells which part of it is kept. The pixels
        // are in client coordinates, and the shot sizes are those of the picture that
        // CaptureWindow makes.
        HWND hwnd;
        int x, y, width, height;
        POINT last, beyond; // in the client area: the last pixel kept and the first one not
        int shotWidth, shotHeight;
    };
    // The third case starts outside its parent: at (-5, -3) the first 5 columns and 3 rows are
    // cut, so (5, 3) is kept, (4, 3) is not, and 15 x 7 remain. The fourth hangs over the screen's
    // corner: 800 - 790 = 10 columns and 600 - 595 = 5 rows remain.
    for (Case c : {Case{child, 0, 0, 32767, 8, {59, 0}, {60, 0}, 60, 8},
                   Case{child, 0, 0, 8, 32767, {0, 39}, {0, 40}, 8, 40},
                   Case{child, -5, -3, 20, 10, {5, 3}, {4, 3}, 15, 7},
                   Case{top, 790, 595, 60, 40, {9, 4}, {10, 4}, 10, 5},
                   Case{top, 100, 50, 32767, 32767, {699, 549}, {700, 549}, 700, 550}}) {
        MoveWindow(c.hwnd, c.x, c.y, c.width, c.height, TRUE);
        RECT client;
        GetClientRect(c.hwnd, &client);
        EXPECT_EQ(client.right, c.width) << "the window keeps its size";
        EXPECT_EQ(client.bottom, c.height);
        HDC hdc = GetDC(c.hwnd);
        FillRect(hdc, &client, GetStockObject(BLACK_BRUSH));
        EXPECT_EQ(GetPixel(hdc, c.last.x, c.last.y), RGB(0, 0, 0));
        // Reading a pixel the window does not keep gives CLR_INVALID and no colour, which is how
        // this and later tests find the edge of the kept part.
        EXPECT_EQ(GetPixel(hdc, c.beyond.x, c.beyond.y), CLR_INVALID);
        ReleaseDC(c.hwnd, hdc);
        win::Image image = win::CaptureWindow(c.hwnd);
        EXPECT_EQ(image.width, c.shotWidth) << "a picture holds the part on the screen";
        EXPECT_EQ(image.height, c.shotHeight);
        // The client pixel has to be turned into a screen position, since ComposeScreen is
        // addressed in screen coordinates. Black there proves that the kept pixel is also the one
        // shown.
        POINT shown = c.last;
        ClientToScreen(c.hwnd, &shown);
        EXPECT_EQ(win::ComposeScreen().at(shown.x, shown.y), 0u) << "the screen shows it";
        // Puts the fixture's layout back, because the next case is reckoned from a 60 x 40 top
        // window at (100, 50).
        MoveWindow(c.hwnd, c.hwnd == top ? 100 : 10, c.hwnd == top ? 50 : 5,
                   c.hwnd == top ? 60 : 20, c.hwnd == top ? 40 : 10, TRUE);
    }
    MoveWindow(child, 0, 0, 20, 10, FALSE);
    // The window now spans -100 to -40, so no column of it is on the screen.
    MoveWindow(top, -100, 0, 60, 40, FALSE);
    EXPECT_TRUE(win::CaptureWindow(top).pixels.empty()) << "none of it can be seen";
}

TEST_F(WindowTest, ANewFrameRefitsTheChildren) {
    // The child fills the parent's client area exactly, so any change of the parent's frame cuts
    // or frees pixels of the child.
    MoveWindow(child, 0, 0, 60, 40, FALSE);
    SetWindowLong(top, GWL_STYLE, WS_POPUP | WS_BORDER);
    EXPECT_EQ(win::CaptureWindow(child).width, 58) << "the border takes a pixel each side";
    // Delivers and forgets what adding the border caused, so that the log below holds only the
    // effect of taking it away.
    win::PumpMessages();
    Log().clear();
    SetWindowLong(top, GWL_STYLE, WS_POPUP);
    EXPECT_EQ(win::CaptureWindow(child).width, 60);
    win::PumpMessages();
    EXPECT_EQ(Messages(child), (std::vector<UINT>{WM_PAINT, WM_ERASEBKGND}))
        << "the pixels the border gave back are painted";
}

TEST_F(WindowTest, PixelsThatComeIntoViewArePainted) {
    std::vector<std::pair<HWND, RECT>> painted;
    wintest::Answer() = [&](HWND h, UINT msg, WPARAM, LPARAM, LRESULT* result) {
        if (msg != WM_PAINT)
            return false;
        PAINTSTRUCT ps;
        HDC hdc = BeginPaint(h, &ps);
        painted.emplace_back(h, ps.rcPaint);
        // Each window fills with its own colour, so a pixel of the composed screen tells which of
        // the two drew it.
        FillRect(hdc, &ps.rcPaint, GetStockObject(h == top ? GRAY_BRUSH : BLACK_BRUSH));
        EndPaint(h, &ps);
        *result = 0;
        return true;
    };
    // 20 of the top window's 60 columns stay on the screen, and 10 of the child's 20.
    MoveWindow(top, 780, 50, 60, 40, FALSE);
    win::PumpMessages();
    EXPECT_TRUE(painted.empty()) << "moving out of view paints nothing";
    MoveWindow(top, 100, 50, 60, 40, FALSE);
    win::PumpMessages();
    ASSERT_EQ(painted.size(), 2u);
    EXPECT_EQ(painted[0].first, top) << "the parent first";
    // In client coordinates the columns 0 to 19 stayed on the screen and kept their pixels, so the
    // top window paints from 20 on. The child starts 10 further right and had kept its columns 0
    // to 9.
    EXPECT_EQ(wintest::Corners(painted[0].second), (std::array<int, 4>{20, 0, 60, 40}));
    EXPECT_EQ(painted[1].first, child);
    EXPECT_EQ(wintest::Corners(painted[1].second), (std::array<int, 4>{10, 0, 20, 10}));
    win::Image screen = win::ComposeScreen();
    // 100 for the top window, 10 for the child and 15 within it: a column that was off the screen
    // during the move.
    EXPECT_EQ(screen.at(100 + 10 + 15, 50 + 5), 0u) << "the child's new part is drawn";
    EXPECT_EQ(screen.at(100 + 50, 50 + 30), 0x808080u) << "and the parent's";
}

// Every window paints its whole client area in a colour of its own.
void PaintInColours(const std::vector<std::pair<HWND, int>>& brushes,
                    std::vector<std::pair<HWND, RECT>>* painted) {
    // The brushes are copied into the hook because callers pass a temporary list that is gone
    // after this call. The record is held by pointer, so the caller's vector must live as long as
    // windows may paint.
    wintest::Answer() = [brushes, painted](HWND h, UINT msg, WPARAM, LPARAM, LRESULT* result) {
        if (msg != WM_PAINT)
            return false;
        PAINTSTRUCT ps;
        HDC hdc = BeginPaint(h, &ps);
        painted->emplace_back(h, ps.rcPaint);
        RECT all;
        GetClientRect(h, &all);
        // A window that is not in the list is still recorded and validated, but nothing is drawn
        // in it.
        for (const auto& [hwnd, brush] : brushes) {
            if (hwnd == h)
                FillRect(hdc, &all, GetStockObject(brush));
        }
        EndPaint(h, &ps);
        *result = 0;
        return true;
    };
}

// Takes client coordinates and returns CLR_INVALID for a pixel the window does not keep, so tests
// use it to ask who owns a pixel as well as what colour it has.
COLORREF PixelOf(HWND hwnd, int x, int y) {
    HDC hdc = GetDC(hwnd);
    COLORREF color = GetPixel(hdc, x, y);
    ReleaseDC(hwnd, hdc);
    return color;
}

// The child (10, 5, 30, 15 in the top window's client area) under a sibling (20, 8, 40, 18),
// and a second top-level window over the top window's bottom right corner.
TEST_F(WindowTest, OverlappedWindowsKeepOnlyWhatTheScreenShows) {
    HWND over =
        CreateWindow("Recorder", "", WS_CHILD | WS_VISIBLE, 20, 8, 20, 10, top, 8, 0, nullptr);
    HWND front =
        CreateWindow("Recorder", "", WS_POPUP | WS_VISIBLE, 140, 80, 40, 30, 0, 0, 0, nullptr);
    std::vector<std::pair<HWND, RECT>> painted;
    PaintInColours(
        {{top, GRAY_BRUSH}, {child, BLACK_BRUSH}, {over, DKGRAY_BRUSH}, {front, LTGRAY_BRUSH}},
        &painted);
    // With no window given, the call invalidates all windows, so each one draws its colour before
    // the pixels are counted.
    InvalidateRect(0, nullptr, TRUE);
    win::PumpMessages();
    // The two top-level windows overlap on the screen at 140 to 160 by 80 to 90. Those 200 pixels
    // are counted once: 2400 + 1200 - 200 = 3400. The children add nothing, since they take pixels
    // from their parent.
    EXPECT_EQ(win::KeptPixelCount(), 60u * 40 + 40 * 30 - 20 * 10) << "one pixel, one window";
    struct Shown {
        const char* what;
        int x, y; // on the screen
        uint32_t pixel;
    };
    const win::Image screen = win::ComposeScreen();
    for (const Shown& s : {Shown{"the child", 112, 56, 0x000000u},
                           Shown{"the sibling over the child", 125, 60, 0x404040u},
                           Shown{"the sibling alone", 135, 60, 0x404040u},
                           Shown{"the top window", 150, 75, 0x808080u},
                           Shown{"the window in front", 150, 85, 0xC0C0C0u},
                           Shown{"the screen", 170, 100, 0xC0C0C0u}}) {
        EXPECT_EQ(screen.at(s.x, s.y), s.pixel) << s.what;
    }
    EXPECT_EQ(PixelOf(child, 2, 2), RGB(0, 0, 0));
    // The child's (15, 5) is (25, 10) in the top window, which lies inside the sibling at 20 to 40
    // by 8 to 18.
    EXPECT_EQ(PixelOf(child, 15, 5), CLR_INVALID) << "under the sibling: not kept";
    EXPECT_EQ(PixelOf(top, 12, 6), CLR_INVALID) << "under the child";
    EXPECT_EQ(PixelOf(top, 45, 32), CLR_INVALID) << "under the window in front";
    {
        // Text across the part the sibling covers lands in the part the child keeps.
        HDC hdc = GetDC(child);
        SetBkColor(hdc, RGB(255, 0, 0));
        SetTextColor(hdc, RGB(0, 0, 255));
        TextOut(hdc, 0, 0, "WWWWWWWW", 8);
        const COLORREF kept = GetPixel(hdc, 0, 9);
        // Text is drawn over an opaque background, so the pixel is either letter or background.
        // Either colour proves the drawing arrived, without depending on the shape of the font.
        EXPECT_TRUE(kept == RGB(255, 0, 0) || kept == RGB(0, 0, 255)) << kept;
        EXPECT_EQ(GetPixel(hdc, 15, 5), CLR_INVALID);
        ReleaseDC(child, hdc);
        // Painting the child again removes the text, because the screen is compared further down
        // with the picture taken before it.
        InvalidateRect(child, nullptr, TRUE);
        win::PumpMessages();
    }

    // A picture of one window shows it whole: what covers it is painted for the picture.
    painted.clear();
    const win::Image shot = win::CaptureWindow(top);
    ASSERT_EQ(shot.width, 60);
    ASSERT_EQ(shot.height, 40);
    EXPECT_EQ(shot.at(45, 32), 0x808080u) << "the top window under the one in front";
    EXPECT_EQ(shot.at(15, 8), 0x000000u) << "its child";
    EXPECT_EQ(shot.at(25, 10), 0x404040u) << "the sibling over the child";
    const win::Image covered = win::CaptureWindow(child);
    EXPECT_EQ(covered.at(15, 5), 0x000000u) << "the child whole";
    // The count spans both pictures: the top window painted its corner under the front window, and
    // the child its part under the sibling.
    EXPECT_EQ(painted.size(), 2u) << "the top window and the child painted what was covered";
    EXPECT_EQ(win::KeptPixelCount(), 60u * 40 + 40 * 30 - 20 * 10) << "and keep it no longer";
    EXPECT_EQ(PixelOf(child, 15, 5), CLR_INVALID);
    painted.clear();
    // The paints made for a picture must not leave an area invalid, or they would be delivered
    // here.
    win::PumpMessages();
    EXPECT_TRUE(painted.empty()) << "no paint waits";
    const win::Image again = win::ComposeScreen();
    EXPECT_EQ(again.pixels, screen.pixels) << "the screen as it was";

    // Brought to the front, the top window paints the corner the other one covered.
    ShowWindow(top, SW_SHOW);
    win::PumpMessages();
    ASSERT_EQ(painted.size(), 1u);
    EXPECT_EQ(painted[0].first, top);
    // The overlap begins at (140, 80) on the screen, which is (40, 30) in the top window, and
    // reaches its bottom right corner.
    EXPECT_EQ(wintest::Corners(painted[0].second), (std::array<int, 4>{40, 30, 60, 40}));
    EXPECT_EQ(win::ComposeScreen().at(150, 85), 0x808080u);
    // The shared 200 pixels have changed owner, from the front window to the top window, so the
    // total is the same.
    EXPECT_EQ(win::KeptPixelCount(), 60u * 40 + 40 * 30 - 20 * 10);

    // A hidden window keeps nothing; its picture is painted for it.
    ShowWindow(over, SW_HIDE);
    win::PumpMessages();
    // What the sibling held goes back to the child and the top window, so hiding it does not
    // change the total either.
    EXPECT_EQ(win::KeptPixelCount(), 60u * 40 + 40 * 30 - 20 * 10);
    const win::Image hidden = win::CaptureWindow(over);
    ASSERT_EQ(hidden.width, 20);
    EXPECT_EQ(hidden.at(5, 5), 0x404040u);
    // Taking the picture must not show the window as a side effect.
    EXPECT_FALSE(IsWindowVisible(over));
}

// Moving, hiding or destroying the sibling over the child uncovers part of the child and of
// the top window: each paints that part alone, and the pixels they kept stay as they were.
TEST_F(WindowTest, UncoveringAWindowPaintsThePartThatCameIntoView) {
    struct Case {
        const char* what;
        void (*uncover)(HWND over);
    };
    // The new place, 40 to 60 by 25 to 35, touches neither the sibling's old place nor the child,
    // so all three ways uncover the same pixels.
    for (const Case& c : {Case{"moved", [](HWND over) { MoveWindow(over, 40, 25, 20, 10, FALSE); }},
                          Case{"hidden", [](HWND over) { ShowWindow(over, SW_HIDE); }},
                          Case{"destroyed", [](HWND over) { DestroyWindow(over); }}}) {
        SCOPED_TRACE(c.what);
        HWND over =
            CreateWindow("Recorder", "", WS_CHILD | WS_VISIBLE, 20, 8, 20, 10, top, 8, 0, nullptr);
        std::vector<std::pair<HWND, RECT>> painted;
        PaintInColours({{top, GRAY_BRUSH}, {child, BLACK_BRUSH}, {over, DKGRAY_BRUSH}}, &painted);
        InvalidateRect(0, nullptr, TRUE);
        win::PumpMessages();
        // Kept pixels keep their values: a mark the paint would cover stays.
        HDC hdc = GetDC(child);
        // Drawn at (1, 1), outside the part the sibling covers. Were the child to repaint more
        // than was uncovered, its black fill would wipe the mark out.
        SetPixel(hdc, 1, 1, RGB(255, 0, 0));
        ReleaseDC(child, hdc);
        painted.clear();
        c.uncover(over);
        win::PumpMessages();
        // In the case where the sibling moves, a third entry would mean that it painted again
        // instead of taking its pixels along.
        ASSERT_EQ(painted.size(), 2u);
        EXPECT_EQ(painted[0].first, top);
        // The area itself is L-shaped, because the child owns 20 to 30 by 8 to 15 of it. The box
        // round that shape is still the sibling's whole rectangle.
        EXPECT_EQ(wintest::Corners(painted[0].second), (std::array<int, 4>{20, 8, 40, 18}))
            << "where the sibling was, less the child";
        EXPECT_EQ(painted[1].first, child);
        // The overlap of 20 to 30 by 8 to 15, less the child's origin (10, 5).
        EXPECT_EQ(wintest::Corners(painted[1].second), (std::array<int, 4>{10, 3, 20, 10}))
            << "the part the sibling covered";
        const win::Image screen = win::ComposeScreen();
        EXPECT_EQ(screen.at(125, 60), 0x000000u) << "the child's uncovered part";
        EXPECT_EQ(screen.at(135, 66), 0x808080u) << "the top window's";
        // An image holds red in its high byte, unlike a COLORREF, so RGB(255, 0, 0) reads as
        // 0xFF0000 here.
        EXPECT_EQ(screen.at(111, 56), 0xFF0000u) << "the mark";
        EXPECT_EQ(win::KeptPixelCount(), 60u * 40);
        // A sibling that was moved or hidden still exists and must go before the next case makes
        // its own.
        DestroyWindow(over);
        win::PumpMessages();
    }
}

// A child made and destroyed over another takes and gives back that child's pixels alone:
// the parent shows nothing there before, while or after, and paints nothing.
TEST_F(WindowTest, AChildOverAnotherTakesOnlyThatChildsPixels) {
    std::vector<std::pair<HWND, RECT>> painted;
    PaintInColours({{top, GRAY_BRUSH}, {child, BLACK_BRUSH}}, &painted);
    InvalidateRect(0, nullptr, TRUE);
    win::PumpMessages();
    painted.clear();
    HWND twin =
        CreateWindow("Recorder", "", WS_CHILD | WS_VISIBLE, 10, 5, 20, 10, top, 8, 0, nullptr);
    win::PumpMessages();
    // The twin covers the child exactly and takes its 200 pixels, so the total stays that of the
    // top window's area.
    EXPECT_EQ(win::KeptPixelCount(), 60u * 40);
    EXPECT_EQ(PixelOf(child, 2, 2), CLR_INVALID) << "under its twin";
    // The twin has no brush in the list but is recorded when it paints, so the record is emptied
    // before the step that matters.
    painted.clear();
    DestroyWindow(twin);
    win::PumpMessages();
    // One entry alone: the top window has no pixel under either child, so destroying the twin
    // uncovers nothing of it.
    ASSERT_EQ(painted.size(), 1u);
    EXPECT_EQ(painted[0].first, child);
    EXPECT_EQ(wintest::Corners(painted[0].second), (std::array<int, 4>{0, 0, 20, 10}));
    EXPECT_EQ(win::ComposeScreen().at(115, 60), 0x000000u);
    // Where no other child is, a new one takes the parent's pixels.
    CreateWindow("Recorder", "", WS_CHILD | WS_VISIBLE, 40, 20, 20, 10, top, 9, 0, nullptr);
    EXPECT_EQ(win::KeptPixelCount(), 60u * 40);
}

TEST_F(WindowTest, WindowTextGoesThroughMessagesAndIsCutToTheBuffer) {
    SetWindowText(top, "Hello world");
    // Room for five characters and the terminator. The result counts the characters copied, while
    // GetWindowTextLength still reports all 11.
    char buf[6];
    EXPECT_EQ(GetWindowText(top, buf, sizeof buf), 5);
    EXPECT_STREQ(buf, "Hello");
    EXPECT_EQ(GetWindowTextLength(top), 11);
}

TEST_F(WindowTest, MessageBoxAnswersThroughThePresenterOrItsDefaultButton) {
    EXPECT_EQ(MessageBox(0, "t", "c", MB_OK | MB_ICONSTOP), IDOK);
    // With no presenter set, the box answers at once with its default button, here the second of
    // Yes and No.
    EXPECT_EQ(MessageBox(0, "t", "c", MB_YESNO | MB_DEFBUTTON2), IDNO);
    std::string seen;
    win::SetMessageBoxPresenter(
        [&](HWND, const std::string& text, const std::string& caption, UINT) {
            // The parts are joined in the opposite order to the parameters, so a mix-up of text
            // and caption would show in the result.
            seen = caption + "|" + text;
            return IDCANCEL;
        });
    EXPECT_EQ(MessageBox(0, "text", "caption", MB_OKCANCEL), IDCANCEL);
    EXPECT_EQ(seen, "caption|text");
}

TEST_F(WindowTest, GetMessageEndsWhenNothingCanArrive) {
    MSG msg;
    // With an empty queue and no idle hook nothing could ever wake the call, so it returns FALSE
    // instead of waiting.
    EXPECT_FALSE(GetMessage(&msg, 0, 0, 0));
    int calls = 0;
    // The hook is asked when the queue is empty. True makes GetMessage look again, here finding
    // the message just posted; false tells it that nothing more will come. One call of each kind
    // gives the count of 2.
    win::SetIdleHook([&](uint32_t) {
        if (++calls == 1) {
            PostMessage(top, WM_USER, 5, 0);
            return true;
        }
        return false;
    });
    ASSERT_TRUE(GetMessage(&msg, 0, 0, 0));
    EXPECT_EQ(msg.message, WM_USER);
    EXPECT_FALSE(GetMessage(&msg, 0, 0, 0));
    EXPECT_EQ(calls, 2);
}

// The window's default scale: 2 while the doubled screen fits the display, else 1 (the design
// screen of 816 x 571 doubled is taller than 1080).
TEST(FittingScale, TwoWhileTheDoubledScreenFitsElseOne) {
    struct Case {
        int width, height, displayWidth, displayHeight, scale;
    };
    // Both sides must fit, and an exact fit counts: 960 x 540 doubles to 1920 x 1080, while 961
    // doubles to 1922 and is too wide. A screen that does not fit even undoubled still gets 1.
    for (Case c : {Case{640, 480, 1920, 1080, 2}, Case{960, 540, 1920, 1080, 2},
                   Case{816, 571, 1920, 1080, 1}, Case{961, 400, 1920, 1080, 1},
                   Case{2000, 1200, 1920, 1080, 1}})
        EXPECT_EQ(win::FittingScale(c.width, c.height, c.displayWidth, c.displayHeight), c.scale)
            << c.width << "x" << c.height << " on " << c.displayWidth << "x" << c.displayHeight;
}

// A help topic's lines of prose join into paragraphs that the help window wraps at its width;
// blank lines part them and indented lines (an example's code) stay lines of their own.
TEST(HelpFile, ProseJoinsIntoParagraphsAndIndentedLinesStay) {
    // Covers the rules together: "After the code" starts a new line without a blank line before
    // it, because the line above is indented, and the spaces after "again." and the last blank
    // line must vanish. The title belongs to the heading line and is not part of the topic's text.
    const char* source = "topic 7 \"Title\"\n"
                         "The first paragraph runs\n"
                         "over two lines.\n"
                         "\n"
                         "Example:\n"
                         "    Date1.Text = \"now\"\n"
                         "    Beep\n"
                         "After the code, prose\n"
                         "again.  \n"
                         "\n";
    std::string error;
    ASSERT_TRUE(win::RegisterHelpFile("T.HLP", source, &error)) << error;
    EXPECT_EQ(win::HelpTopicText("T.HLP", 7), "The first paragraph runs over two lines.\n\n"
                                              "Example:\n"
                                              "    Date1.Text = \"now\"\n"
                                              "    Beep\n"
                                              "After the code, prose again.");
}

} // namespace
