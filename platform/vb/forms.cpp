// forms.cpp - form files: the text form format in the style of Basic's own (VERSION 2.00,
// Begin Form ... End with one Begin CLASS NAME ... End a control), read completely and checked
// before anything is created, and written back from the form as it stands; the form's code
// after its last End is kept as it is, byte for byte. Offers LoadForm, LoadFormText, SaveForm
// and SaveFormText.
//
// A file is code page 1252 text. Positions and sizes are twips, Booleans -1 or 0, colours
// &H00BBGGRR&, texts in double quotes with "" for a quote inside.
#include "vbinternal.h"
#include "winhost.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>

namespace vb {
namespace detail {
namespace {

// 16u << 20 is 16,777,216 bytes. LoadForm and LoadFormText refuse only what is larger, so a text
// of exactly that size is still read.
constexpr size_t kMaxFileSize = 16u << 20;
// Parser::Line and Writer::Line test the same limit, neither counting the line end, so a property
// line the writer lets through is not refused for its length on the next load.
constexpr size_t kMaxLineLength = 70000;
// Writer::Line pads shorter property names to this width, which puts their equals signs in one
// column within a block.
constexpr size_t kNameColumn = 16;
// SaveFormText writes this text and Parser::Version compares with it character by character, so
// 2.0 is refused although it is the same number.
constexpr char kVersion[] = "2.00";

// How a property's value is written in a file.
enum class Kind { Twips, Integer, Boolean, Color, Real, Text };

// One row of kStoredStd. A standard property without a row is refused by the parser and skipped by
// WriteControl, so adding a row makes a property both readable and writable.
struct StoredStd {
    int n;
    Kind kind;
    bool always; // written even at its default
};

// The standard properties a form keeps, where the model lists them.
constexpr StoredStd kStoredStd[] = {
    {STDPROP_LEFT, Kind::Twips, true},
    {STDPROP_TOP, Kind::Twips, true},
    {STDPROP_WIDTH, Kind::Twips, true},
    {STDPROP_HEIGHT, Kind::Twips, true},
    {STDPROP_TABINDEX, Kind::Integer, true},
    {STDPROP_TAG, Kind::Text, false},
    {STDPROP_ENABLED, Kind::Boolean, false},
    {STDPROP_VISIBLE, Kind::Boolean, false},
    {STDPROP_TABSTOP, Kind::Boolean, false},
    {STDPROP_HELPCONTEXTID, Kind::Integer, false},
    {STDPROP_MOUSEPOINTER, Kind::Integer, false},
    {STDPROP_BORDERSTYLE, Kind::Integer, false},
    {STDPROP_FONTNAME, Kind::Text, false},
    {STDPROP_FONTBOLD, Kind::Boolean, false},
    {STDPROP_FONTITALIC, Kind::Boolean, false},
    {STDPROP_FONTSIZE, Kind::Real, false},
    {STDPROP_FONTSTRIKETHRU, Kind::Boolean, false},
    {STDPROP_FONTUNDERLINE, Kind::Boolean, false},
    {STDPROP_BACKCOLOR, Kind::Color, false},
    {STDPROP_FORECOLOR, Kind::Color, false},
    {STDPROP_DATASOURCE, Kind::Text, false},
    {STDPROP_DATAFIELD, Kind::Text, false},
    {STDPROP_DRAGMODE, Kind::Integer, false},
};

// Null means that a form does not keep the property. StandardProperty turns that into an error,
// WriteControl just goes on to the next property.
const StoredStd* StoredStdOf(int n) {
    for (const StoredStd& s : kStoredStd) {
        if (s.n == n)
            return &s;
    }
    return nullptr;
}

// These are only keys for StoreFormValue and FormValue, and a new one needs a case in both. The
// order of writing comes from kFormProps, not from here.
enum FormProp {
    FP_CAPTION,
    FP_CLIENTHEIGHT,
    FP_CLIENTLEFT,
    FP_CLIENTTOP,
    FP_CLIENTWIDTH,
    FP_BACKCOLOR,
    FP_FORECOLOR
};

// Ties a key to its name in the file and to the way its value is written. The parser, the writer
// and the Get/SetFormProperty calls all work from the same rows, so they agree on names and kinds.
struct NamedFormProp {
    FormProp prop;
    const char* name;
    Kind kind;
};

// In the order they are written.
constexpr NamedFormProp kFormProps[] = {
    {FP_CAPTION, "Caption", Kind::Text},          {FP_CLIENTHEIGHT, "ClientHeight", Kind::Twips},
    {FP_CLIENTLEFT, "ClientLeft", Kind::Twips},   {FP_CLIENTTOP, "ClientTop", Kind::Twips},
    {FP_CLIENTWIDTH, "ClientWidth", Kind::Twips}, {FP_BACKCOLOR, "BackColor", Kind::Color},
    {FP_FORECOLOR, "ForeColor", Kind::Color},
};

// Compares without regard to case for the ASCII letters only, whatever the locale is. Accented
// letters of code page 1252 must match exactly. The sizes are compared first, so std::equal cannot
// read past the end of b.
bool SameText(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               auto lower = [](char ch) { return ch >= 'A' && ch <= 'Z' ? ch + ('a' - 'A') : ch; };
               return lower(x) == lower(y);
           });
}

// Line refuses the other characters below 0x20 before it trims or splits anything, so a space and
// a tab are the only separators the parser has to know.
bool IsBlank(char ch) {
    return ch == ' ' || ch == '\t';
}

// The result is a view into the caller's text and copies nothing. A text of blanks alone comes
// back empty.
std::string_view Trim(std::string_view text) {
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

// The words of a line, split at blanks.
std::vector<std::string_view> Words(std::string_view text) {
    // The views point into the line and are valid only as long as its text. Quotes and apostrophes
    // mean nothing here, so "End 'x" gives two words and is refused by Parser::End.
    std::vector<std::string_view> words;
    size_t i = 0;
    while (i < text.size()) {
        while (i < text.size() && IsBlank(text[i]))
            ++i;
        size_t start = i;
        while (i < text.size() && !IsBlank(text[i]))
            ++i;
        // Blanks at the end of the text leave start at text.size(); without this test they would
        // add an empty word and upset the callers' word counts.
        if (i > start)
            words.push_back(text.substr(start, i - start));
    }
    return words;
}

// Whether a line starts with the keyword as a word of its own.
bool StartsWithKeyword(std::string_view line, std::string_view keyword) {
    // The character after the keyword must be a blank or the end of the line. "End" matches, while
    // "EndColor = 5" does not and goes on to be read as a property.
    return line.size() >= keyword.size() && SameText(line.substr(0, keyword.size()), keyword) &&
           (line.size() == keyword.size() || IsBlank(line[keyword.size()]));
}

// Returns the row of kFormProps, whose spelling the callers then use in messages and in the check
// for a property given twice, whatever case the name was asked for in.
const NamedFormProp* FindFormProp(std::string_view name) {
    for (const NamedFormProp& p : kFormProps) {
        if (SameText(name, p.name))
            return &p;
    }
    return nullptr;
}

// Stores a form property's value, converted with Basic's rules; positions and sizes in twips.
ERR StoreFormValue(FormProps* props, FormProp prop, const Value& value) {
    // Positions pass true to ToTwipsPixels and sizes pass false. The results are held in pixels,
    // and FormValue multiplies them back to twips.
    switch (prop) {
    case FP_CAPTION: props->caption = ToText(value); return 0;
    case FP_CLIENTLEFT: return ToTwipsPixels(value, true, &props->x);
    case FP_CLIENTTOP: return ToTwipsPixels(value, true, &props->y);
    case FP_CLIENTWIDTH: return ToTwipsPixels(value, false, &props->clientWidth);
    case FP_CLIENTHEIGHT: return ToTwipsPixels(value, false, &props->clientHeight);
    case FP_BACKCOLOR:
    case FP_FORECOLOR: {
        // Converted into a local first, so that a value that is no number or no valid colour
        // leaves the colour in props as it was.
        int32_t color = 0;
        if (ERR err = ToInt32(value, &color))
            return err;
        if (!IsValidColor(color))
            return ERR_INVPROPVAL;
        (prop == FP_BACKCOLOR ? props->backColor : props->foreColor) = color;
        return 0;
    }
    }
    return ERR_NOPROPERTY;
}

// The value of a property line: a quoted text, or a word.
struct Token {
    std::string text;
    // Keeps "5" apart from 5: a text property demands the quotes and the other kinds refuse them,
    // which ValueOf could not decide from the text alone.
    bool quoted = false;
};

// A whole number as a file writes it: decimal with an optional minus, or &H / &O.
bool IsWholeNumber(const Token& token) {
    // Checks only the form of the number; whether it fits is left to ToInt32. It keeps texts such
    // as 1.5 or 1E3 from being taken and rounded: both hold a character that is not a digit.
    const std::string& t = token.text;
    if (token.quoted || t.empty())
        return false;
    if (t[0] == '&')
        return true; // the conversion checks the digits
    // A lone minus is refused because first is then 1 and equals the size. A leading plus is
    // refused too, since it is not a digit.
    size_t first = t[0] == '-' ? 1 : 0;
    return first < t.size() && std::all_of(t.begin() + static_cast<std::ptrdiff_t>(first), t.end(),
                                           [](char ch) { return ch >= '0' && ch <= '9'; });
}

// What is wrong with a control character in a line (a tab is a blank).
std::string ControlCharacter(char ch) {
    if (ch == '\0')
        return "a zero byte (a form file is text)";
    if (ch == '\r')
        return "a carriage return without a line feed (lines end in LF or CR LF)";
    // Five characters at most are needed, four for a text like 0x1B and one for the closing zero.
    // The cast keeps a char from being widened with its sign.
    char code[8];
    std::snprintf(code, sizeof code, "0x%02X", static_cast<unsigned char>(ch));
    return std::string("unexpected control character ") + code;
}

// The reverse of the quoted branch of Parser::ReadValue: a"b becomes "a""b" in the file and is
// read back as a"b.
std::string Quote(std::string_view text) {
    std::string out = "\"";
    for (char ch : text) {
        out += ch;
        if (ch == '"')
            out += '"';
    }
    return out + '"';
}

std::string ColorText(int32_t color) {
    char buffer[16];
    // The cast to unsigned makes a colour with the top bit set print as its eight hexadecimal
    // digits. For example, 255 gives &H000000FF&, which with its closing zero takes 12 of the 16
    // bytes.
    std::snprintf(buffer, sizeof buffer, "&H%08X&", static_cast<unsigned>(color));
    return buffer;
}

// A custom property value ready for the record or HM_SETPROPERTY.
struct CustomValue {
    // The position in the model's property list, standard entries included, because HM_SETPROPERTY
    // is sent with this number.
    WORD index = 0;
    const PROPINFO* info = nullptr;
    // A Boolean is stored as -1 or 0 and a Real as the bits of its float, not as a rounded number.
    // It stays 0 for strings, whose handles are made only in StoreSaved or AnnounceSaved.
    int32_t raw = 0;  // numbers, as the record holds them
    std::string text; // strings
    // Kept so that a value refused long after parsing, when the control is created, can still be
    // reported at its own line.
    int line = 0;
};

// What the parser gathers between Begin and End. Standard values go straight into the control
// object; custom values and the tab index wait here, because they need the control, or all the
// controls, to exist.
struct ParsedControl {
    int line = 0; // of its Begin
    std::unique_ptr<Control> control;
    std::optional<int16_t> tabIndex;
    std::vector<CustomValue> custom;
    std::vector<std::string> given; // property names seen, to refuse one given twice
};

// The whole result of a parse. CreateForm moves the controls out of it, so one ParsedForm can be
// used for a single creation only.
struct ParsedForm {
    FormProps props;
    std::vector<ParsedControl> controls;
};

// A line that is wrong: the message goes out with the file and the line.
struct LineError {
    int line;
    std::string message;
};

// Reads line by line and stops at the first error. The state runs Version, Form, InForm, then
// between InForm and InControl for each control, and ends in Done. control_ is filled while the
// state is InControl and moves into parsed_ at its End. The text and the ParsedForm belong to the
// caller and must outlive the parser.
class Parser {
public:
    Parser(std::string_view text, ParsedForm* parsed) : text_(text), parsed_(parsed) {}

    std::optional<LineError> Parse() {
        size_t pos = 0;
        while (pos < text_.size()) {
            size_t end = text_.find('\n', pos);
            if (end == std::string_view::npos)
                end = text_.size();
            std::string_view line = text_.substr(pos, end - pos);
            // For a last line without a line feed this is one past the end of the text, which ends
            // the loop and is why the code section below is cut with std::min.
            pos = end + 1;
            ++number_;
            // Only the one carriage return before a line feed, or at the very end of the text, is
            // taken off. Any other one stays in the line and is refused by Line.
            if (!line.empty() && line.back() == '\r')
                line.remove_suffix(1);
            // Taken before the line is handled, so that the code section is copied once, at the
            // line that closes the form, and not again at each line of code after it.
            const bool inCode = state_ == State::Done;
            if (auto error = Line(line))
                return error;
            if (!inCode && state_ == State::Done) {
                // Everything behind the form's End goes over unchanged, line ends included. The
                // loop still goes through these lines, so control characters and overlong lines in
                // the code are refused as well.
                parsed_->props.code = std::string(text_.substr(std::min(pos, text_.size())));
                parsed_->props.codeLine = number_ + 1;
            }
        }
        switch (state_) {
        case State::Version: return Error(std::max(number_, 1), "expected VERSION 2.00");
        case State::Form: return Error(std::max(number_, 1), "expected Begin Form NAME");
        case State::InForm: return Error(formLine_, "Begin Form has no End");
        case State::InControl:
            return Error(control_.line, "Begin " +
                                            std::string(control_.control->model->pszClassName) +
                                            " " + control_.control->name + " has no End");
        case State::Done: break;
        }
        return std::nullopt;
    }

private:
    enum class State { Version, Form, InForm, InControl, Done };

    LineError Error(int line, std::string message) const { return {line, std::move(message)}; }
    LineError Error(std::string message) const { return {number_, std::move(message)}; }

    std::optional<LineError> Line(std::string_view raw) {
        // Checked before the version line is read, since the mark would otherwise stick to the
        // word VERSION and give a message that does not tell the cause.
        if (number_ == 1 && raw.starts_with("\xEF\xBB\xBF"))
            return Error("a UTF-8 byte order mark (a form file is code page 1252 text)");
        for (char ch : raw) {
            if (static_cast<unsigned char>(ch) < 0x20 && ch != '\t')
                return Error(ControlCharacter(ch));
        }
        if (raw.size() > kMaxLineLength)
            return Error("the line is longer than " + std::to_string(kMaxLineLength) +
                         " characters");
        std::string_view line = Trim(raw);
        if (line.empty())
            return std::nullopt;
        // The first two states accept one particular line each. Blank lines were dropped above, so
        // they may stand before VERSION or between it and Begin Form.
        switch (state_) {
        case State::Version: return Version(line);
        case State::Form: return BeginForm(line);
        case State::Done: return std::nullopt; // the code, kept as it is
        case State::InForm:
        case State::InControl: break;
        }
        // The keywords are tried before NAME = VALUE, so a line whose first word is Begin or End
        // is not read as a property.
        if (StartsWithKeyword(line, "Begin"))
            return Begin(line);
        if (StartsWithKeyword(line, "End"))
            return End(line);
        return Property(line);
    }

    std::optional<LineError> Version(std::string_view line) {
        std::vector<std::string_view> words = Words(line);
        if (words.size() != 2 || !SameText(words[0], "VERSION"))
            return Error("expected VERSION 2.00");
        if (words[1] != kVersion)
            return Error("unsupported form version " + win::Excerpt(words[1]) + " (2.00 expected)");
        state_ = State::Form;
        return std::nullopt;
    }

    std::optional<LineError> BeginForm(std::string_view line) {
        std::vector<std::string_view> words = Words(line);
        // Exactly three words are needed, so a form name with a blank in it fails here and not in
        // IsValidControlName.
        if (words.size() != 3 || !SameText(words[0], "Begin") || !SameText(words[1], "Form"))
            return Error("expected Begin Form NAME");
        std::string name(words[2]);
        if (!IsValidControlName(name))
            return Error("\"" + win::Excerpt(name) + "\" is not a valid form name");
        parsed_->props.name = name;
        // The name serves as the caption until a Caption line replaces it, so a file without one
        // still gives a titled form.
        parsed_->props.caption = name;
        formLine_ = number_;
        state_ = State::InForm;
        return std::nullopt;
    }

    std::optional<LineError> Begin(std::string_view line) {
        // Controls do not nest. The check also ensures that control_ is free here, since the
        // previous control has been moved to parsed_ by its End.
        if (state_ == State::InControl)
            return Error("a " + std::string(control_.control->model->pszClassName) +
                         " cannot hold other controls");
        std::vector<std::string_view> words = Words(line);
        if (words.size() != 3)
            return Error("expected Begin CLASS NAME");
        std::string className(words[1]);
        std::string name(words[2]);
        if (SameText(className, "Form"))
            return Error("a form cannot hold another form");
        const MODEL* model = FindModelOf(className);
        if (model == nullptr)
            return Error("unknown control class " + win::Excerpt(className));
        if (!IsValidControlName(name))
            return Error("\"" + win::Excerpt(name) + "\" is not a valid control name");
        // Names are compared without case against the form's own name and the controls already
        // closed, so "List1" and "LIST1" cannot both stand on a form.
        bool taken = SameText(name, parsed_->props.name);
        for (const ParsedControl& other : parsed_->controls)
            taken = taken || SameText(name, other.control->name);
        if (taken)
            return Error("the name " + name + " is already in use on this form");
        if (parsed_->controls.size() >= kMaxControls)
            return Error("a form holds at most " + std::to_string(kMaxControls) + " controls");
        // A fresh object is needed because End moved the last one away. Leftovers in given or
        // custom would otherwise count for the new control.
        control_ = ParsedControl{};
        control_.line = number_;
        // NewControl is handed the form's properties as read so far. This works because
        // FormProperty refuses form properties after the first control.
        control_.control = NewControl(*model, parsed_->props);
        control_.control->name = name;
        state_ = State::InControl;
        return std::nullopt;
    }

    std::optional<LineError> End(std::string_view line) {
        if (Words(line).size() != 1)
            return Error("text after End");
        // The same word closes both blocks, and the state tells which. The End of a control goes
        // back to InForm, and the End of the form leads to Done, where Parse cuts off the code.
        if (state_ == State::InControl) {
            parsed_->controls.push_back(std::move(control_));
            state_ = State::InForm;
        } else {
            state_ = State::Done;
        }
        return std::nullopt;
    }

    // NAME = VALUE
    std::optional<LineError> Property(std::string_view line) {
        // The first equals sign divides the line, so later ones belong to the value: Caption =
        // "a=b" gives the text a=b.
        size_t equals = line.find('=');
        if (equals == std::string_view::npos)
            return Error("expected NAME = VALUE, Begin or End");
        std::string name(Trim(line.substr(0, equals)));
        if (name.empty() || std::any_of(name.begin(), name.end(), IsBlank))
            return Error("expected NAME = VALUE, Begin or End");
        Token value;
        if (auto error = ReadValue(Trim(line.substr(equals + 1)), &value))
            return error;
        if (state_ == State::InForm)
            return FormProperty(name, value);
        return ControlProperty(name, value);
    }

    // A value may be followed by Basic's comment (`-1  'True`), which says nothing more.
    std::optional<LineError> ReadValue(std::string_view text, Token* token) {
        if (text.empty() || text[0] == '\'')
            return Error("a property without a value");
        if (text[0] != '"') {
            // The comment is cut at the first apostrophe, so "-1  'True" leaves -1. Without an
            // apostrophe find gives npos and substr keeps the whole text. A blank still inside
            // then means a text written without quotes.
            text = Trim(text.substr(0, text.find('\'')));
            if (std::any_of(text.begin(), text.end(), IsBlank))
                return Error("bad value " + win::Excerpt(text) + " (texts go in double quotes)");
            token->text = std::string(text);
            return std::nullopt;
        }
        token->quoted = true;
        size_t i = 1;
        for (;;) {
            if (i >= text.size())
                return Error("a text without its closing quote");
            if (text[i] == '"') {
                // Two quotes in a row stand for one and the text goes on; a single quote ends it.
                // An apostrophe before that end is an ordinary character and starts no comment.
                if (i + 1 < text.size() && text[i + 1] == '"') {
                    token->text += '"';
                    i += 2;
                    continue;
                }
                break;
            }
            token->text += text[i++];
        }
        // Behind the closing quote only blanks or a comment may follow, so a quote that was not
        // doubled inside a text is reported and the rest is not silently dropped.
        std::string_view rest = Trim(text.substr(i + 1));
        if (!rest.empty() && rest[0] != '\'')
            return Error("text after the closing quote");
        return std::nullopt;
    }

    // A value of a kind, as Basic code would hand it to the property; false when it is not
    // written as the kind demands.
    static bool ValueOf(Kind kind, const Token& token, Value* value, std::string* why) {
        // Each case sets a general reason in why before it checks, and a failed conversion may
        // replace it with a more exact one. The value counts only when true is returned: the Text
        // and Boolean cases assign it even when they refuse the token.
        switch (kind) {
        case Kind::Text:
            *value = token.text;
            *why = "a text in double quotes is expected";
            return token.quoted;
        case Kind::Boolean:
            *value = token.text == "-1";
            *why = "-1 or 0 is expected";
            // Nothing but -1 and 0 is taken. True, 1 or a quoted "-1" is refused, although
            // conversion rules elsewhere may be wider.
            return !token.quoted && (token.text == "-1" || token.text == "0");
        case Kind::Real: {
            float f = 0;
            *why = "a number is expected";
            if (token.quoted)
                return false;
            if (ERR err = ToSingle(token.text, &f)) {
                *why = ErrorMessage(err);
                return false;
            }
            *value = f;
            return true;
        }
        case Kind::Twips:
        case Kind::Integer:
        case Kind::Color: {
            int32_t n = 0;
            *why = "a whole number is expected";
            if (!IsWholeNumber(token))
                return false;
            if (ERR err = ToInt32(token.text, &n)) {
                *why = err == ERR_OVERFLOW ? ErrorMessage(err) : *why;
                return false;
            }
            *value = n;
            return true;
        }
        }
        return false;
    }

    LineError BadValue(const Token& token, const std::string& name, const std::string& why) {
        // A text is shown with its quotes put back, as it stands in the file, so the message tells
        // "5" from 5.
        std::string shown = win::Excerpt(token.quoted ? Quote(token.text) : token.text);
        return Error("bad value " + shown + " for " + name + " (" + why + ")");
    }

    std::optional<LineError> FormProperty(const std::string& name, const Token& token) {
        // Controls are built from the form's properties at their Begin, so a later change to the
        // form would not reach those already made.
        if (!parsed_->controls.empty())
            return Error("the form's properties come before its controls");
        const NamedFormProp* prop = FindFormProp(name);
        if (prop == nullptr)
            return Error("a form has no property " + win::Excerpt(name));
        if (auto error = GivenOnce(&formGiven_, prop->name))
            return error;
        Value value;
        std::string why;
        if (!ValueOf(prop->kind, token, &value, &why))
            return BadValue(token, prop->name, why);
        if (ERR err = StoreFormValue(&parsed_->props, prop->prop, value))
            return BadValue(token, prop->name, ErrorMessage(err));
        return std::nullopt;
    }

    std::optional<LineError> GivenOnce(std::vector<std::string>* given, const char* name) {
        // The callers pass the name from the table or model and not the one in the file, so
        // "caption" after "Caption" counts as the second time.
        for (const std::string& seen : *given) {
            if (SameText(seen, name))
                return Error(std::string(name) + " is given twice");
        }
        given->push_back(name);
        return std::nullopt;
    }

    std::optional<LineError> ControlProperty(const std::string& name, const Token& token) {
        Control& c = *control_.control;
        const std::string className = c.model->pszClassName;
        WORD index = 0;
        // index must advance for every entry, skipped and standard ones too, because it later goes
        // to the control as the property's number. That is why it stands in the loop header, where
        // continue cannot pass it by.
        for (const PROPENTRY* p = c.model->pPropList; p != nullptr && *p != nullptr; ++p, ++index) {
            int std = StdNumber(*p);
            const char* propName = std >= 0 ? StdPropName(std) : (*p)->pszName;
            if (propName == nullptr || !SameText(name, propName))
                continue;
            if (auto error = GivenOnce(&control_.given, propName))
                return error;
            if (std >= 0)
                return StandardProperty(c, std, propName, token);
            return CustomProperty(index, **p, token);
        }
        return Error(className + " has no property " + win::Excerpt(name));
    }

    std::optional<LineError> StandardProperty(Control& c, int n, const char* name,
                                              const Token& token) {
        const StoredStd* stored = StoredStdOf(n);
        if (stored == nullptr)
            return Error(std::string(name) + " is not kept in a form");
        Value value;
        std::string why;
        if (!ValueOf(stored->kind, token, &value, &why))
            return BadValue(token, name, why);
        // Held back in control_ because setting it now would have no other controls to be ordered
        // among. CreateForm applies the indices at the end.
        if (n == STDPROP_TABINDEX) { // the tab order is made once every control exists
            int16_t index = 0;
            ERR err = ToInt16(value, &index);
            // ToInt16 accepts negative numbers, which are no place in a tab order, so -1 is turned
            // into an invalid value here.
            if (err == 0 && index < 0)
                err = ERR_INVPROPVAL;
            if (err != 0)
                return BadValue(token, name, ErrorMessage(err));
            control_.tabIndex = index;
            return std::nullopt;
        }
        if (ERR err = SetStandard(c, n, value, SetBy::Form))
            return BadValue(token, name, ErrorMessage(err));
        return std::nullopt;
    }

    std::optional<LineError> CustomProperty(WORD index, const PROPINFO& info, const Token& token) {
        DWORD type = info.fl & PTYPE_MASK;
        // A custom property needs the save flag and a way back in: a record position, or a set
        // message to the control. WriteControl applies the same condition, so what it writes is
        // accepted here.
        bool loadable = (info.fl & PF_SAVEDATA) && (info.offData != 0 || (info.fl & PF_SETMSG));
        if (!loadable)
            return Error(std::string(info.pszName) + " is not kept in a form");
        CustomValue v;
        v.index = index;
        v.info = &info;
        v.line = number_;
        Value value;
        std::string why;
        switch (type) {
        case PTYPE_HSTR:
        case PTYPE_HSZ:
            if (!ValueOf(Kind::Text, token, &value, &why))
                return BadValue(token, info.pszName, why);
            v.text = token.text;
            break;
        case PTYPE_BOOL:
            if (!ValueOf(Kind::Boolean, token, &value, &why))
                return BadValue(token, info.pszName, why);
            v.raw = std::get<bool>(value) ? -1 : 0;
            break;
        case PTYPE_REAL: {
            if (!ValueOf(Kind::Real, token, &value, &why))
                return BadValue(token, info.pszName, why);
            float f = std::get<float>(value);
            // The bits are copied, not converted: 1.5 is held as 0x3FC00000, the form in which the
            // record and the control take a Real. A cast would store 1.
            std::memcpy(&v.raw, &f, sizeof f);
            break;
        }
        case PTYPE_LONG:
            if (!ValueOf(Kind::Integer, token, &value, &why))
                return BadValue(token, info.pszName, why);
            v.raw = std::get<int32_t>(value);
            break;
        default: { // SHORT, ENUM
            if (!ValueOf(Kind::Integer, token, &value, &why))
                return BadValue(token, info.pszName, why);
            // Narrowed with a range check, so 40000 gives an error and does not wrap to a negative
            // number.
            int16_t n = 0;
            if (ERR err = ToInt16(value, &n))
                return BadValue(token, info.pszName, ErrorMessage(err));
            // bEnumMax is itself an allowed value: with a maximum of 3, the values 0 to 3 pass.
            if (type == PTYPE_ENUM && (n < 0 || n > info.bEnumMax))
                return BadValue(token, info.pszName, "from 0 to " + std::to_string(info.bEnumMax));
            v.raw = n;
            break;
        }
        }
        control_.custom.push_back(std::move(v));
        return std::nullopt;
    }

    std::string_view text_;
    ParsedForm* parsed_;
    int number_ = 0;
    State state_ = State::Version;
    int formLine_ = 0;
    std::vector<std::string> formGiven_;
    ParsedControl control_;
};

std::string Located(const std::string& source, int line, const std::string& message) {
    return source + ":" + std::to_string(line) + ": " + message;
}

// The saved values with a record position go into the record, in place of the defaults.
bool StoreSaved(Control& c, const std::vector<CustomValue>& values, int* failedLine) {
    for (const CustomValue& v : values) {
        // Without a record position there is nothing to write yet. AnnounceSaved sends such a
        // value once the control exists.
        if (v.info->offData == 0)
            continue;
        DWORD type = v.info->fl & PTYPE_MASK;
        if (type != PTYPE_HSTR && type != PTYPE_HSZ) {
            WriteRecordValue(c, *v.info, v.raw);
            continue;
        }
        // The new string is made before the old one is touched, so when memory runs out the record
        // still holds its old handle.
        uint32_t fresh = type == PTYPE_HSTR ? NewString(v.text) : NewHsz(c.handle, v.text);
        if (fresh == 0) {
            *failedLine = v.line;
            return false;
        }
        // The default's handle is read before it is overwritten and freed after, by the function
        // that matches its type. Reading it later would free the new string.
        auto old = static_cast<uint32_t>(ReadRecordValue(c, *v.info));
        WriteRecordValue(c, *v.info, static_cast<int32_t>(fresh));
        if (type == PTYPE_HSTR)
            FreeString(old);
        else
            FreeHsz(old);
    }
    return true;
}

// Once the control exists: a value the host wrote is announced to the control, as a set from
// Basic code would be, and a value without a record position is set through the control.
bool AnnounceSaved(Control& c, const std::vector<CustomValue>& values, int* failedLine,
                   std::string* error) {
    for (const CustomValue& v : values) {
        DWORD fl = v.info->fl;
        DWORD type = fl & PTYPE_MASK;
        bool isString = type == PTYPE_HSTR || type == PTYPE_HSZ;
        int32_t raw = v.raw;
        uint32_t temporary = 0;
        if (v.info->offData != 0) {
            // The value is already in the record, so a message is due only for a property that has
            // both flags: the host stores it and the control is told of it.
            if ((fl & PF_SETDATA) == 0 || (fl & PF_SETMSG) == 0)
                continue;
            // Read again from the record because for a string this is the handle StoreSaved made,
            // which v.raw does not hold.
            raw = ReadRecordValue(c, *v.info);
        } else if (isString) {
            // With no record position there is no stored handle to send, so one is made for the
            // length of the message only.
            temporary = type == PTYPE_HSTR ? NewString(v.text) : NewHsz(c.handle, v.text);
            if (temporary == 0) {
                *failedLine = v.line;
                *error = ErrorMessage(ERR_OUTOFMEMORY);
                return false;
            }
            raw = static_cast<int32_t>(temporary);
        }
        // raw carries a number, the bits of a float or a string handle, depending on the type. The
        // control answers with an error code, and 0 means that it took the value.
        auto err = static_cast<ERR>(
            CallControl(c, c.hwnd, HM_SETPROPERTY, v.index, static_cast<LPARAM>(raw)));
        // Freed whatever the control answered, before the error is looked at, so a refusal does
        // not leak the string.
        if (temporary != 0 && type == PTYPE_HSTR)
            FreeString(temporary);
        else if (temporary != 0)
            FreeHsz(temporary);
        // The control's procedure runs during the message, so the control can be gone even when
        // the answer is 0. Either case ends the load with the line of this value.
        if (err != 0 || !IsAlive(c)) {
            *failedLine = v.line;
            *error = err != 0 ? std::string(v.info->pszName) + ": " + ErrorMessage(err)
                              : "\"" + c.name + "\" was unloaded while it was loaded";
            return false;
        }
    }
    return true;
}

// Replaces the form and its controls with those of the description. The controls there are
// stay until every new one exists (without holding their names meanwhile), so a control that
// refuses a value leaves the form as it was, with nothing of the file.
bool CreateForm(ParsedForm& parsed, const std::string& source, std::string* error) {
    // The steps are: mark the old controls as replaced, have a form window, create the new
    // controls, destroy the old ones, then apply form properties and tab order. Until the old
    // controls are destroyed, a failure goes through undo, which restores what was there.
    HostState& s = State();
    // A copy taken before anything is created, so it names the old controls only and stays
    // unchanged while controls are made and destroyed.
    const std::vector<HCTL> old = Controls();
    const FormProps oldProps = s.formProps;
    const bool existed = s.form != 0;
    auto markOld = [&](bool replaced) {
        for (HCTL hctl : old) {
            if (Control* c = Find(hctl))
                c->replaced = replaced;
        }
    };
    std::vector<HCTL> created;
    // Takes the new controls away in reverse order of creation, then gives the old ones their
    // marks and the form its properties back. It returns false so that a failing step can return
    // its result directly.
    auto undo = [&](const std::string& message) {
        for (auto it = created.rbegin(); it != created.rend(); ++it)
            DestroyControl(*it);
        markOld(false);
        s.formProps = oldProps;
        // Only a window made by this load is destroyed. EnsureForm may have failed without making
        // one, hence the second test.
        if (!existed && s.form != 0)
            DestroyWindow(s.form);
        *error = message;
        return false;
    };
    markOld(true);
    // With a form already there, its properties stay the old ones until the new controls exist,
    // and ApplyFormProps brings the change to the window later.
    if (!existed)
        s.formProps = parsed.props; // the new window has them from the start
    if (!EnsureForm())
        return undo(source + ": the form window cannot be created");
    std::vector<std::pair<int16_t, HCTL>> tabIndices;
    for (ParsedControl& cs : parsed.controls) {
        // store and announce refer to these two locals and to cs, which is sound because
        // CreatePrepared runs within the same turn of the loop.
        int failedLine = 0;
        std::string stepError;
        auto store = [&](Control& c, std::string* message) {
            if (StoreSaved(c, cs.custom, &failedLine))
                return true;
            *message = ErrorMessage(ERR_OUTOFMEMORY);
            return false;
        };
        // Both steps are handed to CreatePrepared: store fills the record and announce sends
        // messages to the control's window, so the one belongs before the window exists and the
        // other after.
        auto announce = [&](Control& c, std::string* message) {
            return AnnounceSaved(c, cs.custom, &failedLine, message);
        };
        HCTL hctl = CreatePrepared(std::move(cs.control), store, announce, &stepError);
        // failedLine is still 0 when the creation failed for a reason other than a saved value.
        // The message then points to the control's Begin.
        if (hctl == 0)
            return undo(Located(source, failedLine ? failedLine : cs.line, stepError));
        created.push_back(hctl);
        if (cs.tabIndex)
            tabIndices.emplace_back(*cs.tabIndex, hctl);
    }
    // No step from here on calls undo, so the old controls go only after the last new one has been
    // created.
    for (auto it = old.rbegin(); it != old.rend(); ++it)
        DestroyControl(*it);
    s.formProps = parsed.props;
    if (existed)
        ApplyFormProps();
    // In rising order, each control moves to its place without moving those before it.
    std::stable_sort(tabIndices.begin(), tabIndices.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    // The indices can only be set now that the old controls are gone and the new ones are all
    // present. Files listing 2, 0, 1 are applied as 0, 1, 2. A control without a TabIndex line is
    // not moved by a call of its own.
    for (const auto& [index, hctl] : tabIndices) {
        if (Control* c = Find(hctl))
            SetStandard(*c, STDPROP_TABINDEX, int32_t{index}, SetBy::Form);
    }
    return true;
}

// ---- Writing --------------------------------------------------------------------------

class Writer {
public:
    // NAME = VALUE, with Basic's comment after a Boolean or an enumeration when one is given.
    bool Line(int depth, const std::string& name, const std::string& value,
              const std::string& owner, const std::string& comment = {}) {
        // Three blanks for each level, then the name padded to its column. Depth 2, Left and 120
        // give six blanks, "Left", twelve blanks and "=   120". A name of 16 characters or more
        // gets a single blank.
        std::string line(static_cast<size_t>(depth) * 3, ' ');
        line += name;
        line.append(name.size() < kNameColumn ? kNameColumn - name.size() : 1, ' ');
        line += "=   " + value;
        if (!comment.empty())
            line += "  '" + comment;
        if (line.size() > kMaxLineLength)
            return Fail(name + " of " + owner + " is too long for a form file");
        text_ += line + "\n";
        return true;
    }
    // For lines without a value, such as Begin and End. Nothing is checked here, so the caller
    // must pass text without line breaks.
    void Plain(const std::string& line) { text_ += line + "\n"; }

    bool Text(int depth, const std::string& name, const std::string& value,
              const std::string& owner) {
        // Parser::Line refuses the same characters, so a text holding one could be written but not
        // loaded again. Saving fails instead, and names the property and its owner.
        bool plain = std::none_of(value.begin(), value.end(), [](char ch) {
            return static_cast<unsigned char>(ch) < 0x20 && ch != '\t';
        });
        if (!plain)
            return Fail(name + " of " + owner +
                        " holds a line break or control character, which a form file cannot "
                        "keep");
        return Line(depth, name, Quote(value), owner);
    }

    // Returns false so that a caller can report and leave in one statement. SaveFormText hands
    // error_ to its caller and drops the unfinished text.
    bool Fail(const std::string& message) {
        error_ = message;
        return false;
    }

    std::string text_;
    std::string error_;
};

// The comment Basic writes after value n of an enumeration: its text without "N - ".
std::string EnumComment(const std::vector<std::string>* valueTexts, int32_t n) {
    // A value outside the list gets no comment, which loses nothing, since the parser ignores
    // comments.
    if (valueTexts == nullptr || n < 0 || static_cast<size_t>(n) >= valueTexts->size())
        return {};
    const std::string& text = (*valueTexts)[static_cast<size_t>(n)];
    // "1 - Fixed" gives "Fixed". Only the first separator counts, so a later one stays in the
    // comment.
    size_t dash = text.find(" - ");
    return dash == std::string::npos ? text : text.substr(dash + 3);
}

bool WriteValue(Writer& w, int depth, const std::string& name, Kind kind, const Value& value,
                const std::string& owner, const std::vector<std::string>* valueTexts = nullptr) {
    // The counterpart of Parser::ValueOf: each kind is written in the form that function accepts.
    // Both must change together, or saved files no longer load.
    switch (kind) {
    case Kind::Text: return w.Text(depth, name, ToText(value), owner);
    case Kind::Boolean: {
        int16_t n = 0;
        ToInt16(value, &n);
        // Tested against 0 because a true Boolean is -1 as a number. The file gets -1 with 'True
        // or 0 with 'False behind it.
        return w.Line(depth, name, n != 0 ? "-1" : "0", owner, n != 0 ? "True" : "False");
    }
    case Kind::Real: {
        float f = 0;
        ToSingle(value, &f);
        return w.Line(depth, name, ShortestFloatText(f), owner);
    }
    case Kind::Color: {
        int32_t n = 0;
        ToInt32(value, &n);
        return w.Line(depth, name, ColorText(n), owner);
    }
    case Kind::Twips:
    case Kind::Integer: {
        int32_t n = 0;
        ToInt32(value, &n);
        // The comment is empty unless texts were passed, which WriteControl does only for
        // enumerations.
        return w.Line(depth, name, std::to_string(n), owner, EnumComment(valueTexts, n));
    }
    }
    return false;
}

Value FormValue(const FormProps& props, FormProp prop) {
    // The reverse of StoreFormValue, giving pixels back as twips. SetFormProperty and the parser
    // can take the result again.
    switch (prop) {
    case FP_CAPTION: return props.caption;
    case FP_CLIENTHEIGHT: return props.clientHeight * kTwipsPerPixel;
    case FP_CLIENTLEFT: return props.x * kTwipsPerPixel;
    case FP_CLIENTTOP: return props.y * kTwipsPerPixel;
    case FP_CLIENTWIDTH: return props.clientWidth * kTwipsPerPixel;
    case FP_BACKCOLOR: return props.backColor;
    case FP_FORECOLOR: return props.foreColor;
    }
    return 0;
}

bool WriteFormProps(Writer& w) {
    const FormProps& props = State().formProps;
    const std::string& owner = props.name;
    for (const NamedFormProp& p : kFormProps) {
        // The form's properties are written without comparing them to defaults, so each appears in
        // every saved file.
        if (!WriteValue(w, 1, p.name, p.kind, FormValue(props, p.prop), owner))
            return false;
    }
    return true;
}

Kind KindOfType(DWORD type) {
    switch (type) {
    case PTYPE_HSTR:
    case PTYPE_HSZ: return Kind::Text;
    case PTYPE_BOOL: return Kind::Boolean;
    case PTYPE_REAL: return Kind::Real;
    // Whole-number types share one kind on writing; CustomProperty checks their different ranges
    // when the file is read.
    default: return Kind::Integer;
    }
}

// Every property the form keeps, in the order of the model: the standard ones that differ
// from a new control's (position, size and tab index always), every saved custom one.
bool WriteControl(Writer& w, HCTL hctl) {
    // The handle must belong to an existing control, as those listed by Controls() in SaveFormText
    // do; the result of Find is used without a test.
    Control& c = *Find(hctl);
    w.Plain("   Begin " + std::string(c.model->pszClassName) + " " + c.name);
    // A new control of the same model with the form's present properties serves as the measure for
    // what is a default. The parser starts from NewControl too, so a value left out comes back by
    // itself.
    std::unique_ptr<Control> fresh = NewControl(*c.model, State().formProps);
    // The value texts of the enumerations, by property index, for Basic's comments.
    std::map<WORD, std::vector<std::string>> enumTexts;
    for (PropertyDesc& desc : ModelProperties(c.model)) {
        if ((desc.flags & PTYPE_MASK) == PTYPE_ENUM)
            enumTexts[desc.index] = std::move(desc.valueTexts);
    }
    WORD index = 0;
    for (const PROPENTRY* p = c.model->pPropList; p != nullptr && *p != nullptr; ++p, ++index) {
        int std = StdNumber(*p);
        Value value;
        auto found = enumTexts.find(index);
        // Null for a property that is no enumeration, which WriteValue and EnumComment take as no
        // comment.
        const std::vector<std::string>* texts = found != enumTexts.end() ? &found->second : nullptr;
        if (std >= 0) {
            const StoredStd* stored = StoredStdOf(std);
            if (stored == nullptr || GetStandard(c, std, &value) != 0)
                continue;
            Value initial;
            // Left out only when the new control gives its value and it is the same. If the
            // default cannot be read, the value is written to be sure.
            if (!stored->always && GetStandard(*fresh, std, &initial) == 0 && initial == value)
                continue;
            if (!WriteValue(w, 2, StdPropName(std), stored->kind, value, c.name, texts))
                return false;
            continue;
        }
        const PROPINFO& info = **p;
        // The same condition as loadable in Parser::CustomProperty. A property written without it
        // would make the saved file fail to load.
        if (!(info.fl & PF_SAVEDATA) || (info.offData == 0 && !(info.fl & PF_SETMSG)))
            continue;
        DWORD type = info.fl & PTYPE_MASK;
        // A value with a record position is decoded straight from the record. One without is asked
        // for through GetProperty, and a failure there ends the save, since leaving the value out
        // would lose it unnoticed.
        if (info.offData != 0) {
            value = DecodeValue(type, ReadRecordValue(c, info), false);
        } else if (ERR err = GetProperty(hctl, info.pszName, &value)) {
            return w.Fail(std::string(info.pszName) + " of " + c.name +
                          " cannot be read: " + ErrorMessage(err));
        }
        if (!WriteValue(w, 2, info.pszName, KindOfType(type), value, c.name, texts))
            return false;
    }
    w.Plain("   End");
    return true;
}

bool Load(std::string_view text, const std::string& source, std::string* error) {
    std::string ignored;
    // The caller may pass null for error. The reference gives the code below a string to write to
    // in either case.
    std::string& message = error ? *error : ignored;
    ParsedForm parsed;
    Parser parser(text, &parsed);
    // The text is parsed to its end before CreateForm is called, so a faulty line anywhere leaves
    // the present form untouched.
    if (auto lineError = parser.Parse()) {
        message = Located(source, lineError->line, lineError->message);
        return false;
    }
    return CreateForm(parsed, source, &message);
}

} // namespace
} // namespace detail

using namespace detail;

// name stands only for the source in messages, as in "name:12: text after End". No file of that
// name is opened.
bool LoadFormText(const std::string& text, const std::string& name, std::string* error) {
    if (text.size() > kMaxFileSize) {
        if (error)
            *error = name + ": a form file holds at most 16 MiB";
        return false;
    }
    return Load(text, name, error);
}

bool LoadForm(const std::string& path, std::string* error) {
    auto fail = [&](const std::string& message) {
        if (error)
            *error = message;
        return false;
    };
    // Only a regular file is opened, so that a pipe or a device cannot block or flood us.
    std::error_code ec;
    // With ec given, a failure does not throw. A path that does not exist passes both tests below
    // and is reported by the failed open, with the system's reason.
    const std::filesystem::file_status status = std::filesystem::status(path, ec);
    if (std::filesystem::is_directory(status))
        return fail("cannot read " + path + ": it is a folder");
    if (std::filesystem::exists(status) && !std::filesystem::is_regular_file(status))
        return fail("cannot read " + path + ": it is not a regular file");
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return fail("cannot read " + path + ": " + std::strerror(errno));
    std::string text;
    char buffer[65536];
    // The last read is usually short: it sets the stream's fail state but has still delivered
    // bytes, so gcount() must be tested or the end of the file would be lost. The next read then
    // delivers nothing and ends the loop.
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        text.append(buffer, static_cast<size_t>(in.gcount()));
        // Tested after each block, so a file that grows while it is read is stopped as well, at
        // most one buffer past the limit.
        if (text.size() > kMaxFileSize)
            return fail(path + ": a form file holds at most 16 MiB");
    }
    // Tells a real read error from the normal end of the file, which sets the fail state too.
    // Without it a file read in part would be parsed as if complete.
    if (in.bad())
        return fail("cannot read " + path);
    return Load(text, path, error);
}

bool SaveFormText(std::string* text, std::string* error) {
    // Everything is gathered in memory and text is assigned only on success, so a failed save
    // leaves the caller's string as it was.
    Writer w;
    w.Plain(std::string("VERSION ") + kVersion);
    w.Plain("Begin Form " + State().formProps.name);
    bool ok = WriteFormProps(w);
    for (HCTL hctl : Controls()) {
        if (!ok)
            break;
        ok = WriteControl(w, hctl);
    }
    w.Plain("End");
    // Added as it was loaded, directly behind the line feed after End. The lines above it end in
    // LF even if the loaded file had CR LF there.
    w.text_ += State().formProps.code;
    if (!ok) {
        if (error)
            *error = w.error_;
        return false;
    }
    if (text)
        *text = std::move(w.text_);
    return true;
}

FormCode FormCodeSection() {
    const FormProps& props = State().formProps;
    // codeLine is the line number the code's first line had in the loaded file, so messages about
    // the code can count from there.
    return {props.code, props.codeLine};
}

std::string FormName() {
    return State().formProps.name;
}

std::vector<PropertyDesc> FormProperties() {
    std::vector<PropertyDesc> list;
    for (const NamedFormProp& p : kFormProps) {
        // Only two types are reported: a string for the caption and a long number for sizes,
        // positions and colours. The index is the row's place in kFormProps, as size() is read
        // before the entry is added.
        DWORD type = p.kind == Kind::Text ? PTYPE_HSZ : PTYPE_LONG;
        list.push_back({static_cast<WORD>(list.size()), p.name, type, {}, true});
    }
    return list;
}

ERR GetFormProperty(const std::string& name, Value* value) {
    const NamedFormProp* prop = FindFormProp(name);
    if (prop == nullptr)
        return ERR_NOPROPERTY;
    *value = FormValue(State().formProps, prop->prop);
    return 0;
}

ERR SetFormProperty(const std::string& name, const Value& value) {
    const NamedFormProp* prop = FindFormProp(name);
    if (prop == nullptr)
        return ERR_NOPROPERTY;
    // Changed in a copy and stored only when the value was accepted, so a refused value leaves the
    // form and its window as they were.
    FormProps props = State().formProps;
    if (ERR err = StoreFormValue(&props, prop->prop, value))
        return err;
    State().formProps = props;
    // Where the window stands is the design environment's to choose, unless the position
    // itself was set.
    ApplyFormProps(prop->prop != FP_CLIENTLEFT && prop->prop != FP_CLIENTTOP);
    return 0;
}

bool SaveForm(const std::string& path, std::string* error) {
    std::string text;
    // The text is complete before the file is touched. A property that cannot be saved therefore
    // leaves the file on disk as it is.
    if (!SaveFormText(&text, error))
        return false;
    return win::ReplaceFile(path, text, error);
}

} // namespace vb
