// control.cpp - the control's operations and their Qt peers: a step of the day field and a
// digit typed into it, each with the Text read that follows; the paint after a step and a
// full paint of a 200 x 24 control; and the allocation count over many of them.
//
// The control sits in the host stand-in in run mode with the focus, showing
// "Sun 1/01/95 9:05:07 PM" with WrapAround on, so that stepping the day cycles through
// January as Qt's wrapping day section does. The host's record relocation is switched off:
// it is a checking copy of the stand-in, not work of the control.
#include "alloc.h"
#include "harness.h"

#include "dateedit.h"
#include "vbhost.h"
#include "winhost.h"

#include <QApplication>
#include <QDateTimeEdit>
#include <QImage>
#include <QKeyEvent>
#include <QPixmap>
#include <QRegion>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

namespace bench {
namespace {

constexpr int kWidth = 200;
constexpr int kHeight = 24;
constexpr const char* kStartingText = "Sun 1/01/95 9:05:07 PM";

struct Hosted {
    HCTL hctl = 0;
    HWND hwnd = 0;
};

Hosted& Control() {
    static Hosted hosted;
    return hosted;
}

void SetProp(const char* name, const vb::Value& value) {
    Require(vb::SetProperty(Control().hctl, name, value) == 0, std::string("setting ") + name);
}

std::string TextOf(HCTL hctl) {
    vb::Value value;
    Require(vb::GetProperty(hctl, "Text", &value) == 0, "reading Text");
    return std::get<std::string>(value);
}

void CreateControl() {
    vb::Reset();
    const vb::Library library = {&VeskotResources, VeskotLibMain, VBINITCC, WEP};
    Require(vb::LoadLibrary(library, 0x0300, true), "loading the library");
    vb::SetRecordRelocation(false);
    std::string error;
    Hosted& c = Control();
    c.hctl = vb::CreateControl("DateEdit", "Date1", 0, 0, kWidth, kHeight, &error);
    Require(c.hctl != 0, error);
    c.hwnd = vb::ControlWindow(c.hctl);
    SetProp("WrapAround", true);
    SetProp("Text", std::string("1/1/1995 21:05:07"));
    SetFocus(c.hwnd);
    const DATEEDITDATA* data = DerefData(c.hctl);
    int day = -1;
    for (int i = 0; i < data->cFields && day < 0; ++i) {
        if (data->aFields[i].nKind == FLD_DAY)
            day = i;
    }
    Require(day >= 0, "a day field in the default format");
    SelectField(c.hctl, day);
    UpdateWindow(c.hwnd);
    Require(TextOf(c.hctl) == kStartingText, "the starting text");
}

// Ours.

void Step() {
    DATECTLPROC(Control().hctl, Control().hwnd, WM_KEYDOWN, VK_UP, 0);
}

void Keystroke() {
    DATECTLPROC(Control().hctl, Control().hwnd, WM_CHAR, '1', 0);
}

void ReadText() {
    vb::Value value;
    vb::GetProperty(Control().hctl, "Text", &value);
    benchmark::DoNotOptimize(value);
}

void Validate() {
    ValidateRect(Control().hwnd, nullptr);
}

void Paint() {
    UpdateWindow(Control().hwnd);
}

// The full paints' set-up: the starting value shown again (the step rows before them move
// the day, and a paint's cost follows its text), then the whole control invalidated.
void InvalidateStartingValue() {
    if (TextOf(Control().hctl) != kStartingText) {
        SetProp("Text", std::string("1/1/1995 21:05:07"));
        UpdateWindow(Control().hwnd);
    }
    InvalidateRect(Control().hwnd, nullptr, TRUE);
}

// Qt's: a date-time edit of the same size and display format.

QDateTimeEdit& Edit() {
    static QDateTimeEdit* edit = [] {
        auto* e = new QDateTimeEdit(QDateTime(QDate(1995, 1, 1), QTime(21, 5, 7)));
        e->setDisplayFormat("ddd d/MM/yy h:mm:ss AP");
        e->setWrapping(true);
        e->resize(kWidth, kHeight);
        e->show();
        e->setFocus();
        e->setCurrentSection(QDateTimeEdit::DaySection);
        return e;
    }();
    return *edit;
}

// Qt's starting value again, for its full paints.
void ShowQtStartingValue() {
    static const QDateTime start(QDate(1995, 1, 1), QTime(21, 5, 7));
    if (Edit().dateTime() != start)
        Edit().setDateTime(start);
}

void CheckQtEdit() {
    QDateTimeEdit& e = Edit();
    Require(e.text() == kStartingText, "Qt's starting text");
    e.stepBy(1);
    Require(e.text() == "Mon 2/01/95 9:05:07 PM", "Qt's step of the day");
    e.stepBy(-1);
}

QKeyEvent& DigitKey() {
    static QKeyEvent key(QEvent::KeyPress, Qt::Key_1, Qt::NoModifier, "1");
    return key;
}

void QtKeystroke() {
    QApplication::sendEvent(&Edit(), &DigitKey());
    benchmark::DoNotOptimize(Edit().text());
}

} // namespace

void AddControlOperations() {
    CreateControl();
    CheckQtEdit();
    Keystroke();
    Require(TextOf(Control().hctl) == "Sun 1/01/95 9:05:07 PM", "typing 1 into the day");
    Keystroke();
    Require(TextOf(Control().hctl) == "Wed 11/01/95 9:05:07 PM", "typing 11 into the day");

    const std::string step = "Step: Up on the day, then Text";
    Add({"step/veskot", step, kOurs,
         [] {
             Step();
             ReadText();
         },
         Validate});
    Add({"step/qt",
         step,
         "Qt QDateTimeEdit::stepBy(1) + text()",
         [] {
             Edit().stepBy(1);
             benchmark::DoNotOptimize(Edit().text());
         },
         {}});

    const std::string stepAlone = "Step alone: Up on the day";
    Add({"step-alone/veskot", stepAlone, kOurs, Step, Validate});
    Add({"step-alone/qt", stepAlone, "Qt QDateTimeEdit::stepBy(1)", [] { Edit().stepBy(1); }, {}});

    const std::string key = "Keystroke: a digit into the day, then Text";
    Add({"key/veskot", key, kOurs,
         [] {
             Keystroke();
             ReadText();
         },
         Validate});
    Add({"key/qt", key, "Qt key event to QDateTimeEdit + text()", QtKeystroke,
         [] { Edit().setCurrentSection(QDateTimeEdit::DaySection); }});

    // The fields a step of the day repaints: the weekday and the day.
    const std::string paintStep = "Paint after a step (changed fields)";
    Add({"paint-step/veskot", paintStep, kOurs, Paint, Step});
    Add({"paint-step/qt", paintStep, "Qt QWidget::render of the day's region",
         [] {
             static QImage image(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
             Edit().render(&image, QPoint(), QRegion(0, 0, 60, kHeight));
         },
         [] { Edit().stepBy(1); }});

    const std::string paintFull = "Full paint, 200 x 24";
    Add({"paint-full/veskot", paintFull, kOurs, Paint, InvalidateStartingValue});
    Add({"paint-full/qt", paintFull, "Qt QWidget::grab()",
         [] { benchmark::DoNotOptimize(Edit().grab()); }, ShowQtStartingValue});
}

// The rows where both sides do the same work: Qt renders into an image made beforehand
// (grab() allocates its pixmap), paints the rectangle ours repaints after a step, and gets
// Up as a key event as ours does. Each peer says in a word what it does differently.
void AddFairControlOperations() {
    // What the first rows' peers do differently.
    SetDifference("step/qt", "no event");
    SetDifference("step-alone/qt", "no event");
    SetDifference("key/qt", "refuses");
    SetDifference("paint-step/qt", "wider");
    SetDifference("paint-full/qt", "allocates");

    static QKeyEvent upKey(QEvent::KeyPress, Qt::Key_Up, Qt::NoModifier);
    QKeyEvent* up = &upKey;
    Edit().setCurrentSection(QDateTimeEdit::DaySection);
    const QString before = Edit().text();
    QApplication::sendEvent(&Edit(), up);
    Require(Edit().text() != before, "Qt's Up on the day");

    const std::string key = "Keystroke: Up on the day, then Text";
    Add({"key-up/veskot", key, kOurs,
         [] {
             Step();
             ReadText();
         },
         Validate});
    Add({"key-up/qt",
         key,
         "Qt key event Up to QDateTimeEdit + text()",
         [up] {
             QApplication::sendEvent(&Edit(), up);
             benchmark::DoNotOptimize(Edit().text());
         },
         {}});
    SetDifference("key-up/qt", "same");

    // The rectangle ours repaints after a step of the day: the weekday and the day.
    Step();
    RECT changed;
    Require(GetUpdateRect(Control().hwnd, &changed, FALSE) != 0, "a step leaves an update");
    Paint();
    const QRect ourRect(changed.left, changed.top, changed.right - changed.left,
                        changed.bottom - changed.top);
    const std::string paintStep = "Paint after a step, our rectangle " +
                                  std::to_string(ourRect.width()) + " x " +
                                  std::to_string(ourRect.height());
    Add({"paint-step-rect/veskot", paintStep, kOurs, Paint, Step});
    Add({"paint-step-rect/qt", paintStep, "Qt QWidget::render of that rectangle",
         [ourRect] {
             static QImage image(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
             Edit().render(&image, ourRect.topLeft(), QRegion(ourRect));
         },
         [] { Edit().stepBy(1); }});
    SetDifference("paint-step-rect/qt", "antialiased");

    const std::string paintFull = "Full paint, 200 x 24, into a ready image";
    Add({"paint-full-render/veskot", paintFull, kOurs, Paint, InvalidateStartingValue});
    Add({"paint-full-render/qt", paintFull, "Qt QWidget::render into a ready QImage",
         [] {
             static QImage image(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
             Edit().render(&image);
         },
         ShowQtStartingValue});
    SetDifference("paint-full-render/qt", "antialiased");

    // The screen the window shows, composed again after a step: the rows of the fields
    // that changed go to the window; no peer composes a screen of windows.
    win::ScreenRows rows;
    win::UpdateScreen(&rows);
    Add({"compose-step/veskot", "Compose the screen after a step (800 x 600)", kOurs,
         [] {
             win::ScreenRows changedRows;
             benchmark::DoNotOptimize(win::UpdateScreen(&changedRows));
         },
         [] {
             Step();
             Paint();
         }});
}

namespace {

// The first field of a kind in the control's format.
int FieldOf(int kind) {
    const DATEEDITDATA* data = DerefData(Control().hctl);
    for (int i = 0; i < data->cFields; ++i) {
        if (data->aFields[i].nKind == kind)
            return i;
    }
    Require(false, "a field of kind " + std::to_string(kind) + " in the default format");
    return -1;
}

// Where the control starts for the rows before these: the day selected, WrapAround on.
void SetStartingState(const char* text, bool wrap, int kind) {
    SetProp("WrapAround", wrap);
    SetProp("Text", std::string(text));
    SelectField(Control().hctl, FieldOf(kind));
    UpdateWindow(Control().hwnd);
}

struct Crossing {
    const char* name;          // row and operation name
    const char* text;          // the value before the step, as the Text property reads it
    int kind;                  // the field stepped
    const char* after;         // the text shown after Up, checked
    QDateTime before, stepped; // Qt's two values
};

} // namespace

// The paint after a step that changes more fields than the day and the weekday: Up and Down
// in turn on the day across the end of a month and of a year, and on the hour across noon,
// WrapAround off so that the step carries. Qt renders the rectangle ours repaints, its value
// set to the same two in turn.
void AddCrossingPaintOperations() {
    static const Crossing crossings[] = {
        {"month", "1/31/1995 21:05:07", FLD_DAY, "Wed 1/02/95 9:05:07 PM",
         QDateTime(QDate(1995, 1, 31), QTime(21, 5, 7)),
         QDateTime(QDate(1995, 2, 1), QTime(21, 5, 7))},
        {"year", "12/31/1995 21:05:07", FLD_DAY, "Mon 1/01/96 9:05:07 PM",
         QDateTime(QDate(1995, 12, 31), QTime(21, 5, 7)),
         QDateTime(QDate(1996, 1, 1), QTime(21, 5, 7))},
        {"noon", "1/1/1995 11:05:07", FLD_HOUR12, "Sun 1/01/95 12:05:07 PM",
         QDateTime(QDate(1995, 1, 1), QTime(11, 5, 7)),
         QDateTime(QDate(1995, 1, 1), QTime(12, 5, 7))},
    };
    static const Crossing* current = nullptr; // the one the control is set up for
    for (const Crossing& c : crossings) {
        SetStartingState(c.text, false, c.kind);
        Step();
        Require(TextOf(Control().hctl) == c.after, std::string("the step across ") + c.name);
        RECT changed;
        Require(GetUpdateRect(Control().hwnd, &changed, FALSE) != 0, "a step leaves an update");
        Paint();
        const QRect rect(changed.left, changed.top, changed.right - changed.left,
                         changed.bottom - changed.top);
        const std::string row = std::string("Paint after a step across ") +
                                (c.kind == FLD_DAY ? "a " : "") + c.name + ", our rectangle " +
                                std::to_string(rect.width()) + " x " +
                                std::to_string(rect.height());
        const Crossing* self = &c;
        Add({std::string("paint-") + c.name + "/veskot", row, kOurs, Paint, [self] {
                 static bool up = false;
                 if (current != self) {
                     SetStartingState(self->text, false, self->kind);
                     current = self;
                     up = false;
                 }
                 up = !up;
                 DATECTLPROC(Control().hctl, Control().hwnd, WM_KEYDOWN, up ? VK_UP : VK_DOWN, 0);
             }});
        Add({std::string("paint-") + c.name + "/qt", row, "Qt QWidget::render of that rectangle",
             [rect] {
                 static QImage image(kWidth, kHeight, QImage::Format_ARGB32_Premultiplied);
                 Edit().render(&image, rect.topLeft(), QRegion(rect));
             },
             [self] {
                 static bool up = false;
                 up = !up;
                 Edit().setDateTime(up ? self->stepped : self->before);
             }});
        SetDifference(std::string("paint-") + c.name + "/qt", "antialiased");
    }
    // The rows made before these run first, and find the control as they made it.
    SetStartingState("1/1/1995 21:05:07", true, FLD_DAY);
    Require(TextOf(Control().hctl) == kStartingText, "the starting text again");
}

bool ReportControlAllocations(long count) {
    struct Case {
        const char* what;
        void (*input)();
    };
    const Case cases[] = {{"steps (Up on the day)", Step}, {"keystrokes (digit 1)", Keystroke}};
    bool none = true;
    for (const Case& c : cases) {
        uint64_t input = 0, paint = 0;
        for (long i = 0; i < count; ++i) {
            CountAllocations(true);
            c.input();
            CountAllocations(false);
            input += Allocations();
            CountAllocations(true);
            Paint();
            CountAllocations(false);
            paint += Allocations();
        }
        std::printf("%ld %s: %llu heap allocations in the control's work, %llu in the paints "
                    "that follow\n",
                    count, c.what, static_cast<unsigned long long>(input),
                    static_cast<unsigned long long>(paint));
        none = none && input == 0 && paint == 0;
    }
    // A key as a script sends it: posted, through the pump with its events and its paint,
    // with the host's record moves off and on (the first keys fill the moved-from blocks).
    const auto pumpedKey = [] {
        PostMessage(Control().hwnd, WM_KEYDOWN, VK_UP, 1);
        win::PumpMessages();
        PostMessage(Control().hwnd, WM_KEYUP, VK_UP,
                    static_cast<LPARAM>(static_cast<int32_t>(0xC0000001u)));
        win::PumpMessages();
    };
    for (bool relocation : {false, true}) {
        vb::SetRecordRelocation(relocation);
        for (int i = 0; i < 20; ++i)
            pumpedKey();
        CountAllocations(true);
        for (long i = 0; i < count; ++i)
            pumpedKey();
        CountAllocations(false);
        std::printf("%ld keys (Up) through the message pump with their paints, record moves "
                    "%s: %llu heap allocations\n",
                    count, relocation ? "on" : "off",
                    static_cast<unsigned long long>(Allocations()));
        none = none && Allocations() == 0;
    }
    vb::SetRecordRelocation(false);
    CountAllocations(true);
    ReadText();
    CountAllocations(false);
    std::printf("(the Text read after each, outside the count: %llu heap allocations, for the "
                "Basic value's string)\n",
                static_cast<unsigned long long>(Allocations()));
    return none;
}

} // namespace bench
