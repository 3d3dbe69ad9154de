// basic_run.cpp - the machine that runs a compiled form's code: frames with typed variables,
// arguments by reference (ByVal by value), the statements of the subset, Err and Error$, On
// Error Resume Next, and a run-time error that ends the procedures up to the host's call.
#include "basic.h"

namespace veskot::basic {
namespace {

constexpr int kMaxDepth = 200;          // calls nested, events raised by code included
constexpr long kMaxStatements = 100000; // in one call from the host: runaway recursion
constexpr int kMaxEvaluations = 2000;   // expressions within expressions, across calls too

// The statement count ran out: ends everything up to the host, past any On Error.
struct Runaway {};

Value Initial(Kind kind) {
    return kind == kVariant ? Value{} : Convert(Value::Integer(0), kind);
}

int SizeOf(Kind kind) {
    switch (kind) {
    case Kind::Integer: return 2;
    case Kind::Long:
    case Kind::Single: return 4;
    case Kind::Double: return 8;
    default: return 0;
    }
}

// A Function for one expression, for Machine::Evaluate.
class NoHost : public Host {
public:
    Value GetProperty(const std::string&, const std::string&) override {
        Throw(kErrObjectRequired);
    }
    void SetProperty(const std::string&, const std::string&, const Value&) override {
        Throw(kErrObjectRequired);
    }
    void CallMethod(const std::string&, const std::string&, const std::vector<Value>&) override {
        Throw(kErrObjectRequired);
    }
    void MessageBox(const std::string&, int, const std::string&) override {}
    void Beep() override {}
};

} // namespace

struct Machine::Impl {
    const Program& program;
    Host& host;
    std::vector<Value> module;
    int32_t err = 0;
    std::string errMessage;
    int depth = 0;
    int evaluations = 0;
    long statements = 0;

    // Counts a level of calls or of expressions while it lives; past the limit, error 28.
    class Level {
    public:
        Level(int* level, int limit) : level_(level) {
            if (*level_ >= limit)
                Throw(kErrOutOfStack);
            ++*level_;
        }
        ~Level() { --*level_; }
        Level(const Level&) = delete;
        Level& operator=(const Level&) = delete;

    private:
        int* level_;
    };

    struct Frame {
        const Procedure* proc = nullptr;
        std::vector<Value> own;   // the procedure's variables
        std::vector<Value*> slot; // where each variable lives: own, or the caller's
        std::vector<Kind> kind;   // the type of what each slot holds
        bool resumeNext = false;
        bool exiting = false;
    };

    Impl(const Program& p, Host& h) : program(p), host(h) {
        for (const Variable& v : program.moduleVariables)
            module.push_back(Initial(v.kind));
    }

    Value* Ref(const Slot& s, Frame& f, Kind* kind) {
        if (s.module) {
            *kind = program.moduleVariables[static_cast<size_t>(s.index)].kind;
            return &module[static_cast<size_t>(s.index)];
        }
        *kind = f.kind[static_cast<size_t>(s.index)];
        return f.slot[static_cast<size_t>(s.index)];
    }

    void SetError(int32_t number, std::string message) {
        err = number;
        errMessage = std::move(message);
    }

    Value Invoke(const Procedure& p, const std::vector<Value*>& refs,
                 const std::vector<Kind>& kinds) {
        Level level(&depth, kMaxDepth);
        Frame f;
        f.proc = &p;
        f.own.resize(p.locals.size());
        f.slot.resize(p.locals.size());
        f.kind.resize(p.locals.size());
        for (size_t i = 0; i < p.locals.size(); ++i) {
            if (i < refs.size()) {
                f.slot[i] = refs[i];
                f.kind[i] = kinds[i];
            } else {
                f.own[i] = Initial(p.locals[i].kind);
                f.slot[i] = &f.own[i];
                f.kind[i] = p.locals[i].kind;
            }
        }
        Exec(p.body, f);
        return p.isFunction ? *f.slot[static_cast<size_t>(p.returnSlot)] : Value{};
    }

    // Arguments by reference where a variable is passed to a parameter of its type (or a
    // Variant one) without ByVal; everything else by value, converted to the parameter's type.
    // The callee is runnable: load refuses every caller of a procedure it refused.
    Value Call(int index, const std::vector<ExprPtr>& args, Frame& caller) {
        const Procedure& p = program.procedures[static_cast<size_t>(index)];
        std::vector<Value> copies(args.size());
        std::vector<Value*> refs(args.size());
        std::vector<Kind> kinds(args.size());
        for (size_t i = 0; i < args.size(); ++i) {
            const Param& param = p.params[i];
            const Expr& arg = *args[i];
            if (!param.byVal && arg.type == Expr::Type::Variable) {
                Kind kind;
                Value* target = Ref(arg.slot, caller, &kind);
                if (param.kind == kVariant || param.kind == kind) {
                    refs[i] = target;
                    kinds[i] = kind;
                    continue;
                }
            }
            copies[i] = Convert(Eval(arg, caller), param.kind);
            refs[i] = &copies[i];
            kinds[i] = param.kind;
        }
        return Invoke(p, refs, kinds);
    }

    Value Eval(const Expr& e, Frame& f) {
        Level level(&evaluations, kMaxEvaluations);
        switch (e.type) {
        case Expr::Type::Literal: return e.value;
        case Expr::Type::Variable: {
            Kind kind;
            return *Ref(e.slot, f, &kind);
        }
        case Expr::Type::Property: return host.GetProperty(e.name, e.member);
        case Expr::Type::Paren: return Eval(*e.args[0], f);
        case Expr::Type::Call: return Call(e.procedure, e.args, f);
        case Expr::Type::Unary: return Unary(e.op, Eval(*e.args[0], f));
        case Expr::Type::Binary: {
            Value a = Eval(*e.args[0], f);
            return Binary(e.op, a, Eval(*e.args[1], f));
        }
        case Expr::Type::Builtin: break;
        }
        std::string name = BuiltinName(e.builtin);
        if (name == "Err")
            return err >= -32768 && err <= 32767 ? Value::Integer(err) : Value::Long(err);
        std::vector<Value> args;
        for (const ExprPtr& arg : e.args)
            args.push_back(Eval(*arg, f));
        if (name == "Error") {
            if (args.empty())
                return Value::String(err == 0 ? "" : errMessage);
            int32_t n = ToLong(args[0]);
            return Value::String(n == 0 ? "" : n == err ? errMessage : ErrorText(n));
        }
        // The length of a typed numeric variable is the size of its type, as Basic has it.
        if (name == "Len" && e.args[0]->type == Expr::Type::Variable) {
            Kind kind;
            Ref(e.args[0]->slot, f, &kind);
            if (SizeOf(kind) > 0)
                return Value::Integer(SizeOf(kind));
        }
        return CallBuiltin(e.builtin, args);
    }

    void Exec(const Block& block, Frame& f) {
        for (const Stmt& s : block) {
            if (f.exiting)
                return;
            if (++statements > kMaxStatements)
                throw Runaway{};
            try {
                Do(s, f);
            } catch (const RunError& e) {
                if (!f.resumeNext)
                    throw;
                SetError(e.number, e.message);
            }
        }
    }

    void Do(const Stmt& s, Frame& f) {
        switch (s.type) {
        case Stmt::Type::Assign: {
            Value v = Eval(*s.value, f);
            Kind kind;
            Value* target = Ref(s.target->slot, f, &kind);
            *target = Convert(v, kind);
            return;
        }
        case Stmt::Type::SetProperty: host.SetProperty(s.name, s.member, Eval(*s.value, f)); return;
        case Stmt::Type::SetErr: {
            int32_t n = ToLong(Eval(*s.value, f));
            SetError(n, n == 0 ? "" : ErrorText(n));
            return;
        }
        case Stmt::Type::Call: Call(s.procedure, s.args, f); return;
        case Stmt::Type::Method: {
            std::vector<Value> args;
            for (const ExprPtr& arg : s.args)
                args.push_back(Eval(*arg, f));
            host.CallMethod(s.name, s.member, args);
            return;
        }
        case Stmt::Type::If:
            for (const auto& [condition, body] : s.branches) {
                if (!condition || IsTrue(Eval(*condition, f))) {
                    Exec(body, f);
                    return;
                }
            }
            return;
        case Stmt::Type::MsgBox: {
            std::string text = ToText(Eval(*s.args[0], f));
            int buttons = s.args.size() > 1 ? ToLong(Eval(*s.args[1], f)) : 0;
            std::string title = s.args.size() > 2 ? ToText(Eval(*s.args[2], f)) : "";
            host.MessageBox(text, buttons, title);
            return;
        }
        case Stmt::Type::Beep: host.Beep(); return;
        case Stmt::Type::Exit: f.exiting = true; return;
        case Stmt::Type::OnErrorResumeNext:
        case Stmt::Type::OnErrorGoto0:
            f.resumeNext = s.type == Stmt::Type::OnErrorResumeNext;
            SetError(0, "");
            return;
        case Stmt::Type::Dim: return;
        }
    }
};

Machine::Machine(const Program& program, Host& host)
    : impl_(std::make_unique<Impl>(program, host)) {}

Machine::~Machine() = default;

std::optional<RunError> Machine::Run(int procedure, std::vector<Value>* args) {
    if (procedure < 0 || static_cast<size_t>(procedure) >= impl_->program.procedures.size())
        return std::nullopt;
    const Procedure& p = impl_->program.procedures[static_cast<size_t>(procedure)];
    if (!p.runnable)
        return std::nullopt;
    std::vector<Value> none;
    std::vector<Value>& given = args ? *args : none;
    if (given.size() != p.params.size())
        return RunError{kErrWrongArguments, ErrorText(kErrWrongArguments)};
    const bool outermost = impl_->depth == 0;
    if (outermost) {
        impl_->statements = 0;
        impl_->SetError(0, "");
    }
    try {
        std::vector<Value*> refs;
        std::vector<Kind> kinds;
        for (size_t i = 0; i < given.size(); ++i) {
            given[i] = Convert(given[i], p.params[i].kind);
            refs.push_back(&given[i]);
            kinds.push_back(p.params[i].kind);
        }
        impl_->Invoke(p, refs, kinds);
    } catch (const RunError& e) {
        return e;
    } catch (const Runaway&) {
        // Raised inside an event the code caused: the count stays spent, so the outermost
        // call ends at its next statement (never unwinding through the host or the control).
        return RunError{kErrOutOfStack, ErrorText(kErrOutOfStack)};
    }
    return std::nullopt;
}

Value Machine::Evaluate(std::string_view expression, RunError* error) {
    std::vector<Warning> warnings;
    Program program =
        Compile("Function F ()\nF = " + std::string(expression) + "\nEnd Function\n", 1, &warnings);
    if (!warnings.empty()) {
        *error = RunError{-1, warnings[0].message};
        return {};
    }
    NoHost host;
    Machine machine(program, host);
    Impl& m = *machine.impl_;
    try {
        return m.Invoke(program.procedures[0], {}, {});
    } catch (const RunError& e) {
        *error = e;
    }
    return {};
}

} // namespace veskot::basic
