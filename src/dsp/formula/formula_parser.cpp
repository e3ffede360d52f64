/*
 * Evaluates a formula text to one FormulaValue. A Parser walks the grammar with one token of
 * look-ahead and resolves each identifier as soon as the lexer delivers it. evaluate turns any
 * thrown error into a message with the character position and clears the value; check_result then
 * requires finite samples and a finite positive interval. EvaluateFormula runs with no binding, so
 * 'current' is 0. EvaluateFormulaForTrace binds 'current' to a name and also requires that the
 * samples and interval survive conversion to single precision.
 */
#include "dsp/formula/formula_parser.hpp"

#include <cmath>
#include <new>
#include <string>
#include <utility>

#include "dsp/formula/formula_arithmetic.hpp"
#include "dsp/formula/formula_function_table.hpp"
#include "dsp/formula/formula_lexer.hpp"
#include "dsp/formula/formula_names.hpp"

namespace kro {

namespace {

using formula::FormulaError;
using formula::Token;
using formula::TokenKind;

// Recursive descent over the grammar
//   expression = term { ("+" | "-") term }
//   term       = power { ("*" | "/" | "%") power }
//   power      = signed [ "^" power ]
//   signed     = [ "+" | "-" ] primary
//   primary    = "(" expression ")" | number | variable | function call
// with one token of look-ahead. Identifiers are resolved as soon as they
// are read: a variable fetches its value, a function parses its argument
// list and computes its result, so every value is known when the grammar
// reaches it and each operator runs once over whole series.
class Parser {
public:
    Parser(std::string_view text, std::string_view current, const FormulaSources& sources)
        : lexer_(text), sources_(sources), current_(current) {
        // Lower-cased so the bound name is matched the same way as the lexer's lower-cased
        // identifiers.
        for (char& c : current_)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }

    // The value of the formula; what follows the top-level expression is
    // ignored once it has been read.
    FormulaValue run() {
        // This loads the first token before the grammar starts. Tokens after the expression are
        // never parsed, but the one read as look-ahead is still resolved, so '1 foo' fails on the
        // unknown 'foo'.
        advance();
        return expression();
    }

private:
    // Bounds the recursion, so that no text can exhaust the stack.
    class Nesting {
    public:
        Nesting(Parser& p, std::size_t offset) : p_(p) {
            if (++p_.depth_ > kMaxNesting) {
                // The counter is undone here because a constructor that throws never runs its
                // destructor.
                --p_.depth_;
                throw FormulaError{"Formula nested too deeply", offset};
            }
        }
        ~Nesting() { --p_.depth_; }
        Nesting(const Nesting&) = delete;
        Nesting& operator=(const Nesting&) = delete;

    private:
        Parser& p_;
    };
    // Incremented by each expression, each '^' recursion and each function call, so every level of
    // nested calls uses two levels.
    static constexpr int kMaxNesting = 200;

    [[noreturn]] void fail(std::string_view message) const { throw FormulaError{std::string(message), token_.offset}; }

    void advance() {
        token_ = lexer_.next();
        has_value_ = false;
        if (token_.kind == TokenKind::Number) {
            value_ = FormulaValue::scalar(token_.number);
            has_value_ = true;
        } else if (token_.kind == TokenKind::Identifier) {
            // The name is moved out because resolving a function call advances through its
            // argument list, which overwrites token_ and value_. Restoring it afterwards makes the
            // identifier the look-ahead again, holding the call's value. By then the lexer already
            // stands after the closing ')', so the next advance reads what follows the call.
            Token name = std::move(token_);
            FormulaValue v = resolve(name);
            token_ = std::move(name);
            value_ = std::move(v);
            has_value_ = true;
        }
    }

    FormulaValue expression() {
        const Nesting nesting(*this, token_.offset);
        FormulaValue v = term();
        while (token_.is('+') || token_.is('-')) {
            const auto op = token_.is('+') ? formula::Operator::Add : formula::Operator::Subtract;
            advance();
            v = formula::combine(op, std::move(v), term());
        }
        return v;
    }

    FormulaValue term() {
        FormulaValue v = power();
        for (;;) {
            formula::Operator op;
            if (token_.is('*'))
                op = formula::Operator::Multiply;
            else if (token_.is('/'))
                op = formula::Operator::Divide;
            else if (token_.is('%'))
                op = formula::Operator::Remainder;
            else
                return v;
            advance();
            v = formula::combine(op, std::move(v), power());
        }
    }

    FormulaValue power() {
        FormulaValue v = signed_primary();
        // '^' binds right to left and below the sign: 2^3^2 is 2^9, and in -2^2 the base is -2.
        if (!token_.is('^')) return v;
        const std::size_t at = token_.offset;
        advance();
        const Nesting nesting(*this, at);
        const FormulaValue exponent = power();
        // raise updates v in place, and its error is reported at the '^'.
        if (const std::string error = formula::raise(v, exponent); !error.empty()) throw FormulaError{error, at};
        return v;
    }

    FormulaValue signed_primary() {
        // Only one sign is taken. In '--1' the second '-' reaches primary, which fails with
        // 'Error'.
        if (token_.is('+')) {
            advance();
            return primary();
        }
        if (token_.is('-')) {
            advance();
            FormulaValue v = primary();
            formula::negate(v);
            return v;
        }
        return primary();
    }

    FormulaValue primary() {
        if (has_value_) {
            FormulaValue v = std::move(value_);
            advance();
            return v;
        }
        if (token_.is('(')) {
            advance();
            FormulaValue v = expression();
            if (!token_.is(')')) fail("Absent )");
            advance();
            return v;
        }
        fail("Error");
    }

    FormulaValue resolve(const Token& name) {
        // Variable names are tried before functions, so a name that is both means the variable.
        if (const auto variable = formula::parse_variable_name(name.text, sources_)) return fetch(*variable, name);
        if (const formula::FunctionSpec* f = formula::find_function(name.text)) return call(*f, name);
        throw undefined(name.text, name.offset);
    }

    static FormulaError undefined(std::string_view name, std::size_t offset) {
        return FormulaError{"'" + std::string(name) + "' - undefined variables or function", offset};
    }

    FormulaValue fetch(const formula::VariableName& v, const Token& name) {
        using Kind = formula::VariableName::Kind;
        switch (v.kind) {
            case Kind::Constant: return FormulaValue::scalar(v.constant);
            case Kind::Current: {
                // With no binding, as when called from EvaluateFormula, 'current' is the scalar 0.
                if (current_.empty()) return FormulaValue::scalar(0);
                const auto bound = formula::parse_variable_name(current_, sources_);
                // The bound name may not be 'current' itself, which would recurse without end. An
                // unknown binding is reported at the 'current' token, under the bound name.
                if (!bound || bound->kind == Kind::Current) throw undefined(current_, name.offset);
                return fetch(*bound, name);
            }
            case Kind::DataSet: return checked(sources_.data_set(v.index), name);
            case Kind::Trace: return checked(sources_.trace(v.index, v.view), name);
            case Kind::Channel: return checked(sources_.channel(v.station, v.channel, v.view), name);
        }
        return FormulaValue::scalar(0);
    }

    static FormulaValue checked(FormulaValue v, const Token& name) {
        // Applied to every fetched source and every function result, so no value above kMaxSamples
        // ever reaches an operator.
        if (static_cast<long long>(v.count()) > formula::kMaxSamples)
            throw FormulaError{"'" + name.text + "' holds more than " + std::to_string(formula::kMaxSamples) +
                                   " samples",
                               name.offset};
        return v;
    }

    // The argument list of `f` after its name, then its result. Leaves the
    // closing ")" as the current token.
    FormulaValue call(const formula::FunctionSpec& f, const Token& name) {
        const Nesting nesting(*this, name.offset);
        formula::CallArgs args;
        args.function = f.name;
        args.offset = name.offset;
        advance();
        // This advance already resolves the next token if it is a name, so in 'sin x' the x is
        // fetched before the missing '(' is reported.
        if (!token_.is('(')) fail(f.no_open);
        switch (f.list) {
            case formula::ArgumentList::Fixed:
                // Each argument follows one advance, past '(' the first time and past ',' after
                // that. The expression stops at the separator, which is checked here.
                for (int i = 0; i < f.arguments; ++i) {
                    advance();
                    args.values.push_back(expression());
                    const bool last = i + 1 == f.arguments;
                    if (!last && !token_.is(',')) fail(f.bad_separator);
                    if (last && !token_.is(')')) fail(f.no_close);
                }
                break;
            case formula::ArgumentList::Kaiser:
                advance();
                args.values.push_back(expression());
                // One or two arguments; a second one has its own message when no ')' follows it.
                if (token_.is(',')) {
                    advance();
                    args.values.push_back(expression());
                    if (!token_.is(')')) fail(f.no_close_after_optional);
                } else if (!token_.is(')')) {
                    fail(f.no_close);
                }
                break;
            case formula::ArgumentList::TwoOptional: {
                advance();
                args.values.push_back(expression());
                if (!token_.is(',')) fail(f.bad_separator);
                advance();
                args.values.push_back(expression());
                constexpr std::size_t kKept = 4;
                bool closed = false;
                // After the two required arguments, at most three more tokens are examined. ')'
                // closes the list, ',' parses another argument (kept only while fewer than four
                // are held), and any other token is passed over. Example: f(a, b, c, d) uses its
                // three steps on ',', ',' and ')', keeping four arguments. f(a, b, c, d, e) spends
                // all three steps on two commas and the discarded e, never sees ')', and is
                // refused.
                for (int step = 0; step < 3 && !closed; ++step) {
                    if (token_.is(')')) {
                        closed = true;
                    } else if (token_.is(',')) {
                        advance();
                        FormulaValue optional = expression();
                        if (args.values.size() < kKept) args.values.push_back(std::move(optional));
                    } else {
                        advance();
                    }
                }
                if (!closed) fail(f.no_close);
                break;
            }
        }
        formula::Result r = f.compute(args);
        // A refused computation is reported at the function's name, not at the token where parsing
        // stopped.
        if (!r.ok()) throw FormulaError{std::move(r.error), name.offset};
        return checked(std::move(r.value), name);
    }

    formula::Lexer lexer_;
    const FormulaSources& sources_;
    std::string current_;
    Token token_;
    FormulaValue value_;  // the look-ahead's value when has_value_
    bool has_value_ = false;
    int depth_ = 0;
};

// What a finished result must be for a host to take it: finite samples and
// a finite positive interval.
std::string check_result(const FormulaValue& v) {
    // The index in the message counts from 0. An empty series passes when its interval is valid.
    for (std::size_t i = 0; i < v.count(); ++i)
        if (!std::isfinite(v.samples[i]))
            return "Sample " + std::to_string(i) + " of the result is not a finite number";
    if (!std::isfinite(v.dx) || v.dx <= 0) return "The sample interval of the result is not a positive number";
    return {};
}

// Evaluates, and answers the error text (empty on success).
std::string evaluate(std::string_view text, std::string_view current, const FormulaSources& sources,
                     FormulaValue& value) {
    try {
        value = Parser(text, current, sources).run();
    } catch (const FormulaError& e) {
        // Any failure leaves value empty, so a caller never sees a partial result. Exceptions
        // other than these two propagate.
        value = FormulaValue{};
        return formula::message_at(e.message, e.offset);
    } catch (const std::bad_alloc&) {
        value = FormulaValue{};
        return "Not enough memory to evaluate the formula";
    }
    std::string error = check_result(value);
    if (!error.empty()) value = FormulaValue{};
    return error;
}

}  // namespace

std::string EvaluateFormula(std::string_view text, FormulaValue& value, const FormulaSources& sources) {
    return evaluate(text, {}, sources, value);
}

TraceFormulaResult EvaluateFormulaForTrace(std::string_view text, std::string_view current_name,
                                           const FormulaSources& sources) {
    TraceFormulaResult result;
    FormulaValue value;
    result.error = evaluate(text, current_name, sources, value);
    if (!result.error.empty()) return result;
    result.samples.resize(value.count());
    for (std::size_t i = 0; i < value.count(); ++i) {
        // A sample that is finite as a double but not as a float, such as 1e39, is refused with
        // its index.
        result.samples[i] = static_cast<float>(value.samples[i]);
        if (!std::isfinite(result.samples[i])) {
            result.samples.clear();
            result.error = "Sample " + std::to_string(i) + " of the result is too large for single precision";
            return result;
        }
    }
    result.dx = static_cast<float>(value.dx);
    // Checked after conversion because a tiny positive interval, such as 1e-50, becomes 0 in
    // single precision.
    if (!std::isfinite(result.dx) || result.dx <= 0) {
        result.samples.clear();
        result.error = "The sample interval of the result does not fit single precision";
        return result;
    }
    // ok is set only after every check has passed; each failure returns with the samples cleared.
    result.ok = true;
    return result;
}

}  // namespace kro
