// controls_test.cpp - the host's own CommandButton and TextBox as they are drawn: the push
// button's black frame with cut corners, its 3-D faces and the thicker frame that the focused
// or else the Default button shows, pressed by the mouse; the edit box's border, its blinking
// caret, its selection shown only with the focus, and a long text scrolled to keep the caret
// in view.
#include "fake_control.h"
#include "winhost.h"

#include <chrono>
#include <random>

namespace fake {
namespace {

constexpr uint32_t kBlack = 0x000000;
constexpr uint32_t kWhite = 0xFFFFFF;
constexpr uint32_t kFace = 0xC0C0C0; // the button face, and the form around the buttons
constexpr uint32_t kShadow = 0x808080;
constexpr uint32_t kHighlight = 0x000080; // a selection's background

class OwnControls : public HostTest {
protected:
    void SetUp() override {
        HostTest::SetUp();
        Load();
    }
    HCTL Make(const char* className, const char* name, int x, int y, int w, int h) {
        std::string error;
        HCTL hctl = vb::CreateControl(className, name, x, y, w, h, &error);
        EXPECT_NE(hctl, 0u) << error;
        win::PumpMessages();
        return hctl;
    }
    static win::Image Shot(HCTL hctl) {
        win::PumpMessages();
        return win::CaptureWindow(vb::ControlWindow(hctl));
    }
};

struct Pixel {
    int x, y; // negative: from the right or bottom edge (-1 the last)
    uint32_t color;
    const char* what;
};

void ExpectPixels(const win::Image& image, std::initializer_list<Pixel> pixels, const char* when) {
    for (const Pixel& p : pixels) {
        int x = p.x < 0 ? image.width + p.x : p.x;
        int y = p.y < 0 ? image.height + p.y : p.y;
        EXPECT_EQ(image.at(x, y), p.color) << p.what << " at " << x << ',' << y << ", " << when;
    }
}

TEST_F(OwnControls, PushButtonIsDrawnAsWindowsDrawsIt) {
    HCTL ok = Make("CommandButton", "OK", 10, 10, 80, 24);
    HCTL cancel = Make("CommandButton", "Cancel", 10, 40, 80, 24);
    ASSERT_EQ(vb::SetProperty(ok, "Default", true), 0);
    const std::initializer_list<Pixel> plain = {
        {0, 0, kFace, "cut corner"}, {-1, -1, kFace, "cut corner"}, {1, 0, kBlack, "frame"},
        {0, 1, kBlack, "frame"},     {-1, 1, kBlack, "frame"},      {1, -1, kBlack, "frame"},
        {1, 1, kWhite, "lit face"},  {2, 2, kWhite, "lit face"},    {3, 3, kFace, "face"},
        {-2, -2, kShadow, "shadow"}, {-3, -3, kShadow, "shadow"},   {-4, -4, kFace, "face"},
    };
    const std::initializer_list<Pixel> thick = {
        {0, 0, kFace, "cut corner"}, {1, 1, kBlack, "thick frame"}, {-2, -2, kBlack, "thick frame"},
        {2, 2, kWhite, "lit face"},  {4, 4, kFace, "face"},         {-3, -3, kShadow, "shadow"},
    };
    ExpectPixels(Shot(cancel), plain, "a plain button");
    ExpectPixels(Shot(ok), thick, "the Default button");

    // The focused button shows the thick frame, and the Default one gives it up meanwhile.
    SetFocus(vb::ControlWindow(cancel));
    ExpectPixels(Shot(cancel), thick, "the focused button");
    ExpectPixels(Shot(ok), plain, "the Default button while another has the focus");
    SetFocus(0);
    ExpectPixels(Shot(ok), thick, "the Default button again");

    // Pressed: a one-pixel shadow at the top and left, no lit face.
    SendMessage(vb::ControlWindow(cancel), WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 10));
    ExpectPixels(Shot(cancel), {{2, 2, kShadow, "pressed shadow"}, {3, 3, kFace, "face"}},
                 "pressed");
}

// The caret column: what differs between the box with the caret shown and hidden.
std::vector<int> CaretColumns(const win::Image& on, const win::Image& off) {
    std::vector<int> columns;
    for (int x = 0; x < on.width; ++x) {
        for (int y = 0; y < on.height; ++y) {
            if (on.at(x, y) != off.at(x, y)) {
                columns.push_back(x);
                break;
            }
        }
    }
    return columns;
}

TEST_F(OwnControls, EditBoxShowsBorderCaretAndSelection) {
    HCTL guest = Make("TextBox", "Guest", 10, 10, 100, 24);
    ASSERT_EQ(vb::SetProperty(guest, "Text", std::string("")), 0);
    ExpectPixels(Shot(guest),
                 {{0, 0, kBlack, "border"},
                  {-1, -1, kBlack, "border"},
                  {1, 1, kWhite, "window colour"},
                  {3, 2, kWhite, "no caret"}},
                 "without the focus");
    SetFocus(vb::ControlWindow(guest));
    win::Image on = Shot(guest);
    ExpectPixels(on, {{3, 2, kBlack, "caret"}, {4, 2, kWhite, "right of the caret"}},
                 "with the focus");
    win::AdvanceClock(530);
    win::Image off = Shot(guest);
    EXPECT_EQ(off.at(3, 2), kWhite) << "the caret blinks";
    EXPECT_EQ(CaretColumns(on, off), std::vector<int>{3});

    // A selection in the highlight colours, only while the box has the focus.
    ASSERT_EQ(vb::SetProperty(guest, "Text", std::string("WWW")), 0);
    ASSERT_EQ(vb::SetProperty(guest, "SelLength", int32_t{3}), 0);
    ExpectPixels(Shot(guest), {{3, 2, kHighlight, "selection"}}, "selected with the focus");
    SetFocus(0);
    ExpectPixels(Shot(guest), {{3, 2, kWhite, "no selection"}}, "without the focus");
}

TEST_F(OwnControls, LongTextScrollsToKeepTheCaretInView) {
    HCTL guest = Make("TextBox", "Guest", 10, 10, 60, 24);
    ASSERT_EQ(vb::SetProperty(guest, "Text", std::string("0123456789012345678901234567")), 0);
    HWND hwnd = vb::ControlWindow(guest);
    SetFocus(hwnd);
    SendMessage(hwnd, WM_KEYDOWN, VK_END, 1);
    win::Image on = Shot(guest);
    win::AdvanceClock(530);
    std::vector<int> caret = CaretColumns(on, Shot(guest));
    ASSERT_EQ(caret.size(), 1u);
    EXPECT_GT(caret[0], 30) << "at the end of what is shown";
    EXPECT_LT(caret[0], 59) << "inside the border";
}

TEST_F(OwnControls, DoubleClickSelectsTheWordUnderTheMouse) {
    HCTL guest = Make("TextBox", "Guest", 10, 10, 120, 24);
    ASSERT_EQ(vb::SetProperty(guest, "Text", std::string("Ann Smith-Jones x")), 0);
    HWND hwnd = vb::ControlWindow(guest);
    SetFocus(hwnd);
    struct Case {
        int x;
        int32_t start, length;
    };
    for (Case c : {Case{3, 0, 3}, Case{50, 4, 11}, Case{119, 16, 1}}) {
        SendMessage(hwnd, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(c.x, 5));
        SendMessage(hwnd, WM_LBUTTONUP, 0, MAKELPARAM(c.x, 5));
        EXPECT_EQ(Get(guest, "SelStart"), vb::Value(c.start)) << c.x;
        EXPECT_EQ(Get(guest, "SelLength"), vb::Value(c.length)) << c.x;
    }
}

// The longest text a box holds is 32767 characters: a longer one from a form file or from code
// is cut there, and moving to its end or clicking in it measures only what the box shows.
TEST_F(OwnControls, HugeTextIsCutAndEditedAtOnce) {
    std::string error;
    ASSERT_TRUE(vb::LoadFormText("VERSION 2.00\nBegin Form F\n   Begin TextBox Guest\n"
                                 "      Text = \"" +
                                     std::string(69000, 'x') + "\"\n   End\nEnd\n",
                                 "huge.frm", &error))
        << error;
    HCTL guest = vb::FindControl("Guest");
    EXPECT_EQ(std::get<std::string>(Get(guest, "Text")).size(), 32767u);
    ASSERT_EQ(vb::SetProperty(guest, "Text", std::string(40000, 'y')), 0);
    EXPECT_EQ(std::get<std::string>(Get(guest, "Text")).size(), 32767u);

    HWND hwnd = vb::ControlWindow(guest);
    const auto start = std::chrono::steady_clock::now();
    SetFocus(hwnd);
    SendMessage(hwnd, WM_KEYDOWN, VK_END, 1);
    SendMessage(hwnd, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(30000, 5));
    SendMessage(hwnd, WM_LBUTTONUP, 0, MAKELPARAM(30000, 5));
    SendMessage(hwnd, WM_CHAR, 'z', 1); // full: nothing is typed
    win::PumpMessages();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(1));
    EXPECT_EQ(Get(guest, "SelStart"), vb::Value(int32_t{32767}));
    EXPECT_EQ(std::get<std::string>(Get(guest, "Text")).back(), 'y');
}

// Random keys, characters, mouse presses and drags, and sets of Text, MaxLength, SelStart and
// SelLength: the selection always lies inside the text, typing never makes the text longer
// than MaxLength, every change of the text raises Change, the record's guards hold, and the
// paints and measures leave no DC or GDI object behind.
TEST_F(OwnControls, EditBoxKeepsItsSelectionInsideItsTextWhateverItIsSent) {
    HCTL guest = Make("TextBox", "Guest", 10, 10, 60, 24);
    HWND hwnd = vb::ControlWindow(guest);
    std::string seenText = "Guest";
    int changes = 0, missed = 0;
    vb::SetEventSink([&](HCTL, const std::string& event) {
        if (event == "Change")
            ++changes;
    });
    std::mt19937 random(19950101);
    auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    const int keys[] = {VK_LEFT, VK_RIGHT, VK_HOME, VK_END, VK_DELETE, VK_BACK, VK_SHIFT};
    SetFocus(hwnd);
    win::PumpMessages();
    const win::GdiStats gdiBefore = win::GetGdiStats();
    for (int step = 0; step < 20000; ++step) {
        const int before = changes;
        int32_t limit = std::get<int32_t>(Get(guest, "MaxLength"));
        size_t lengthBefore = std::get<std::string>(Get(guest, "Text")).size();
        switch (pick(9)) {
        case 0:
        case 1: {
            int vk = keys[pick(7)];
            win::InjectKey(pick(2) ? WM_KEYDOWN : WM_KEYUP, vk);
            break;
        }
        case 2:
        case 3: win::InjectChar(pick(8) ? static_cast<char>('a' + pick(26)) : '\b'); break;
        case 4: {
            POINT pt{static_cast<int16_t>(pick(90) - 15), static_cast<int16_t>(pick(30))};
            SendMessage(hwnd, WM_LBUTTONDOWN + static_cast<UINT>(pick(2)), MK_LBUTTON,
                        MAKELPARAM(pt.x, pt.y));
            SendMessage(hwnd, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(pt.x + pick(60), pt.y));
            break;
        }
        case 5:
            vb::SetProperty(guest, "Text", std::string(static_cast<size_t>(pick(40)), 'x'));
            break;
        case 6: vb::SetProperty(guest, "MaxLength", int32_t{pick(20) - 2}); break;
        case 7: vb::SetProperty(guest, "SelStart", int32_t{pick(50) - 2}); break;
        default: vb::SetProperty(guest, "SelLength", int32_t{pick(50) - 2}); break;
        }
        win::PumpMessages();
        std::string text = std::get<std::string>(Get(guest, "Text"));
        int start = std::get<int32_t>(Get(guest, "SelStart"));
        int length = std::get<int32_t>(Get(guest, "SelLength"));
        ASSERT_GE(start, 0) << "step " << step;
        ASSERT_GE(length, 0) << "step " << step;
        ASSERT_LE(static_cast<size_t>(start + length), text.size()) << "step " << step;
        if (limit > 0 && text.size() > lengthBefore) {
            ASSERT_LE(text.size(), static_cast<size_t>(limit)) << "step " << step;
        }
        if (text != seenText && changes == before)
            ++missed;
        seenText = text;
        ASSERT_TRUE(vb::RecordGuardsIntact(guest));
    }
    EXPECT_EQ(missed, 0) << "changes of the text without a Change";
    // Painting and measuring give back every DC and leave no object behind.
    const win::GdiStats gdiAfter = win::GetGdiStats();
    EXPECT_EQ(gdiAfter.objects, gdiBefore.objects);
    EXPECT_EQ(gdiAfter.dcs, 0);
    EXPECT_EQ(gdiAfter.dirtyReleases, gdiBefore.dirtyReleases);
    EXPECT_EQ(gdiAfter.failedDeletes, gdiBefore.failedDeletes);
    EXPECT_GT(changes, 1000);
}

} // namespace
} // namespace fake
