// basic_test.cpp - the Basic subset of a form's code: expressions against Basic's documented
// results (conversions between texts and numbers, \ and Mod with negatives, & of numbers,
// Format$ patterns, comparisons of texts), procedures with arguments by reference, run-time
// errors with and without On Error Resume Next, and what load refuses, at its line.
#include "basic.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>

namespace {

using veskot::basic::Compile;
using veskot::basic::Kind;
using veskot::basic::Machine;
using veskot::basic::Program;
using veskot::basic::RunError;
using veskot::basic::Value;
using veskot::basic::Warning;

// One row of the expression table. A row that leaves out the kind gets Kind::Empty and has only
// its text compared.
struct Case {
    const char* expression;
    const char* text;        // the value as & would join it, or "error N"
    Kind kind = Kind::Empty; // checked when not Empty
};

// Evaluates one expression and folds success and failure into a single text, so that a table row
// can expect either. The kind is handed back through the pointer in both cases.
std::string Result(const char* expression, Kind* kind) {
    // Number 0 stands for no error; Evaluate reports a failure through this object, so it must
    // start at zero.
    RunError error{0, ""};
    Value v = Machine::Evaluate(expression, &error);
    *kind = v.kind;
    if (error.number != 0)
        return "error " + std::to_string(error.number);
    return veskot::basic::ToText(v);
}

TEST(BasicExpression, GivesBasicsDocumentedResults) {
    const Case cases[] = {
        // Texts and numbers convert as Basic converts them.
        {"\"1\" + 2", "3", Kind::Double},
        {"\"1\" + \"2\"", "12", Kind::String},
        {"\"abc\" + 1", "error 13"},
        {"\" 12 \" * 2", "24"},
        {"\"&H10\" + 0", "16"},
        {"Val(\"  12abc\")", "12"},
        {"Val(\"1 2 3\")", "123"},
        {"Val(\"&HFF\")", "255"},
        {"Val(\"1e3x\")", "1000"},
        {"Val(\"abc\")", "0"},
        {"Str$(5)", " 5"},
        {"Str$(-5)", "-5"},
        {"Str$(0.5)", " .5"},
        {"Len(12345)", "5"},
        {"10 / 4", "2.5", Kind::Single},
        {"1 / 3", ".3333333", Kind::Single},
        {"100000 / 3", "33333.3333333333", Kind::Double},
        {"32767 + 1", "32768", Kind::Long},
        {"2147483647 + 1", "2147483648", Kind::Double},
        {"1E+16 + 0", "1E+16"},
        {"True", "-1", Kind::Integer},
        {"False", "0"},
        // \ and Mod round both sides to whole numbers, then truncate toward zero; the
        // remainder takes the dividend's sign.
        {"7 \\ 2", "3"},
        {"-7 \\ 2", "-3"},
        {"7 \\ -2", "-3"},
        {"7.5 \\ 2", "4"},
        {"6.5 \\ 2", "3"},
        {"-7 Mod 2", "-1"},
        {"7 Mod -2", "1"},
        {"5.5 Mod 2", "0"},
        {"1 \\ 0", "error 11"},
        {"1 Mod 0", "error 11"},
        {"1 / 0", "error 11"},
        {"0 / 0", "error 6"},
        // & joins the texts of numbers.
        {"1 & 2", "12", Kind::String},
        {"-1 & \"\"", "-1"},
        {"1.5 & \"x\"", "1.5x"},
        {"0.25 & \"\"", ".25"},
        {"2 + 3 & 4", "54"},
        {"True & \"\"", "-1"},
        // Logic is bitwise on whole numbers; Not binds looser than a comparison.
        {"Not 0", "-1"},
        {"True And 5", "5"},
        {"3 Or 4", "7"},
        {"Not 1 = 2", "-1"},
        {"1 = 1 And 2 = 2", "-1"},
        {"1 + 2 * 3", "7"},
        {"-2 * -3", "6"},
        // Comparisons of texts compare their bytes; a text with a number compares numbers.
        {"\"a\" < \"b\"", "-1"},
        {"\"B\" < \"a\"", "-1"},
        {"\"abc\" > \"ab\"", "-1"},
        {"\"\" < \"a\"", "-1"},
        {"\"10\" < \"9\"", "-1"},
        {"10 < 9", "0"},
        {"\"10\" < 9", "0"},
        {"\"x\" = 1", "error 13"},
        // Format$ with 0, # and point patterns.
        {"Format$(3.14159, \"0.00\")", "3.14"},
        {"Format$(2.5, \"0\")", "3"},
        {"Format$(0.125, \"0.00\")", "0.13"},
        {"Format$(5, \"000\")", "005"},
        {"Format$(0, \"#\")", ""},
        {"Format$(0.5, \"#.##\")", ".5"},
        {"Format$(1, \"0.##\")", "1."},
        {"Format$(-1.5, \"0.0\")", "-1.5"},
        {"Format$(1234567, \"#,##0\")", "1,234,567"},
        {"Format$(7, \"0 nights\")", "7 nights"},
        {"Format$(12345)", "12345"},
        {"Format$(\"abc\", \"0\")", "abc"},
        // The text functions.
        {"Left$(\"hello\", 2) & Right$(\"hello\", 10)", "hehello"},
        {"Mid$(\"hello\", 2, 3) & Mid$(\"hello\", 4) & Mid$(\"hi\", 5)", "elllo"},
        {"Mid$(\"hello\", 0)", "error 5"},
        {"Left$(\"hello\", -1)", "error 5"},
        {"UCase$(\"abc\") & LCase$(\"DEF\")", "ABCdef"},
        {"\"[\" & Trim$(\"  a b  \") & LTrim$(\" c \") & RTrim$(\" d \") & \"]\"", "[a bc  d]"},
        {"Chr$(65) & Asc(\"a\")", "A97"},
        {"Asc(\"\")", "error 5"},
        {"Chr$(256)", "error 5"},
        {"Int(-2.5) & Int(2.5) & Abs(-3)", "-323"},
        {"Err", "0"},
        {"Error$(11)", "Division by zero"},
    };
    for (const Case& c : cases) {
        Kind kind;
        // The expression is added to the failure message, as the line number is the same for all
        // rows.
        EXPECT_EQ(Result(c.expression, &kind), c.text) << c.expression;
        if (c.kind != Kind::Empty) {
            EXPECT_EQ(kind, c.kind) << c.expression;
        }
    }
}

// A host that keeps properties in a map and records what the code showed.
class FakeHost : public veskot::basic::Host {
public:
    // Keyed by control and property joined with a point, as in "Label1.Caption". The map compares
    // case, so a test must look a property up with the spelling that reaches the host.
    std::map<std::string, Value> properties;
    // Holds message boxes, beeps and method calls in one list, so a test can check their order
    // across kinds. It is not cleared between runs on the same host.
    std::vector<std::string> shown;

    Value GetProperty(const std::string& control, const std::string& property) override {
        // Looks up with find, as operator[] would add an empty entry and hide that the code read a
        // property nobody had set.
        auto it = properties.find(control + "." + property);
        if (it == properties.end())
            veskot::basic::Throw(veskot::basic::kErrNoSuchMember);
        return it->second;
    }
    void SetProperty(const std::string& control, const std::string& property,
                     const Value& value) override {
        // Stands in for a control that refuses a value. The throw comes before the store, so a
        // refused text leaves the property as it was. It applies to the Text of any control, and
        // the number and message must come through to Basic's Err and Error$ unchanged.
        if (property == "Text" && veskot::basic::ToText(value) == "bad")
            throw RunError{26500, "Invalid date/time text: bad"};
        properties[control + "." + property] = value;
    }
    void CallMethod(const std::string& control, const std::string& method,
                    const std::vector<Value>&) override {
        // Only the names are recorded; the arguments of the call are dropped.
        shown.push_back("method " + control + "." + method);
    }
    void MessageBox(const std::string& text, int buttons, const std::string& title) override {
        // Written as title|buttons|text. A MsgBox with only a text is recorded as "|0|text": an
        // empty title and buttons 0.
        shown.push_back(title + "|" + std::to_string(buttons) + "|" + text);
    }
    void Beep() override { shown.push_back("beep"); }
};

// The result of one load: the program and the warnings that came with it, which stay together so
// that a test can check both.
struct Loaded {
    std::vector<Warning> warnings;
    Program program;
};

Loaded Load(const std::string& code) {
    Loaded loaded;
    loaded.program = Compile(code, 10, &loaded.warnings);
    return loaded;
}

// Loads the code, runs one procedure and gives "" on success or "number message" for the error
// that ended it. Values passed in args can come back changed. The host belongs to the caller, so
// its properties and shown list remain for checks after the run.
std::string RunCode(const std::string& code, const char* procedure, FakeHost* host,
                    std::vector<Value>* args = nullptr) {
    Loaded loaded = Load(code);
    // Code given to this helper is meant to load without warnings. Each one is recorded as a
    // failure but does not stop the run, so the result is still compared afterwards.
    for (const Warning& w : loaded.warnings)
        ADD_FAILURE() << w.line << ": " << w.message;
    Machine machine(loaded.program, *host);
    auto error = machine.Run(loaded.program.Find(procedure), args);
    return error ? std::to_string(error->number) + " " + error->message : "";
}

TEST(BasicProcedure, PassesVariablesByReferenceUnlessByValOrAnExpression) {
    FakeHost host;
    const char* code = R"(Dim total As Integer
Sub Add (n, ByVal m As Integer)
   n = n + 1
   m = m + 1
   total = total + n + m
End Sub
Function Twice% (x As Integer)
   Twice = x * 2
End Function
Sub Main ()
   Dim a As Integer, b As Integer
   a = 1: b = 10
   Add a, b          ' a by reference, b by value
   Add (a), b        ' (a) is an expression: a stays
   Call Add(a, b)
   Label1.Caption = a & " " & b & " " & total & " " & Twice(a + 1) & " " & Len(a)
End Sub
)";
    // The procedure is found as "main" though declared Main, so names match in any case.
    EXPECT_EQ(RunCode(code, "main", &host), "");
    // Traced: the first Add makes a 2 and total 2 + 11 = 13; the second works on a copy of a, so n
    // is 3 and total 27 while a stays 2; the third makes a 3 and total 41. b stays 10 because m is
    // by value. Twice(3 + 1) is 8, and Len of an Integer variable is its size in bytes, 2.
    EXPECT_EQ(veskot::basic::ToText(host.properties["Label1.Caption"]), "3 10 41 8 2");
}

TEST(BasicProcedure, EventArgumentsComeBackChanged) {
    FakeHost host;
    // The argument goes in as 0 and the code assigns True, which must come back in the same
    // element as the Integer -1. That is how a caller learns that an event was cancelled.
    std::vector<Value> args = {Value::Integer(0)};
    EXPECT_EQ(RunCode("Sub Form_Unload (Cancel As Integer)\n  Cancel = True\nEnd Sub\n",
                      "Form_Unload", &host, &args),
              "");
    EXPECT_EQ(args[0], Value::Integer(-1));
}

TEST(BasicProcedure, RunTimeErrorEndsTheCallsUnlessResumeNext) {
    FakeHost host;
    const char* code = R"(Sub SetBad ()
   Date1.Text = "bad"
   MsgBox "not reached"
End Sub
Sub Trapped ()
   On Error Resume Next
   SetBad
   MsgBox Err & ": " & Error$, 48, "after"
   x = 1 / 0
   MsgBox Err & " " & Error$
   On Error GoTo 0
   MsgBox Err
   y = 1 / 0
   MsgBox "not reached either"
End Sub
)";
    // Run directly, SetBad has no caller with a handler, so the error leaves Run. Called from
    // Trapped, the same error ends SetBad and execution goes on after the call, in the procedure
    // that holds On Error Resume Next.
    EXPECT_EQ(RunCode(code, "SetBad", &host), "26500 Invalid date/time text: bad");
    EXPECT_EQ(RunCode(code, "Trapped", &host), "11 Division by zero");
    // One host serves both runs, so this list also proves that the first run showed nothing. The
    // last entry is 0 because On Error GoTo 0 clears Err; the second division is then untrapped
    // and ends the run with error 11.
    const std::vector<std::string> shown = {"after|48|26500: Invalid date/time text: bad",
                                            "|0|11 Division by zero", "|0|0"};
    EXPECT_EQ(host.shown, shown);
}

// Both runs must end by themselves. In the second, every level would resume and call again, so the
// number of calls would double with each level; the depth limit alone would not end that in useful
// time. Error 28 comes out of Run there although each level has On Error Resume Next.
TEST(BasicProcedure, RunawayRecursionStopsWithOutOfStackSpace) {
    FakeHost host;
    EXPECT_EQ(RunCode("Sub A ()\n A\nEnd Sub\n", "A", &host), "28 Out of stack space");
    // Twice a call each level and every error resumed: stopped by the statement count.
    EXPECT_EQ(RunCode("Sub A ()\n On Error Resume Next\n A\n A\nEnd Sub\n", "A", &host),
              "28 Out of stack space");
}

// What the subset does not have is named at its line (the code starts at line 10 here), and
// the procedure holding it, and each that calls it, never runs; the others do.
TEST(BasicLoad, WarnsAtTheLineAndKeepsTheProcedureFromRunning) {
    const char* code = R"(Option Explicit
Dim ok As Integer
Const Max = 3
Sub Loops ()
   ok = 1
   For i = 1 To 3
   Next i
End Sub
Sub CallsLoops ()
   Loops
End Sub
Sub Fine ()
   ok = 2
End Sub
Sub Undeclared ()
   z = 1
End Sub
Sub Power ()
   ok = 2 ^ 3
End Sub
Sub NoEnd ()
   If ok Then
      ok = 3
End Sub
Sub Unknown ()
   Nowhere 1
End Sub
Sub Box ()
   ok = MsgBox("x")
End Sub
Dim kept, table(3)
Sub UsesKept ()
   kept = 1
End Sub
)";
    Loaded loaded = Load(code);
    std::vector<std::string> got;
    for (const Warning& w : loaded.warnings)
        got.push_back(std::to_string(w.line) + ": " + w.message);
    const std::vector<std::string> expected = {
        "12: Const is not supported (outside a procedure; the line is left out)",
        "15: For is not supported; Sub Loops will not run",
        "18: Sub CallsLoops will not run: it calls Loops, which cannot run",
        "25: variable not defined: z; Sub Undeclared will not run",
        "28: the operator ^ is not supported; Sub Power will not run",
        "31: If without End If; Sub NoEnd will not run",
        "35: Sub or Function not defined: Nowhere; Sub Unknown will not run",
        "38: MsgBox as a function is not supported; Sub Box will not run",
        "40: arrays are not supported (outside a procedure; the line is left out)",
        "42: variable not defined: kept; Sub UsesKept will not run",
    };
    EXPECT_EQ(got, expected);
    // A refused procedure stays in the program with runnable false, so it can still be found by
    // name.
    for (const char* name :
         {"Loops", "CallsLoops", "Undeclared", "Power", "NoEnd", "Unknown", "Box"})
        EXPECT_FALSE(
            loaded.program.procedures[static_cast<size_t>(loaded.program.Find(name))].runnable)
            << name;
    // Fine stands between refused procedures, which shows that a refusal does not spread to its
    // neighbours.
    EXPECT_TRUE(
        loaded.program.procedures[static_cast<size_t>(loaded.program.Find("Fine"))].runnable);
}

TEST(BasicLoad, ReadsContinuationsCommentsAndIfForms) {
    FakeHost host;
    // Lines end in CR LF here, unlike in the other tests, so the continuation after _ and the ends
    // of comments are read with both characters.
    const char* code = "Rem the form's code\r\n"
                       "Sub Main ()  ' a comment\r\n"
                       "   a = 1 + _\r\n"
                       "       2 : Rem a remark\r\n"
                       "   If a = 3 Then b = \"one\" Else b = \"two\"\r\n"
                       "   If a < 0 Then\r\n"
                       "      b = b & \" neg\"\r\n"
                       "   ElseIf a = 3 Then\r\n"
                       "      b = b & \" three\"\r\n"
                       "   Else\r\n"
                       "      b = b & \" other\"\r\n"
                       "   End If\r\n"
                       "   If a = 3 Then Label1.Caption = b: Exit Sub\r\n"
                       "   Label1.Caption = \"not reached\"\r\n"
                       "End Sub\r\n";
    EXPECT_EQ(RunCode(code, "Main", &host), "");
    // a is 1 + 2 = 3 over the continued line, the one-line If sets "one", and the ElseIf branch
    // adds " three". In the last If both statements after Then depend on the condition; if Exit
    // Sub did not run, the caption would be overwritten with "not reached".
    EXPECT_EQ(veskot::basic::ToText(host.properties["Label1.Caption"]), "one three");
}

// Code no one writes by hand, but a file may hold: nesting and lengths that would exhaust the
// stack are refused at their line; long code loads in linear time.
TEST(BasicLoad, HostileCodeIsRefusedOrLoadsQuickly) {
    auto repeat = [](const std::string& text, size_t n) {
        std::string out;
        for (size_t i = 0; i < n; ++i)
            out += text;
        return out;
    };
    struct Hostile {
        std::string code;
        std::string warning; // the first, or "" for none
    };
    // Parentheses, signs and If blocks share the nesting limit of 100. The chain of + has no
    // nesting in its text, so it meets a separate limit of 500 operations. The remaining rows are
    // short: unfinished texts and procedures, numbers out of range and unknown bytes.
    const Hostile cases[] = {
        {"Sub A ()\n x = " + repeat("(", 100000) + "1\nEnd Sub\n",
         "blocks or expressions nested more than 100 deep; Sub A will not run"},
        {"Sub A ()\n x = " + repeat("-", 100000) + "1\nEnd Sub\n",
         "blocks or expressions nested more than 100 deep; Sub A will not run"},
        {"Sub A ()\n x = 1" + repeat(" + 1", 100000) + "\nEnd Sub\n",
         "an expression of more than 500 operations; Sub A will not run"},
        {"Sub A ()\n" + repeat("If 1 Then\n", 100000) + "End Sub\n",
         "blocks or expressions nested more than 100 deep; Sub A will not run"},
        {"Sub A ()\n x = \"open\nEnd Sub\n",
         "a text without its closing quote; Sub A will not run"},
        {"Sub A ()\n x = 99999999999&\nEnd Sub\n",
         "the number 99999999999 is out of range; Sub A will not run"},
        {"Sub A ()\n x = 1E999\nEnd Sub\n", "the number 1E999 is out of range; Sub A will not run"},
        {"Sub A ()\n x = 1\n", "Sub A has no End Sub; Sub A will not run"},
        {"\xff\x01 ~\n",
         "the sign \"\xff\" is not supported here (outside a procedure; the line is left out)"},
    };
    for (const Hostile& c : cases) {
        Loaded loaded = Load(c.code);
        // An assertion and not an expectation, because the next line reads the first element.
        // Later warnings are not compared.
        ASSERT_FALSE(loaded.warnings.empty()) << c.warning;
        EXPECT_EQ(loaded.warnings[0].message, c.warning);
    }
    // Half a million variables, procedures and statements, each looked up by name.
    std::string big;
    for (int i = 0; i < 200000; ++i)
        big += "Dim v" + std::to_string(i) + "\n";
    // Procedure Pi sets vi from v(i + 1) and then calls P(i + 1), so each one refers to a
    // procedure that is declared after it. The highest variable used is v50000, well within the
    // 200000 declared.
    for (int i = 0; i < 50000; ++i)
        big += "Sub P" + std::to_string(i) + " ()\n v" + std::to_string(i) + " = v" +
               std::to_string(i + 1) + " + 1\n P" + std::to_string(i + 1) + "\nEnd Sub\n";
    // Ends the chain. Without it P49999 would call an undefined name and be refused, and the
    // refusal would pass from caller to caller up to P0.
    big += "Sub P50000 ()\nEnd Sub\n";
    // Started after the text is built, so only the load is timed. The steady clock is not moved by
    // changes to the system time.
    auto start = std::chrono::steady_clock::now();
    Loaded loaded = Load(big);
    double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_TRUE(loaded.warnings.empty());
    // The 50000 procedures of the loop and the empty one that ends the chain.
    EXPECT_EQ(loaded.program.procedures.size(), 50001u);
    EXPECT_LT(seconds, 10.0);
    // The chain of calls runs until the call depth gives out, trapped as error 28.
    FakeHost host;
    Machine machine(loaded.program, host);
    auto error = machine.Run(loaded.program.Find("P0"), nullptr);
    // Must stop the test when there is no error, as the next line reads the number out of the
    // optional.
    ASSERT_TRUE(error.has_value());
    EXPECT_EQ(error->number, 28);
}

} // namespace
