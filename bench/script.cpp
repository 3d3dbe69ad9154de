// script.cpp - script lines through the whole stack, as `veskot script` runs them: the line
// split into words, the command found, the key posted or the property set, the message
// queue emptied with the events, the control's work and the paint. The host moves the
// control's instance record at every event and invalidation, as it always does outside the
// bench's other rows. Qt has no script: the key has no peer; the Text set's peer sets its
// value from the same text and renders the widget.
#include "harness.h"

#include "dateedit.h"
#include "script.h"
#include "vbhost.h"

#include <QDateTimeEdit>
#include <QImage>
#include <benchmark/benchmark.h>

#include <memory>
#include <ostream>
#include <string>

namespace bench {
namespace {

// The session and the control it drives: "Sun 1/01/95 9:05:07 PM" in a 200 x 24 DateEdit
// with the focus, the day selected, WrapAround on, as for the other rows.
class ScriptBench {
public:
    ScriptBench() : null_(nullptr), session_("bench", null_, null_) {
        for (const char* line :
             {"load", "new Date1 0 0 200 24", "set Date1.WrapAround True",
              "set Date1.Text \"1/1/1995 21:05:07\"", "focus Date1", "key Date1 RIGHT"}) {
            Require(session_.Run(line), std::string("the script line ") + line);
        }
        const HCTL hctl = vb::FindControl("Date1");
        Require(hctl != 0 && DerefData(hctl)->iCurField >= 0 &&
                    DerefData(hctl)->aFields[DerefData(hctl)->iCurField].nKind == FLD_DAY,
                "the day selected by the script");
        Require(session_.Run("key Date1 UP") && TextOf(hctl) == "Mon 2/01/95 9:05:07 PM",
                "a key Up through the script");
    }

    // The message is made only when the line fails: it is no part of the work measured.
    void Run(const std::string& line) {
        if (!session_.Run(line))
            Require(false, "the script line " + line);
    }

private:
    static std::string TextOf(HCTL hctl) {
        vb::Value value;
        Require(vb::GetProperty(hctl, "Text", &value) == 0, "reading Text");
        return std::get<std::string>(value);
    }

    std::ostream null_; // the script's output goes nowhere
    veskot::ScriptSession session_;
};

// Made at the first run of these rows, after every other row has run: the session resets
// the host (and switches the record moves on).
ScriptBench& Script() {
    static std::unique_ptr<ScriptBench> bench = std::make_unique<ScriptBench>();
    return *bench;
}

} // namespace

void AddScriptOperations() {
    static const std::string keyLine = "key Date1 UP";
    Add({"script-key/veskot",
         "Script line: key Up, through the whole stack",
         kOurs,
         [] { Script().Run(keyLine); },
         {}});

    // Two texts in turn, each repainting the text area erased, as every assignment does.
    static const std::string textLines[2] = {"set Date1.Text \"1/2/1995 21:05:07\"",
                                             "set Date1.Text \"1/1/1995 21:05:07\""};
    static const QString qtTexts[2] = {"1/2/1995 21:05:07", "1/1/1995 21:05:07"};
    const std::string row = "Script line: set Text, with its repaint";
    Add({"script-text/veskot",
         row,
         kOurs,
         [] {
             static int turn = 0;
             Script().Run(textLines[turn]);
             turn = 1 - turn;
         },
         {}});
    Add({"script-text/qt",
         row,
         "Qt setDateTime(QDateTime::fromString) + render into a ready QImage",
         [] {
             static int turn = 0;
             static QDateTimeEdit* edit = [] {
                 auto* e = new QDateTimeEdit();
                 e->setDisplayFormat("ddd d/MM/yy h:mm:ss AP");
                 e->resize(200, 24);
                 e->show();
                 for (const QString& text : qtTexts)
                     Require(QDateTime::fromString(text, "M/d/yyyy H:mm:ss").isValid(),
                             "Qt reading the texts");
                 return e;
             }();
             static QImage image(200, 24, QImage::Format_ARGB32_Premultiplied);
             edit->setDateTime(QDateTime::fromString(qtTexts[turn], "M/d/yyyy H:mm:ss"));
             edit->render(&image);
             turn = 1 - turn;
         },
         {}});
    SetDifference("script-text/qt", "no script");
}

} // namespace bench
