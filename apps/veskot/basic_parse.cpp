// basic_parse.cpp - a form's code into the tree of basic.h: the lexer (comments, Rem, line
// continuation, literals, type suffixes), the parser of the declarations and procedures of
// the subset, and the checks made when the code loads (names resolved, arity, Option
// Explicit). What the subset does not have is warned about at its line, and the procedure
// that holds it, with every procedure calling that one, is kept from running.
#include "basic.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdlib>
#include <map>
#include <set>
#include <unordered_map>

namespace veskot::basic {
namespace {

// ---- Lexer ----------------------------------------------------------------------------

struct Token {
    // Bad carries a lexer fault as a token instead of an exception, so reading goes on to the end
    // of the text. The fault is reported when the parser fails on that token: Parser::Fail then
    // takes this text as the message.
    enum class Type : uint8_t { Ident, Number, String, Punct, Eol, Bad, End };
    Type type = Type::End;
    std::string text; // a name (with its suffix), a sign, or what is wrong (Bad)
    Value value;      // Number and String
    int line = 0;
};

// ASCII letters only, tested by hand so that neither the locale nor a negative char matters. An
// accented letter of code page 1252 is not part of a name; outside a text or comment it comes out
// of Punct as a sign.
bool IsLetter(char ch) {
    return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z');
}
bool IsDigit(char ch) {
    return ch >= '0' && ch <= '9';
}
bool IsNameChar(char ch) {
    return IsLetter(ch) || IsDigit(ch) || ch == '_';
}

char Lower(char ch) {
    return ch >= 'A' && ch <= 'Z' ? static_cast<char>(ch + ('a' - 'A')) : ch;
}

// The form under which variables and procedures are stored and looked up: lower case, suffix signs
// dropped. Total%, TOTAL and total$ all give "total" and so are one variable; read the suffix with
// SuffixKind before making the key, since it is lost here.
std::string Key(std::string_view name) {
    std::string key;
    for (char ch : name) {
        if (ch != '$' && ch != '%' && ch != '&' && ch != '!' && ch != '#')
            key += Lower(ch);
    }
    return key;
}

// Unlike Key this keeps suffixes, so a name such as Next% does not match the word Next. The size
// test comes first because std::equal reads as many characters of b as a has.
bool Is(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [](char x, char y) { return Lower(x) == Lower(y); });
}

// The type a suffix gives a name: name$ String, name% Integer, name& Long, name! Single,
// name# Double; none: a Variant.
Kind SuffixKind(std::string_view name) {
    // The blank stands in for an empty name, on which back() would be undefined, and leads to the
    // default.
    switch (name.empty() ? ' ' : name.back()) {
    case '$': return Kind::String;
    case '%': return Kind::Integer;
    case '&': return Kind::Long;
    case '!': return Kind::Single;
    case '#': return Kind::Double;
    default: return kVariant;
    }
}

// Makes one pass with the cursor i_. The tokens copy their text, so they outlive the view they
// were read from, but Run moves them out and serves once per Lexer.
class Lexer {
public:
    Lexer(std::string_view text, int firstLine) : s_(text), line_(firstLine) {}

    // Each branch must move i_ forward or the loop would not end. The order counts: _ is tried as
    // a continuation and & as the start of &H or &O before both fall through to Punct as plain
    // signs.
    std::vector<Token> Run() {
        while (i_ < s_.size()) {
            char ch = s_[i_];
            // Taking the carriage return as a blank makes lines ending in CR LF and in LF alone
            // read the same.
            if (ch == ' ' || ch == '\t' || ch == '\r') {
                ++i_;
            } else if (ch == '\n') {
                // Pushed before line_ grows, so the Eol carries the number of the line it ends.
                Push(Token::Type::Eol, "");
                ++i_;
                ++line_;
            } else if (ch == '\'') {
                // Stops in front of the newline, which the next turn makes into an Eol: a comment
                // ends the statement before it.
                SkipLine();
            } else if (ch == '_' && Continues()) {
                // Here the newline is stepped over without an Eol token, which joins the two lines
                // into one statement, while line_ still counts it so later warnings keep their
                // place.
                SkipLine();
                if (i_ < s_.size()) { // the newline: the statement goes on
                    ++i_;
                    ++line_;
                }
            } else if (ch == '"') {
                String();
            } else if (IsDigit(ch) || (ch == '.' && i_ + 1 < s_.size() && IsDigit(s_[i_ + 1])) ||
                       (ch == '&' && Radix())) {
                Number();
            } else if (IsLetter(ch)) {
                Name();
            } else {
                Punct();
            }
        }
        // The text may lack a last newline. This Eol closes its last statement, and End then gives
        // Peek and Next a token to rest on, so the token list is not empty even for empty code.
        Push(Token::Type::Eol, "");
        Push(Token::Type::End, "");
        return std::move(tokens_);
    }

private:
    void Push(Token::Type type, std::string text, Value value = {}) {
        tokens_.push_back(Token{type, std::move(text), std::move(value), line_});
    }
    void SkipLine() {
        while (i_ < s_.size() && s_[i_] != '\n')
            ++i_;
    }
    // A blank, then _ and nothing but blanks to the end of the line.
    bool Continues() const {
        // The test for i_ == 0 guards the look back at s_[i_ - 1]. The blank is required before
        // the sign, and a carriage return is allowed after it for lines ending in CR LF.
        if (i_ == 0 || (s_[i_ - 1] != ' ' && s_[i_ - 1] != '\t'))
            return false;
        for (size_t j = i_ + 1; j < s_.size() && s_[j] != '\n'; ++j) {
            if (s_[j] != ' ' && s_[j] != '\t' && s_[j] != '\r')
                return false;
        }
        return true;
    }
    bool Radix() const {
        // Looks at the letter only and requires one more character after it. Number checks the
        // digits and makes a Bad token when there are none.
        return i_ + 2 < s_.size() &&
               (s_[i_ + 1] == 'H' || s_[i_ + 1] == 'h' || s_[i_ + 1] == 'O' || s_[i_ + 1] == 'o');
    }
    bool AtStatementStart() const {
        // Lets Name tell a Rem comment from a name: Rem opens a comment at the start of a line or
        // after a colon, as in x = 1: Rem note.
        return tokens_.empty() || tokens_.back().type == Token::Type::Eol ||
               (tokens_.back().type == Token::Type::Punct && tokens_.back().text == ":");
    }

    void String() {
        std::string text;
        // Two quotes in a row stand for one: "a""b" gives a"b. There continue lets the loop step
        // past the second quote. At a missing closing quote i_ stays on the line end, so Run still
        // pushes the Eol and the next line is read normally.
        for (++i_;; ++i_) {
            if (i_ >= s_.size() || s_[i_] == '\n' || s_[i_] == '\r') {
                Push(Token::Type::Bad, "a text without its closing quote");
                return;
            }
            if (s_[i_] == '"') {
                if (i_ + 1 < s_.size() && s_[i_ + 1] == '"') {
                    text += '"';
                    ++i_;
                    continue;
                }
                ++i_;
                break;
            }
            text += s_[i_];
        }
        Push(Token::Type::String, "", Value::String(std::move(text)));
    }

    void Number() {
        size_t start = i_;
        if (s_[i_] == '&') {
            int radix = (s_[i_ + 1] == 'H' || s_[i_ + 1] == 'h') ? 16 : 8;
            i_ += 2;
            uint64_t n = 0;
            size_t digits = 0;
            while (i_ < s_.size()) {
                char ch = s_[i_];
                // 99 is above both radixes, so one test against radix ends the number at a
                // character that is no digit, and at 8 or 9 in an octal one.
                int d = IsDigit(ch)                ? ch - '0'
                        : (ch >= 'A' && ch <= 'F') ? ch - 'A' + 10
                        : (ch >= 'a' && ch <= 'f') ? ch - 'a' + 10
                                                   : 99;
                if (d >= radix)
                    break;
                // Held at 2^40, which is above the 32-bit limit tested below and small enough that
                // times 16 still fits in 64 bits. Without this a long run of digits could wrap
                // round to a small value and pass as valid.
                n = std::min<uint64_t>(n * static_cast<uint64_t>(radix) + static_cast<uint64_t>(d),
                                       1ull << 40);
                ++i_, ++digits;
            }
            bool isLong = i_ < s_.size() && s_[i_] == '&';
            if (isLong)
                ++i_;
            if (digits == 0 || n > 0xFFFFFFFFu) {
                Push(Token::Type::Bad, "the number " + std::string(s_.substr(start, i_ - start)) +
                                           " is out of range");
                return;
            }
            // Up to four hex digits are the bit pattern of an Integer: &HFFFF is -1, while &HFFFF&
            // is the Long 65535. Larger values are the pattern of a Long, so &H10000 is 65536 and
            // &HFFFFFFFF is -1.
            if (!isLong && n <= 0xFFFF)
                Push(Token::Type::Number, "", Value::Integer(static_cast<int16_t>(n)));
            else
                Push(Token::Type::Number, "",
                     Value::Long(static_cast<int32_t>(static_cast<uint32_t>(n))));
            return;
        }
        // Set by a point or an exponent, and decides the kind apart from the value: 5 is an
        // Integer, 5. and 5E0 are Doubles.
        bool real = false;
        while (i_ < s_.size() && IsDigit(s_[i_]))
            ++i_;
        if (i_ < s_.size() && s_[i_] == '.') {
            real = true;
            ++i_;
            while (i_ < s_.size() && IsDigit(s_[i_]))
                ++i_;
        }
        // The exponent is looked at through j, and i_ moves only once a digit is found. In 1E+x
        // the number is 1 and E starts a name.
        if (i_ < s_.size() && (s_[i_] == 'E' || s_[i_] == 'e' || s_[i_] == 'D' || s_[i_] == 'd')) {
            size_t j = i_ + 1;
            if (j < s_.size() && (s_[j] == '+' || s_[j] == '-'))
                ++j;
            if (j < s_.size() && IsDigit(s_[j])) {
                real = true;
                i_ = j;
                while (i_ < s_.size() && IsDigit(s_[i_]))
                    ++i_;
            }
        }
        std::string digits(s_.substr(start, i_ - start));
        // Basic writes a Double's exponent with D, which strtod does not know; 1D3 becomes 1E3.
        for (char& ch : digits) {
            if (ch == 'D' || ch == 'd')
                ch = 'E';
        }
        double n = std::strtod(digits.c_str(), nullptr);
        if (!std::isfinite(n)) {
            Push(Token::Type::Bad, "the number " + digits + " is out of range");
            return;
        }
        // The smallest kind that holds a whole number: 32767 is an Integer, 32768 a Long,
        // 2147483648 a Double. A suffix, taken next, overrides this choice.
        Kind kind = real                ? Kind::Double
                    : n <= 32767        ? Kind::Integer
                    : n <= 2147483647.0 ? Kind::Long
                                        : Kind::Double;
        if (i_ < s_.size() && std::string_view("%&!#").find(s_[i_]) != std::string_view::npos)
            kind = SuffixKind(s_.substr(i_++, 1));
        // Convert throws when the value does not fit the kind a suffix asked for, as in 40000%.
        // The error becomes a Bad token here, since no RunError may leave the compiler for a
        // faulty literal.
        try {
            Push(Token::Type::Number, "", Convert(Value::Double(n), kind));
        } catch (const RunError&) {
            Push(Token::Type::Bad, "the number " + digits + " is out of range");
        }
    }

    void Name() {
        size_t start = i_;
        while (i_ < s_.size() && IsNameChar(s_[i_]))
            ++i_;
        // A sign followed at once by a name character is an operator, not a suffix: a&b is a
        // joined with b, while a& is the Long a. In a$&b the $ is taken, because & is no name
        // character, and the & then joins.
        if (i_ < s_.size() && std::string_view("$%&!#").find(s_[i_]) != std::string_view::npos &&
            !(i_ + 1 < s_.size() && IsNameChar(s_[i_ + 1])))
            ++i_;
        std::string name(s_.substr(start, i_ - start));
        if (Is(name, "Rem") && AtStatementStart()) {
            SkipLine();
            return;
        }
        Push(Token::Type::Ident, std::move(name));
    }

    void Punct() {
        static constexpr std::array<std::string_view, 3> kTwo = {"<>", "<=", ">="};
        // The two-character signs go first, or <= would come out as < and =. At the end of the
        // text substr just returns one character. Characters without a meaning become signs too,
        // which the parser refuses at their line.
        for (std::string_view two : kTwo) {
            if (s_.substr(i_, 2) == two) {
                Push(Token::Type::Punct, std::string(two));
                i_ += 2;
                return;
            }
        }
        Push(Token::Type::Punct, std::string(1, s_[i_]));
        ++i_;
    }

    std::string_view s_;
    size_t i_ = 0;
    int line_;
    std::vector<Token> tokens_;
};

// ---- Parser ---------------------------------------------------------------------------

// Where each name of a list of variables is, so that a long list is searched at once.
using NameIndex = std::unordered_map<std::string, int>;

// Adds a variable unless its name is there; false when it is.
bool AddVariable(std::vector<Variable>* list, NameIndex* index, Variable v) {
    // The index stores the place the variable is about to take, so index and list must grow
    // together. A duplicate is refused before either changes. The name must already be a Key,
    // because it is compared as it stands.
    if (!index->emplace(v.name, static_cast<int>(list->size())).second)
        return false;
    list->push_back(std::move(v));
    return true;
}

// Blocks and expressions nest at most this deep: deeper text would exhaust the stack.
constexpr int kMaxNesting = 100;

// Something outside the subset, at a line.
struct Unsupported {
    // Thrown by the parser and the resolver. It is caught once per declaration line in Parser::Run
    // and once per procedure in ParseProcedure and Compile, so a fault costs that line or
    // procedure and the rest still loads.
    int line;
    std::string what;
};

// Words the subset does not have, named as such when a statement starts with one.
constexpr std::array<std::string_view, 38> kForeignStatements = {
    "For",     "Next",   "Do",       "Loop",     "While",  "Wend",      "Select", "Case",
    "GoTo",    "GoSub",  "Return",   "Print",    "Static", "Const",     "ReDim",  "Set",
    "Load",    "Unload", "Open",     "Close",    "Input",  "Line",      "Resume", "Stop",
    "With",    "Global", "Declare",  "Type",     "Erase",  "Randomize", "Get",    "Put",
    "Private", "Public", "DoEvents", "SendKeys", "Shell",  "Option",
};

std::string Describe(const Token& t) {
    switch (t.type) {
    case Token::Type::Ident: return t.text;
    case Token::Type::Number: return "the number " + ToText(t.value);
    case Token::Type::String: return "a text";
    case Token::Type::Punct: return "\"" + t.text + "\"";
    case Token::Type::Eol:
    case Token::Type::End: return "the end of the line";
    case Token::Type::Bad: return t.text;
    }
    return t.text;
}

struct ProcedureRefs {
    std::set<int> calls; // procedures it calls
};

// Counts a level of nesting while it lives, refusing one too many.
class Nested {
public:
    Nested(int* depth, int line) : depth_(depth) {
        if (++*depth_ > kMaxNesting) {
            // A constructor that throws gets no destructor call, so its own step is undone here.
            // Otherwise each refusal would leave the count one too high for the procedures that
            // follow.
            --*depth_;
            throw Unsupported{line, "blocks or expressions nested more than " +
                                        std::to_string(kMaxNesting) + " deep"};
        }
    }
    ~Nested() { --*depth_; }
    Nested(const Nested&) = delete;
    Nested& operator=(const Nested&) = delete;

private:
    int* depth_;
};

// Recursive descent over the tokens with one cursor, p_. It builds the tree with names as written
// and leaves their meaning to Resolver, because a procedure may call one that stands further down.
class Parser {
public:
    Parser(std::vector<Token> tokens, std::vector<Warning>* warnings)
        : t_(std::move(tokens)), warnings_(warnings) {}

    Program Run() {
        while (Peek().type != Token::Type::End) {
            if (Peek().type == Token::Type::Eol) {
                ++p_;
                continue;
            }
            // ParseProcedure catches its own faults and moves past them, so it stands outside the
            // try below.
            if (IsWord("Sub") || IsWord("Function")) {
                ParseProcedure();
                continue;
            }
            try {
                Declaration();
            } catch (const Unsupported& u) {
                Warn(u.line, u.what + " (outside a procedure; the line is left out)");
                // Leaves the cursor on the Eol, which the loop then steps over. Without it the
                // same token would fail again without end.
                SkipLine();
            }
        }
        return std::move(program_);
    }

private:
    // ---- Tokens
    const Token& Peek(size_t ahead = 0) const { return t_[std::min(p_ + ahead, t_.size() - 1)]; }
    // Rests on the last token, End, instead of passing it. The reference stays good because the
    // token list does not change while parsing.
    const Token& Next() { return t_[p_ < t_.size() - 1 ? p_++ : p_]; }
    bool IsWord(std::string_view word, size_t ahead = 0) const {
        return Peek(ahead).type == Token::Type::Ident && Is(Peek(ahead).text, word);
    }
    bool IsPunct(std::string_view sign, size_t ahead = 0) const {
        return Peek(ahead).type == Token::Type::Punct && Peek(ahead).text == sign;
    }
    // End is not tested, since the lexer puts an Eol before it. Else is not an end either:
    // Arguments tests for it separately.
    bool AtEnd() const { return Peek().type == Token::Type::Eol || IsPunct(":"); }
    [[noreturn]] void Fail(const std::string& what) const {
        const Token& t = Peek();
        // A Bad token at the cursor replaces the message, so the reader learns of the missing
        // quote or the number out of range rather than what the grammar expected there.
        throw Unsupported{t.line, t.type == Token::Type::Bad ? t.text : what};
    }
    [[noreturn]] void Unexpected() const {
        const Token& t = Peek();
        Fail(t.type == Token::Type::Punct ? "the sign \"" + t.text + "\" is not supported here"
                                          : Describe(t) + " is not supported here");
    }
    void Expect(std::string_view sign) {
        if (!IsPunct(sign))
            Fail("expected \"" + std::string(sign) + "\", found " + Describe(Peek()));
        ++p_;
    }
    void ExpectWord(std::string_view word) {
        if (!IsWord(word))
            Fail("expected " + std::string(word) + ", found " + Describe(Peek()));
        ++p_;
    }
    void ExpectEndOfStatement() {
        if (!AtEnd())
            Unexpected();
    }
    std::string Name() {
        // Keywords are Ident tokens as well and pass here. Callers that must refuse them test
        // first, as Statement and Primary do.
        if (Peek().type != Token::Type::Ident)
            Fail("expected a name, found " + Describe(Peek()));
        return Next().text;
    }
    void SkipLine() {
        while (Peek().type != Token::Type::Eol && Peek().type != Token::Type::End)
            ++p_;
    }
    void Warn(int line, std::string message) { warnings_->push_back({line, std::move(message)}); }

    // ---- Declarations
    void Declaration() {
        if (IsWord("Option") && IsWord("Explicit", 1)) {
            p_ += 2;
            program_.optionExplicit = true;
        } else if (IsWord("Dim")) {
            ++p_;
            // A line left out declares none of its names.
            std::vector<Variable>& list = program_.moduleVariables;
            // Marks where this line's names begin, for taking them back. In Dim a, b(3) the name a
            // is already added when the array fails.
            const size_t before = list.size();
            try {
                Dims(&list, &moduleIndex_);
                ExpectEndOfStatement();
            } catch (const Unsupported&) {
                // The index entries go first, as their names are read from the list that resize
                // cuts. Names of earlier lines lie below before and stay, also when the fault was
                // a duplicate of one of them. The rethrow lets Run give the warning.
                for (size_t i = before; i < list.size(); ++i)
                    moduleIndex_.erase(list[i].name);
                list.resize(before);
                throw;
            }
        } else if (Peek().type == Token::Type::Ident) {
            Fail(Peek().text + " is not supported");
        } else {
            Unexpected();
        }
        ExpectEndOfStatement();
        if (IsPunct(":"))
            Fail("\":\" is not supported here");
    }

    Kind AsType() {
        static constexpr std::array<std::pair<std::string_view, Kind>, 6> kTypes = {{
            {"Integer", Kind::Integer},
            {"Long", Kind::Long},
            {"Single", Kind::Single},
            {"Double", Kind::Double},
            {"String", Kind::String},
            {"Variant", kVariant},
        }};
        std::string name = Name();
        for (const auto& [word, kind] : kTypes) {
            if (Is(name, word)) {
                // String * 10 would otherwise fail later on the sign *, with a less telling
                // message.
                if (kind == Kind::String && IsPunct("*"))
                    Fail("a String of fixed length is not supported");
                return kind;
            }
        }
        Fail("the type " + name + " is not supported");
    }

    // NAME [As TYPE], ...
    void Dims(std::vector<Variable>* into, NameIndex* index) {
        // Each name has its own type: Dim a, b As Long makes a a Variant and b a Long. The loop
        // condition steps over a comma if it finds one and goes on; anything else is left for the
        // caller.
        do {
            int line = Peek().line;
            std::string name = Name();
            if (IsPunct("("))
                Fail("arrays are not supported");
            // Read from the name as written, before Key drops the suffix. An As clause replaces
            // it.
            Kind kind = SuffixKind(name);
            if (IsWord("As")) {
                ++p_;
                kind = AsType();
            }
            if (!AddVariable(into, index, {Key(name), kind}))
                throw Unsupported{line, "duplicate definition of " + name};
        } while (IsPunct(",") && (++p_, true));
    }

    // ---- Procedures
    void ParseProcedure() {
        // The order in which locals fills is a contract: parameters first, then a Function's
        // return value, then Dims; Resolver appends undeclared names last. For Function F(a, b)
        // with Dim c the slots are a 0, b 1, F 2 and c 3.
        Procedure proc;
        localIndex_.clear();
        proc.isFunction = IsWord("Function");
        proc.line = Next().line;
        const char* kind = proc.isFunction ? "Function" : "Sub";
        try {
            std::string name = Name();
            // Stored before the checks that follow, so their warnings can name the procedure and a
            // faulty one is still entered in the program below.
            proc.name = name;
            // Names are compared by Key, so Show and SHOW clash. The first one stays as it was,
            // and the second is parsed no further and not added.
            if (program_.Find(name) >= 0)
                throw Unsupported{proc.line, "a second procedure named " + name};
            if (IsPunct("(")) {
                ++p_;
                while (!IsPunct(")")) {
                    Param param;
                    if (IsWord("ByVal")) {
                        ++p_;
                        param.byVal = true;
                    } else if (IsWord("ByRef") || IsWord("Optional") || IsWord("ParamArray")) {
                        Fail(Peek().text + " is not supported");
                    }
                    std::string pname = Name();
                    if (IsPunct("("))
                        Fail("array arguments are not supported");
                    param.name = Key(pname);
                    param.kind = SuffixKind(pname);
                    if (IsWord("As")) {
                        ++p_;
                        param.kind = AsType();
                    }
                    proc.params.push_back(param);
                    // Entered in locals in the same turn as in params, which keeps a parameter's
                    // place in both lists the same.
                    if (!AddVariable(&proc.locals, &localIndex_, {param.name, param.kind}))
                        Fail("duplicate definition of " + pname);
                    if (!IsPunct(","))
                        break;
                    ++p_;
                }
                Expect(")");
            }
            Kind returnKind = SuffixKind(name);
            if (proc.isFunction && IsWord("As")) {
                ++p_;
                returnKind = AsType();
            }
            ExpectEndOfStatement();
            if (proc.isFunction) {
                // Taken before the variable is added, so it is the index that variable gets. The
                // return value is an ordinary variable under the Function's name; an assignment to
                // that name in the body sets it.
                proc.returnSlot = static_cast<int>(proc.locals.size());
                if (!AddVariable(&proc.locals, &localIndex_, {Key(name), returnKind}))
                    Fail("an argument has the Function's name " + name);
            }
            // Statement needs it to add Dims and to check Exit. It points to a local object that
            // is moved away below, hence the reset to null after the body.
            current_ = &proc;
            proc.body = Statements();
            // Statements stops at End If, End Sub and End Function alike, so the kind is checked
            // here: a Sub closed by End Function counts as having no End.
            if (!(IsWord("End") && IsWord(kind, 1)))
                Fail(std::string(kind) + " " + name + " has no End " + kind);
            p_ += 2;
            ExpectEndOfStatement();
        } catch (const Unsupported& u) {
            // The procedure is kept without its body. Its name then still resolves, and callers
            // are told that it cannot run instead of that it is not defined.
            proc.runnable = false;
            proc.body.clear();
            Warn(u.line, u.what + "; " + kind + " " + (proc.name.empty() ? "?" : proc.name) +
                             " will not run");
            SkipToEnd(kind);
        }
        current_ = nullptr;
        // False for a second procedure of a name and for one whose name could not be read: neither
        // is added. The index takes the vector's size before push_back, which is the new
        // procedure's place.
        if (!proc.name.empty() && program_.Find(proc.name) < 0) {
            program_.procedureIndex.emplace(Key(proc.name),
                                            static_cast<int>(program_.procedures.size()));
            program_.procedures.push_back(std::move(proc));
        }
    }

    // Past the End Sub (End Function) of a faulty procedure, or to the next procedure.
    void SkipToEnd(const char* kind) {
        // The End is looked for at the start of a line, after skipping the rest of the current
        // one, where the fault was.
        for (;;) {
            SkipLine();
            if (Peek().type == Token::Type::End)
                return;
            ++p_; // the end of the line
            if (IsWord("End") && IsWord(kind, 1)) {
                SkipLine();
                return;
            }
            // Left unread, so that Run parses it as the next procedure.
            if (IsWord("Sub") || IsWord("Function"))
                return;
        }
    }

    // Statements up to a line that starts with End, Else or ElseIf (left for the caller).
    Block Statements() {
        Block block;
        for (;;) {
            while (Peek().type == Token::Type::Eol || IsPunct(":"))
                ++p_;
            // The text ended inside the block. The caller finds its End missing and reports that.
            if (Peek().type == Token::Type::End)
                return block;
            // The stopping words are not consumed, because the caller alone knows which of them
            // may close its block. An End followed by something else goes on to Statement, which
            // refuses it.
            if ((IsWord("End") && (IsWord("If", 1) || IsWord("Sub", 1) || IsWord("Function", 1))) ||
                IsWord("Else") || IsWord("ElseIf"))
                return block;
            if (IsWord("Sub") || IsWord("Function"))
                return block; // the End is missing: the caller says so
            block.push_back(Statement());
            ExpectEndOfStatement();
        }
    }

    // The statements of a one-line If: up to the end of the line, or an Else.
    Block LineStatements() {
        Block block;
        for (;;) {
            block.push_back(Statement());
            if (!IsPunct(":"))
                return block;
            ++p_;
            // A colon may stand before Else or at the line's end, as in If a Then Beep: Else Beep,
            // and no statement follows it there.
            if (Peek().type == Token::Type::Eol || IsWord("Else"))
                return block;
        }
    }

    // Tries the words with a form of their own first, then refuses foreign ones, and takes the
    // rest by the sign after the name: a point for a control, = for an assignment, otherwise a
    // call. A new statement word belongs before the search through kForeignStatements.
    Stmt Statement() {
        Stmt s;
        s.line = Peek().line;
        const Token& first = Peek();
        if (first.type != Token::Type::Ident)
            Unexpected();
        if (IsWord("If"))
            return If(s);
        if (IsWord("Dim")) {
            ++p_;
            // localIndex_ already holds the parameters and the Function's own name, so a Dim of
            // one of those is a duplicate. The variable is added wherever the Dim stands, even in
            // a branch that does not run.
            Dims(&current_->locals, &localIndex_);
            s.type = Stmt::Type::Dim;
            return s;
        }
        if (IsWord("MsgBox")) {
            ++p_;
            s.type = Stmt::Type::MsgBox;
            s.args = Arguments();
            // Three is the limit and none may be left out: in MsgBox "a", , "b" the second comma
            // fails as a missing value.
            if (s.args.empty() || s.args.size() > 3)
                throw Unsupported{s.line, "MsgBox takes a text, buttons and a title"};
            return s;
        }
        if (IsWord("Beep")) {
            ++p_;
            s.type = Stmt::Type::Beep;
            return s;
        }
        if (IsWord("Exit")) {
            ++p_;
            // The word must fit the procedure: Exit Sub inside a Function is refused.
            const char* kind = current_->isFunction ? "Function" : "Sub";
            if (!IsWord(kind))
                Fail("Exit " + (Peek().type == Token::Type::Ident ? Peek().text : std::string()) +
                     " is not supported");
            ++p_;
            s.type = Stmt::Type::Exit;
            return s;
        }
        if (IsWord("On")) {
            ++p_;
            ExpectWord("Error");
            if (IsWord("Resume") && IsWord("Next", 1)) {
                p_ += 2;
                s.type = Stmt::Type::OnErrorResumeNext;
                return s;
            }
            if (IsWord("GoTo") && Peek(1).type == Token::Type::Number &&
                Peek(1).value.number == 0) {
                p_ += 2;
                s.type = Stmt::Type::OnErrorGoto0;
                return s;
            }
            Fail("On Error other than Resume Next and GoTo 0 is not supported");
        }
        if (IsWord("Call")) {
            ++p_;
            s.type = Stmt::Type::Call;
            s.name = Name();
            if (IsPunct(".") || IsPunct("="))
                Unexpected();
            // With Call the parentheses belong to the argument list: in Call Show(x) the argument
            // is the variable x itself. In Show (x) they belong to the expression, which becomes a
            // Paren.
            if (IsPunct("(")) {
                ++p_;
                if (!IsPunct(")"))
                    s.args = Arguments();
                Expect(")");
            }
            return s;
        }
        if (IsWord("Let"))
            ++p_;
        if (IsWord("End"))
            Fail("End (ending the program) is not supported");
        // Without this search a line such as Open x would be read as a call and reported as an
        // undefined procedure. The price is that a variable with one of these names cannot start a
        // statement: Type = 1 is refused.
        for (std::string_view word : kForeignStatements) {
            if (IsWord(word))
                Fail(std::string(word) + " is not supported");
        }
        std::string name = Name();
        if (IsPunct(".")) {
            ++p_;
            s.name = name;
            s.member = Name();
            // The same start serves both forms; the = alone separates setting a property from
            // calling a method with arguments.
            if (IsPunct("=")) {
                ++p_;
                s.type = Stmt::Type::SetProperty;
                s.value = Expression();
            } else {
                s.type = Stmt::Type::Method;
                s.args = Arguments();
            }
            return s;
        }
        // The first = assigns, and later ones are comparisons inside the expression: a = b = c
        // puts the result of b = c into a.
        if (IsPunct("=")) {
            ++p_;
            s.value = Expression();
            // Tested before the general assignment, so Err = 5 sets the error number and does not
            // make a variable named Err.
            if (Is(Key(name), "err")) {
                s.type = Stmt::Type::SetErr;
                return s;
            }
            s.type = Stmt::Type::Assign;
            s.target = std::make_unique<Expr>();
            s.target->type = Expr::Type::Variable;
            s.target->name = name;
            s.target->line = s.line;
            return s;
        }
        s.type = Stmt::Type::Call; // NAME (x) passes x by value: it is an expression
        s.name = name;
        s.args = Arguments();
        return s;
    }

    Stmt If(Stmt& s) {
        // Counts an If inside another, since that is what recurses. A long row of ElseIf is read
        // by the loop below and adds no depth.
        Nested nested(&nesting_, s.line);
        ++p_;
        s.type = Stmt::Type::If;
        ExprPtr condition = Expression();
        ExpectWord("Then");
        // The form is decided by what follows Then on its line. A comment there leaves no token,
        // so If x Then with a remark still opens a block that needs its End If.
        if (Peek().type != Token::Type::Eol) { // If ... Then ... [Else ...] on one line
            s.branches.emplace_back(std::move(condition), LineStatements());
            if (IsWord("Else")) {
                ++p_;
                s.branches.emplace_back(nullptr, LineStatements());
            }
            return std::move(s);
        }
        s.branches.emplace_back(std::move(condition), Statements());
        for (;;) {
            if (IsWord("ElseIf")) {
                ++p_;
                ExprPtr c = Expression();
                ExpectWord("Then");
                ExpectEndOfStatement();
                s.branches.emplace_back(std::move(c), Statements());
            } else if (IsWord("Else")) {
                ++p_;
                s.branches.emplace_back(nullptr, Statements());
                // Else must be the last branch, so an ElseIf after it fails here. End If is only
                // looked at; the next turn of the loop consumes it and returns.
                if (!(IsWord("End") && IsWord("If", 1)))
                    Fail("If without End If");
            } else if (IsWord("End") && IsWord("If", 1)) {
                p_ += 2;
                return std::move(s);
            } else {
                // Reported at the If, not at the cursor, which may be far below at the End Sub
                // that cut the block short.
                throw Unsupported{s.line, "If without End If"};
            }
        }
    }

    std::vector<ExprPtr> Arguments() {
        std::vector<ExprPtr> args;
        // No arguments is a valid list. Else counts as an end for the one-line form, as in If a
        // Then Show Else Beep, and ) serves an empty pair of parentheses.
        if (AtEnd() || IsWord("Else") || IsPunct(")"))
            return args;
        for (;;) {
            args.push_back(Expression());
            if (!IsPunct(","))
                return args;
            ++p_;
        }
    }

    // ---- Expressions, lowest precedence first: Or, And, Not, comparisons, &, + -, Mod, \,
    // * /, negation.
    ExprPtr Make(Expr::Type type, int line) {
        auto e = std::make_unique<Expr>();
        e->type = type;
        e->line = line;
        return e;
    }
    // A chain of operators makes a tree as deep as it is long, which the machine walks
    // recursively: a tree deeper than any real expression is refused.
    static ExprPtr Measured(ExprPtr e) {
        // Nested does not see a chain, because the operator loops do not recurse. Heights add up
        // from below: a + b has 2, and a + b + c has 3.
        static constexpr int kMaxHeight = 500;
        // Looks one level down only, since the operands were measured when they were made. The
        // arguments must be in place before this is called.
        for (const ExprPtr& arg : e->args)
            e->height = std::max(e->height, arg->height + 1);
        if (e->height > kMaxHeight)
            throw Unsupported{e->line, "an expression of more than " + std::to_string(kMaxHeight) +
                                           " operations"};
        return e;
    }
    ExprPtr MakeBinary(Op op, ExprPtr a, ExprPtr b) {
        ExprPtr e = Make(Expr::Type::Binary, a->line);
        e->op = op;
        e->args.push_back(std::move(a));
        e->args.push_back(std::move(b));
        return Measured(std::move(e));
    }

    ExprPtr Expression() {
        // Counts once for each expression inside parentheses or argument lists, on the same
        // counter as the nested Ifs.
        Nested nested(&nesting_, Peek().line);
        // Each level reads its operands from the next tighter one and loops over its own
        // operators, joining to the left: 10 - 3 - 2 is (10 - 3) - 2, or 5. To add an operator,
        // place it in the level of its precedence.
        ExprPtr e = AndLevel();
        while (IsWord("Or")) {
            ++p_;
            e = MakeBinary(Op::Or, std::move(e), AndLevel());
        }
        // No level consumed the word, so it is still at the cursor. Naming it here gives a clearer
        // warning than the caller's complaint about a missing end of statement.
        if (IsWord("Xor") || IsWord("Eqv") || IsWord("Imp") || IsWord("Like") || IsWord("Is"))
            Fail("the operator " + Peek().text + " is not supported");
        if (IsPunct("^"))
            Fail("the operator ^ is not supported");
        return e;
    }
    ExprPtr AndLevel() {
        ExprPtr e = NotLevel();
        while (IsWord("And")) {
            ++p_;
            e = MakeBinary(Op::And, std::move(e), NotLevel());
        }
        return e;
    }
    ExprPtr NotLevel() {
        // Not binds looser than a comparison, so Not a = b is Not (a = b). For the same reason a =
        // Not b is refused by Primary, while a = (Not b) is accepted.
        if (!IsWord("Not"))
            return Comparison();
        Nested nested(&nesting_, Peek().line);
        int line = Next().line;
        ExprPtr e = Make(Expr::Type::Unary, line);
        e->op = Op::Not;
        e->args.push_back(NotLevel());
        return Measured(std::move(e));
    }
    ExprPtr Comparison() {
        static constexpr std::array<std::pair<std::string_view, Op>, 6> kOps = {{
            {"=", Op::Eq},
            {"<>", Op::Ne},
            {"<", Op::Lt},
            {">", Op::Gt},
            {"<=", Op::Le},
            {">=", Op::Ge},
        }};
        ExprPtr e = Concatenation();
        for (;;) {
            // The order of the table does not matter, because the lexer delivers <= and <> as
            // single tokens. A chain compares the earlier result: a < b < c is (a < b) < c.
            const auto* found = std::find_if(kOps.begin(), kOps.end(),
                                             [&](const auto& op) { return IsPunct(op.first); });
            if (found == kOps.end())
                return e;
            ++p_;
            e = MakeBinary(found->second, std::move(e), Concatenation());
        }
    }
    ExprPtr Concatenation() {
        ExprPtr e = Additive();
        // Looser than + and -, so "a" & 1 + 2 joins "a" with 3.
        while (IsPunct("&")) {
            ++p_;
            e = MakeBinary(Op::Concat, std::move(e), Additive());
        }
        return e;
    }
    ExprPtr Additive() {
        ExprPtr e = Modulo();
        while (IsPunct("+") || IsPunct("-")) {
            Op op = Next().text == "+" ? Op::Add : Op::Sub;
            e = MakeBinary(op, std::move(e), Modulo());
        }
        return e;
    }
    ExprPtr Modulo() {
        ExprPtr e = IntegerDivision();
        // Looser than \, * and /: 7 Mod 2 * 3 is 7 Mod 6, or 1.
        while (IsWord("Mod")) {
            ++p_;
            e = MakeBinary(Op::Mod, std::move(e), IntegerDivision());
        }
        return e;
    }
    ExprPtr IntegerDivision() {
        ExprPtr e = Multiplicative();
        while (IsPunct("\\")) {
            ++p_;
            e = MakeBinary(Op::IntDiv, std::move(e), Multiplicative());
        }
        return e;
    }
    ExprPtr Multiplicative() {
        ExprPtr e = Negation();
        while (IsPunct("*") || IsPunct("/")) {
            Op op = Next().text == "*" ? Op::Mul : Op::Div;
            e = MakeBinary(op, std::move(e), Negation());
        }
        return e;
    }
    ExprPtr Negation() {
        // A leading plus changes nothing and leaves no node. The loop also spares the recursion
        // that each minus needs, which is why only a minus is counted by Nested.
        while (IsPunct("+"))
            ++p_;
        if (!IsPunct("-"))
            return Primary();
        Nested nested(&nesting_, Peek().line);
        ExprPtr e = Make(Expr::Type::Unary, Next().line);
        e->op = Op::Neg;
        e->args.push_back(Negation());
        return Measured(std::move(e));
    }

    ExprPtr Primary() {
        const Token& t = Peek();
        if (t.type == Token::Type::Number || t.type == Token::Type::String) {
            ExprPtr e = Make(Expr::Type::Literal, t.line);
            e->value = Next().value;
            return e;
        }
        if (IsPunct("(")) {
            // The parentheses stay in the tree as a node of their own. Returning the inner
            // expression directly would turn (x) into a plain variable and lose the mark that
            // forbids passing it by reference.
            ExprPtr e = Make(Expr::Type::Paren, Next().line);
            e->args.push_back(Expression());
            Expect(")");
            return Measured(std::move(e));
        }
        if (t.type != Token::Type::Ident)
            Fail("expected a value, found " + Describe(t));
        // The lexer does not mark keywords. Without this list x = Then would quietly read a
        // variable named Then.
        static constexpr std::array<std::string_view, 14> kNotValues = {
            "Then", "Else", "ElseIf", "End", "If",       "And",  "Or",
            "Not",  "Mod",  "Dim",    "Sub", "Function", "Call", "MsgBox"};
        for (std::string_view word : kNotValues) {
            if (IsWord(word))
                Fail(word == "MsgBox" ? std::string("MsgBox as a function is not supported")
                                      : "expected a value, found " + std::string(word));
        }
        if (IsWord("True") || IsWord("False")) {
            ExprPtr e = Make(Expr::Type::Literal, t.line);
            e->value = Value::Boolean(IsWord("True"));
            ++p_;
            return e;
        }
        std::string name = Next().text;
        if (IsPunct(".")) {
            ++p_;
            ExprPtr e = Make(Expr::Type::Property, t.line);
            e->name = name;
            e->member = Name();
            // One member of one control is as far as a property goes: neither arguments nor a
            // second point may follow.
            if (IsPunct("(") || IsPunct("."))
                Unexpected();
            return e;
        }
        // A bare name is noted as a Variable and a name with parentheses, even empty ones, as a
        // Call. Resolver changes either to a Builtin, or a bare name to a Call, once the names are
        // known.
        ExprPtr e = Make(Expr::Type::Variable, t.line);
        e->name = name;
        if (IsPunct("(")) {
            ++p_;
            e->type = Expr::Type::Call;
            if (!IsPunct(")")) {
                for (;;) {
                    e->args.push_back(Expression());
                    if (!IsPunct(","))
                        break;
                    ++p_;
                }
            }
            Expect(")");
        }
        return Measured(std::move(e));
    }

    std::vector<Token> t_;
    size_t p_ = 0;
    std::vector<Warning>* warnings_;
    Program program_;
    Procedure* current_ = nullptr;
    NameIndex moduleIndex_;
    NameIndex localIndex_; // of the procedure being read
    // Shared by Ifs and expressions. Nested restores it while an exception unwinds, so each
    // procedure starts from zero.
    int nesting_ = 0;
};

// ---- Resolving names ------------------------------------------------------------------

class Resolver {
public:
    // Works on one procedure and changes its tree in place. It must run after the whole code is
    // parsed, so that calls to later procedures are found.
    Resolver(Program& program, const NameIndex& module, Procedure& proc, std::set<int>* calls)
        : program_(program), module_(module), proc_(proc), calls_(calls) {
        // Rebuilds the name index from the list, where a variable's place is its slot. From here
        // on Variable grows both together.
        for (size_t i = 0; i < proc.locals.size(); ++i)
            locals_.emplace(proc.locals[i].name, static_cast<int>(i));
    }

    void Run() { Resolve(proc_.body); }

private:
    [[noreturn]] static void Fail(int line, std::string what) {
        throw Unsupported{line, std::move(what)};
    }

    int Local(const std::string& key) const {
        auto it = locals_.find(key);
        return it == locals_.end() ? -1 : it->second;
    }
    int Module(const std::string& key) const {
        auto it = module_.find(key);
        return it == module_.end() ? -1 : it->second;
    }
    // A variable of a name: the procedure's, the form's, or a new one of the procedure's
    // (which Option Explicit refuses).
    Slot Variable(const std::string& name, int line) {
        std::string key = Key(name);
        // The procedure's own variables hide the form's of the same name.
        if (int i = Local(key); i >= 0)
            return {false, i};
        if (int i = Module(key); i >= 0)
            return {true, i};
        if (program_.optionExplicit)
            Fail(line, "variable not defined: " + name);
        // The first use fixes the kind by its suffix: if n% comes first, n is an Integer
        // everywhere in the procedure. The new variable goes to the end, so slots already handed
        // out stay valid.
        AddVariable(&proc_.locals, &locals_, {key, SuffixKind(name)});
        return {false, static_cast<int>(proc_.locals.size() - 1)};
    }
    bool IsVariable(const std::string& name) const {
        return Local(Key(name)) >= 0 || Module(Key(name)) >= 0;
    }

    int Procedure(const std::string& name, size_t args, int line, bool needValue) {
        int index = program_.Find(name);
        if (index < 0)
            Fail(line, "Sub or Function not defined: " + name);
        // Written with its namespace because the member function Procedure hides the type's name
        // inside this class.
        const basic::Procedure& target = program_.procedures[static_cast<size_t>(index)];
        // Asked for inside expressions only. A Function called as a statement is accepted.
        if (needValue && !target.isFunction)
            Fail(line, "Sub " + target.name + " has no value");
        if (args != target.params.size())
            Fail(line, "wrong number of arguments for " + target.name + " (it takes " +
                           std::to_string(target.params.size()) + ")");
        // Collected for Compile, which uses it to stop procedures that depend on a faulty one.
        // Calls in branches that may not run count as well.
        calls_->insert(index);
        return index;
    }

    void Resolve(Expr& e) {
        // Arguments go first, because the cases below return as soon as the node itself is
        // settled.
        for (ExprPtr& arg : e.args)
            Resolve(*arg);
        switch (e.type) {
        case Expr::Type::Variable: {
            // The order of the tests is the rule for a bare name: a known variable, a built-in
            // function, a Function called without arguments, and last a new variable. Inside a
            // Function its own name is thus its return value, not another call.
            if (IsVariable(e.name)) {
                e.slot = Variable(e.name, e.line);
                return;
            }
            if (int b = FindBuiltin(e.name); b >= 0) {
                size_t min = 0, max = 0;
                BuiltinArity(b, &min, &max);
                if (min > 0)
                    Fail(e.line, std::string(BuiltinName(b)) + " needs its arguments");
                e.type = Expr::Type::Builtin;
                e.builtin = b;
                return;
            }
            if (program_.Find(e.name) >= 0) {
                e.type = Expr::Type::Call;
                e.procedure = Procedure(e.name, 0, e.line, true);
                return;
            }
            e.slot = Variable(e.name, e.line);
            return;
        }
        case Expr::Type::Call: {
            // A Function's own name with arguments calls it again; any other variable with
            // arguments would be an array.
            if (IsVariable(e.name) && program_.Find(e.name) < 0)
                Fail(e.line, "arrays are not supported: " + e.name + "(...)");
            // Tested before the program's procedures, so with arguments a built-in function wins
            // over a procedure of the same name.
            if (int b = FindBuiltin(e.name); b >= 0) {
                size_t min = 0, max = 0;
                BuiltinArity(b, &min, &max);
                if (e.args.size() < min || e.args.size() > max)
                    Fail(e.line, "wrong number of arguments for " + std::string(BuiltinName(b)));
                e.type = Expr::Type::Builtin;
                e.builtin = b;
                return;
            }
            e.procedure = Procedure(e.name, e.args.size(), e.line, true);
            return;
        }
        default: return;
        }
    }

    void Resolve(Block& block) {
        for (Stmt& s : block) {
            if (s.target) {
                // Within its own Function the name is a variable and may be assigned. Anywhere
                // else the name of a procedure is refused, unless a variable of that name is
                // declared; without this check Variable would make a new local.
                if (program_.Find(s.target->name) >= 0 && !IsVariable(s.target->name))
                    Fail(s.line, "cannot assign to " + s.target->name);
                // Done before the value, so in x = x + 1 with x undeclared the target makes the
                // variable and the value finds it.
                s.target->slot = Variable(s.target->name, s.line);
            }
            if (s.value)
                Resolve(*s.value);
            for (ExprPtr& arg : s.args)
                Resolve(*arg);
            for (auto& [condition, body] : s.branches) {
                if (condition)
                    Resolve(*condition);
                Resolve(body);
            }
            // A Function may stand here too, hence false for needing a value.
            if (s.type == Stmt::Type::Call)
                s.procedure = Procedure(s.name, s.args.size(), s.line, false);
        }
    }

    Program& program_;
    const NameIndex& module_;
    basic::Procedure& proc_;
    std::set<int>* calls_;
    NameIndex locals_;
};

} // namespace

int Program::Find(std::string_view name) const {
    auto it = procedureIndex.find(Key(name));
    return it == procedureIndex.end() ? -1 : it->second;
}

Program Compile(std::string_view code, int firstLine, std::vector<Warning>* warnings,
                const ProcedureCheck& check) {
    Program program = Parser(Lexer(code, firstLine).Run(), warnings).Run();
    NameIndex module;
    // A variable's place in the list is its slot, as Slot.index expects for the form's variables.
    for (size_t i = 0; i < program.moduleVariables.size(); ++i)
        module.emplace(program.moduleVariables[i].name, static_cast<int>(i));
    // One set per procedure under the same index. No procedure is added after this point, so
    // indexes and references into the list hold to the end.
    std::vector<std::set<int>> calls(program.procedures.size());
    for (size_t i = 0; i < program.procedures.size(); ++i) {
        Procedure& proc = program.procedures[i];
        const char* kind = proc.isFunction ? "Function" : "Sub";
        if (!proc.runnable)
            continue;
        try {
            Resolver(program, module, proc, &calls[i]).Run();
        } catch (const Unsupported& u) {
            warnings->push_back({u.line, u.what + "; " + kind + " " + proc.name + " will not run"});
            // The set of calls may be half filled by now, which does no harm: the loop below skips
            // procedures already marked.
            proc.runnable = false;
            continue;
        }
        // Asked only about procedures whose names resolved, so one procedure does not get warnings
        // for both reasons.
        if (check) {
            if (std::string why = check(proc); !why.empty()) {
                warnings->push_back(
                    {proc.line, why + "; " + kind + " " + proc.name + " will not run"});
                proc.runnable = false;
            }
        }
    }
    // A procedure that calls one that cannot run cannot run either: it would stop half-way.
    for (bool changed = true; changed;) {
        changed = false;
        for (size_t i = 0; i < program.procedures.size(); ++i) {
            Procedure& proc = program.procedures[i];
            if (!proc.runnable)
                continue;
            for (int callee : calls[i]) {
                const Procedure& target = program.procedures[static_cast<size_t>(callee)];
                if (target.runnable)
                    continue;
                warnings->push_back(
                    {proc.line, std::string(proc.isFunction ? "Function " : "Sub ") + proc.name +
                                    " will not run: it calls " + target.name +
                                    ", which cannot run"});
                proc.runnable = false;
                changed = true;
                // One callee is reason enough; going on would add a warning for every faulty one.
                break;
            }
        }
    }
    // The warnings come in rounds: parsing, then names and check, then calls. Sorting puts them in
    // the order of the code, and stable keeps those of one line in the order they were found.
    std::stable_sort(warnings->begin(), warnings->end(),
                     [](const Warning& a, const Warning& b) { return a.line < b.line; });
    return program;
}

} // namespace veskot::basic
