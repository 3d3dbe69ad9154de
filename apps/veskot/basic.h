// basic.h - the small, exact subset of Basic that runs a form's code: values and Basic's
// conversions, the tree the parser makes of a code section, the compiler that finds what the
// subset cannot run, and the machine that runs procedures against a host. basic_value.cpp
// holds values, operators and functions; basic_parse.cpp the lexer, parser and the checks made
// at load; basic_run.cpp the statements, calls and run-time errors.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace veskot::basic {

// ---- Values ---------------------------------------------------------------------------

// What a value holds. Empty is an uninitialised Variant (0 and "" at once); a declaration
// of kind Empty is a Variant, which takes any value as it is.
enum class Kind : uint8_t { Empty, Integer, Long, Single, Double, String };
constexpr Kind kVariant = Kind::Empty;

struct Value {
    Kind kind = Kind::Empty;
    double number = 0; // Integer, Long and Single hold exactly what their type can
    std::string text;  // String: code page 1252 bytes

    static Value Integer(int v) { return {Kind::Integer, static_cast<double>(v), {}}; }
    static Value Long(int32_t v) { return {Kind::Long, static_cast<double>(v), {}}; }
    static Value Single(float v) { return {Kind::Single, v, {}}; }
    static Value Double(double v) { return {Kind::Double, v, {}}; }
    static Value String(std::string v) { return {Kind::String, 0, std::move(v)}; }
    static Value Boolean(bool v) { return Integer(v ? -1 : 0); } // True is -1
    bool operator==(const Value&) const = default;
};

// A run-time error of Basic: its number and message (a control's own, with its text).
struct RunError {
    int32_t number;
    std::string message;
};

// Basic's own error numbers.
constexpr int32_t kErrIllegalCall = 5;
constexpr int32_t kErrOverflow = 6;
constexpr int32_t kErrDivisionByZero = 11;
constexpr int32_t kErrTypeMismatch = 13;
constexpr int32_t kErrOutOfStack = 28;
constexpr int32_t kErrObjectRequired = 424;
constexpr int32_t kErrWrongArguments = 450;
constexpr int32_t kErrNoSuchMember = 438;

// The message of an error number: Basic's own texts, and the host's for the others.
std::string ErrorText(int32_t number);
[[noreturn]] void Throw(int32_t number);

// Conversions as Basic makes them; they throw RunError (13 Type mismatch, 6 Overflow).
double ToNumber(const Value& v);          // a text must be a whole number text (&H, &O too)
std::string ToText(const Value& v);       // numbers without a leading blank, as & joins them
Value Convert(const Value& v, Kind to);   // to a declared type; kVariant keeps the value
int32_t ToLong(const Value& v);           // rounded half to even, 6 outside the Long range
bool IsTrue(const Value& v);              // a condition: nonzero
std::string NumberText(double n, Kind k); // Str$ without its blank

// Operators, named by the word or sign Basic writes.
enum class Op : uint8_t {
    Add,
    Sub,
    Mul,
    Div,
    IntDiv,
    Mod,
    Concat,
    Eq,
    Ne,
    Lt,
    Gt,
    Le,
    Ge,
    And,
    Or,
    Neg,
    Not,
};
Value Binary(Op op, const Value& a, const Value& b);
Value Unary(Op op, const Value& a);

// The built-in functions of the subset, by name ("Left$", "Left", "Val" ...): -1 when none.
int FindBuiltin(std::string_view name);
// Its arity: the fewest and most arguments it takes.
void BuiltinArity(int builtin, size_t* min, size_t* max);
const char* BuiltinName(int builtin);
Value CallBuiltin(int builtin, const std::vector<Value>& args);

// Format$ of a number with a pattern of 0, #, one point and thousands commas; other
// characters are copied.
std::string FormatNumber(double n, std::string_view pattern);

// ---- The tree -------------------------------------------------------------------------

struct Expr;
using ExprPtr = std::unique_ptr<Expr>;

// Where a variable lives: a slot of the running procedure, or of the form's declarations.
struct Slot {
    bool module = false;
    int index = -1;
};

struct Expr {
    enum class Type : uint8_t {
        Literal,  // value
        Variable, // name, slot (resolved when the code loads)
        Property, // name (the control), member
        Builtin,  // builtin, args; also Err and Error$ without arguments
        Call,     // name, procedure (resolved), args
        Unary,    // op, args[0]
        Binary,   // op, args[0], args[1]
        Paren,    // args[0]: an expression in parentheses, never passed by reference
    };
    Type type = Type::Literal;
    int line = 0;
    Value value;
    std::string name;
    std::string member;
    Slot slot;
    int builtin = -1;
    int procedure = -1;
    Op op = Op::Add;
    std::vector<ExprPtr> args;
    int height = 1; // of the tree below: the parser keeps it bounded
};

struct Stmt;
using Block = std::vector<Stmt>;

struct Stmt {
    enum class Type : uint8_t {
        Assign,      // target (a Variable), value
        SetProperty, // name, member, value
        SetErr,      // value
        Call,        // name, procedure, args
        Method,      // name (the control), member (the method), args
        If,          // branches: conditions (null for Else) and their blocks
        MsgBox,      // args: text [, buttons [, title]]
        Beep,
        Exit,
        OnErrorResumeNext,
        OnErrorGoto0,
        Dim, // its variables exist from the procedure's start: nothing to do
    };
    Type type = Type::Beep;
    int line = 0;
    std::string name;
    std::string member;
    int procedure = -1;
    ExprPtr target;
    ExprPtr value;
    std::vector<ExprPtr> args;
    std::vector<std::pair<ExprPtr, Block>> branches;
};

struct Variable {
    std::string name;
    Kind kind = kVariant;
};

struct Param {
    std::string name;
    Kind kind = kVariant;
    bool byVal = false;
};

struct Procedure {
    std::string name;
    bool isFunction = false;
    int line = 0;
    std::vector<Param> params;    // slots 0 .. params-1
    std::vector<Variable> locals; // every slot: the parameters, the return value, Dims
    int returnSlot = -1;          // a Function's value
    Block body;
    bool runnable = true; // false: found faulty at load, never run
};

struct Program {
    std::vector<Variable> moduleVariables;
    std::vector<Procedure> procedures;
    bool optionExplicit = false;
    std::unordered_map<std::string, int> procedureIndex; // by name in lower case
    // The procedure of a name, compared as Basic compares names (case aside); -1 if none.
    int Find(std::string_view name) const;
};

// What load found that the subset cannot run: the code's line and what it is.
struct Warning {
    int line;
    std::string message;
};

// Compiles a form's code; firstLine is the file's line of the code's first line. What is
// outside the subset is warned about, and the procedure holding it (and every one that calls
// it) is marked not runnable. check may refuse a procedure more (an event procedure whose
// arguments do not match its event): it returns the reason, or an empty text.
using ProcedureCheck = std::function<std::string(const Procedure&)>;
Program Compile(std::string_view code, int firstLine, std::vector<Warning>* warnings,
                const ProcedureCheck& check = nullptr);

// ---- Running --------------------------------------------------------------------------

// What Basic code reaches outside itself. Each operation throws RunError on failure.
class Host {
public:
    virtual ~Host() = default;
    virtual Value GetProperty(const std::string& control, const std::string& property) = 0;
    virtual void SetProperty(const std::string& control, const std::string& property,
                             const Value& value) = 0;
    virtual void CallMethod(const std::string& control, const std::string& method,
                            const std::vector<Value>& args) = 0;
    virtual void MessageBox(const std::string& text, int buttons, const std::string& title) = 0;
    virtual void Beep() = 0;
};

// Runs a program's procedures; keeps the form's variables and Err between calls.
class Machine {
public:
    Machine(const Program& program, Host& host);
    ~Machine();
    Machine(const Machine&) = delete;
    Machine& operator=(const Machine&) = delete;

    // Runs a procedure with the arguments (which it may change, as by reference); an
    // untrapped error ends it and is returned. A procedure not runnable does nothing.
    std::optional<RunError> Run(int procedure, std::vector<Value>* args);
    // An expression alone (for tests): its value, or the error it raised.
    static Value Evaluate(std::string_view expression, RunError* error);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace veskot::basic
