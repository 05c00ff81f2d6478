/*
 * Runs a parsed script by walking its node tree recursively from the root. Nodes refer to one
 * another, to literals and to blackboard slots by index, and each evaluation leaves its value in
 * `out`. Assignments write to the blackboard as they are reached. The first failure stores its
 * reason in the shared `why` and stops the run by returning false through all the callers; entries
 * written before that keep their new values.
 */
#include "platform/behavior/BehaviorScript.h"

#include <cmath>
#include <cstdint>
#include <optional>

namespace engine {
namespace {

using Op = ScriptNode::Op;

// Bit operations need integers, while numbers here are doubles. 6.0 gives 6; 2.5, a value that is
// no number, or one beyond 2^53 either way gives none.
std::optional<int64_t> WholeNumber(const BehaviorValue& value) {
    const std::optional<double> number = BehaviorNumber(value);
    constexpr double kLimit = 9007199254740992.0;  // 2^53: every whole number below is exact
    if (!number || std::trunc(*number) != *number || std::fabs(*number) > kLimit) {
        return std::nullopt;
    }
    return static_cast<int64_t>(*number);
}

bool IsOrdering(Op op) {
    return op == Op::Less || op == Op::LessEqual || op == Op::Greater || op == Op::GreaterEqual;
}

// Names operators for error messages. Equality and joining need no text, because _binary finishes
// them before it can fail.
const char* OperatorName(Op op) {
    switch (op) {
        case Op::Add:
            return "+";
        case Op::Subtract:
            return "-";
        case Op::Multiply:
            return "*";
        case Op::Divide:
            return "/";
        case Op::BitAnd:
            return "&";
        case Op::BitOr:
            return "|";
        case Op::BitXor:
            return "^";
        case Op::Less:
            return "<";
        case Op::LessEqual:
            return "<=";
        case Op::Greater:
            return ">";
        case Op::GreaterEqual:
            return ">=";
        default:
            return "?";
    }
}

// One run of one script. It holds only references, so the script, the blackboard and the reason
// text must outlive it.
class ScriptRun {
public:
    ScriptRun(const BehaviorScript& script, Blackboard& blackboard, std::string& why)
        : _script(script), _blackboard(blackboard), _why(why) {}

    // `out` doubles as working storage: operands are evaluated into it and then replaced by the
    // result, so it means nothing after a false return.
    bool Evaluate(uint32_t index, BehaviorValue& out) {
        const ScriptNode& node = _script.nodes[index];
        switch (node.op) {
            case Op::Literal:
                out = _script.literals[node.a];
                return true;
            case Op::Entry:
                return _read(node.a, out);
            case Op::Negate:
            case Op::Not:
            case Op::BitNot:
                // && keeps the operator from being applied to an operand that failed.
                return Evaluate(node.a, out) && _unary(node.op, out);
            case Op::And:
            case Op::Or:
                return _logical(node, out);
            case Op::Choose:
                return _choose(node, out);
            case Op::Create:
            case Op::Assign:
                return _assign(node, out);
            case Op::Statements:
                // The left value is overwritten by the right one, so a series of statements yields
                // the value of its last. If the left fails, the right does not run.
                return Evaluate(node.a, out) && Evaluate(node.b, out);
            default: {
                // The left operand is already in `out`, so the right one needs a place of its own.
                // Left is evaluated first, so its assignments are visible to the right.
                BehaviorValue right;
                return Evaluate(node.a, out) && Evaluate(node.b, right) && _binary(node.op, out, right);
            }
        }
    }

private:
    // Returns false so that a check can be written as `ok || _fail(...)`.
    bool _fail(std::string why) {
        _why = std::move(why);
        return false;
    }

    bool _read(uint32_t slot, BehaviorValue& out) {
        out = _blackboard.Value(slot);
        // Reading an empty entry is an error and not a 0 or false, so a script cannot go on with a
        // value nobody set.
        return !out.IsEmpty() || _fail("'" + _blackboard.Slot(slot).name + "' holds nothing");
    }

    std::optional<bool> _truth(const BehaviorValue& value) {
        const std::optional<bool> truth = BehaviorTruth(value);
        if (!truth) {
            _fail(DescribeBehaviorValue(value) + " is not true or false");
        }
        return truth;
    }

    bool _unary(Op op, BehaviorValue& value) {
        if (op == Op::Not) {
            const std::optional<bool> truth = _truth(value);
            value = BehaviorValue::Bool(truth && !*truth);
            return truth.has_value();
        }
        if (op == Op::BitNot) {
            const std::optional<int64_t> whole = WholeNumber(value);
            // The result goes back to a double: ~5 gives -6.
            value = BehaviorValue::Number(whole ? static_cast<double>(~*whole) : 0);
            return whole || _fail("~ needs a whole number");
        }
        const std::optional<double> number = BehaviorNumber(value);
        value = BehaviorValue::Number(number ? -*number : 0);
        return number || _fail("- needs a number, not " + DescribeBehaviorValue(value));
    }

    bool _logical(const ScriptNode& node, BehaviorValue& out) {
        if (!Evaluate(node.a, out)) {
            return false;
        }
        std::optional<bool> truth = _truth(out);
        // For And a false left side decides (false != true), for Or a true one (true != false).
        // The right side is then not evaluated, and its assignments do not happen.
        if (truth && *truth != (node.op == Op::And)) {
            out = BehaviorValue::Bool(*truth);
            return true;  // decided without the right side
        }
        if (!truth || !Evaluate(node.b, out)) {
            return false;
        }
        // Here the left side was neutral, so the right side's truth is the whole result. It is
        // stored as a bool even if the operand was another kind of value.
        truth = _truth(out);
        out = BehaviorValue::Bool(truth.value_or(false));
        return truth.has_value();
    }

    bool _choose(const ScriptNode& node, BehaviorValue& out) {
        if (!Evaluate(node.a, out)) {
            return false;
        }
        const std::optional<bool> truth = _truth(out);
        // Only the chosen branch runs, so the other may contain assignments or errors without
        // effect.
        return truth && Evaluate(*truth ? node.b : node.c, out);
    }

    bool _assign(const ScriptNode& node, BehaviorValue& out) {
        const BlackboardSlot& slot = _blackboard.Slot(node.a);
        // Plain assignment needs an entry that is declared or already holds something, which
        // catches misspelt names; := skips this test. It comes before the right side is evaluated,
        // so a refused assignment causes no writes there.
        if (node.op == Op::Assign && !slot.declared && _blackboard.Value(node.a).IsEmpty()) {
            return _fail("'" + slot.name + "' does not exist yet; make it with :=");
        }
        if (!Evaluate(node.b, out)) {
            return false;
        }
        // Literal in `compound` marks a plain assignment; another operator means a form such as x
        // -= 3. With x at 10, `out` holds 3, `current` 10, and _binary leaves 7 in `current`. The
        // entry is read after the right side has run, so a change made there counts.
        if (node.compound != Op::Literal) {
            BehaviorValue current;
            if (!_read(node.a, current) || !_binary(node.compound, current, out)) {
                return false;
            }
            out = std::move(current);
        }
        std::string why;
        // `out` keeps the assigned value, so an assignment can itself be used as an operand.
        return _blackboard.Set(node.a, out, why) || _fail(why);
    }

    // `left` op `right`, the result in `left`.
    bool _binary(Op op, BehaviorValue& left, const BehaviorValue& right) {
        using Kind = BehaviorValue::Kind;
        // Two strings are joined before anything is read as a number, so "1" + "2" gives "12". If
        // one side of + is not a string, it falls through to the addition of numbers.
        if (op == Op::Concat || (op == Op::Add && left.kind == Kind::String && right.kind == Kind::String)) {
            left = BehaviorValue::String(BehaviorText(left) + BehaviorText(right));
            return true;
        }
        const std::optional<double> x = BehaviorNumber(left);
        const std::optional<double> y = BehaviorNumber(right);
        if (op == Op::Equal || op == Op::NotEqual) {
            // If both sides read as numbers, their values are compared. Otherwise both the kind
            // and the text must match, so values of different kinds are unequal and not an error.
            const bool equal =
                x && y ? *x == *y : left.kind == right.kind && BehaviorText(left) == BehaviorText(right);
            // One line serves both operators: for NotEqual the right-hand comparison is false,
            // which inverts `equal`.
            left = BehaviorValue::Bool(equal == (op == Op::Equal));
            return true;
        }
        if (!x || !y) {
            // Strings are ordered by their characters, and only if at least one of them does not
            // read as a number: "apple" < "pear" compares negative and is true.
            if (IsOrdering(op) && left.kind == Kind::String && right.kind == Kind::String) {
                left = BehaviorValue::Bool(_ordered(op, left.text.compare(right.text)));
                return true;
            }
            return _fail(std::string("cannot apply ") + OperatorName(op) + " to " +
                         DescribeBehaviorValue(left) + " and " + DescribeBehaviorValue(right));
        }
        return _numbers(op, *x, *y, left);
    }

    bool _numbers(Op op, double x, double y, BehaviorValue& out) {
        switch (op) {
            case Op::Add:
                out = BehaviorValue::Number(x + y);
                return true;
            case Op::Subtract:
                out = BehaviorValue::Number(x - y);
                return true;
            case Op::Multiply:
                out = BehaviorValue::Number(x * y);
                return true;
            case Op::Divide:
                // The division is not carried out for 0; `out` gets 0 and the script fails.
                out = BehaviorValue::Number(y != 0 ? x / y : 0);
                return y != 0 || _fail("division by zero");
            case Op::BitAnd:
            case Op::BitOr:
            case Op::BitXor:
                return _bits(op, x, y, out);
            default:
                // The operators left here are the four orderings. For 2 and 5 the order is -1,
                // which passes < and <= and fails > and >=.
                out = BehaviorValue::Bool(_ordered(op, x < y ? -1 : x > y ? 1 : 0));
                return true;
        }
    }

    bool _bits(Op op, double x, double y, BehaviorValue& out) {
        // Both operands must be whole before they are combined as 64-bit integers: 6 & 3 gives 2,
        // 6 | 3 gives 7 and 6 ^ 3 gives 5.
        const std::optional<int64_t> a = WholeNumber(BehaviorValue::Number(x));
        const std::optional<int64_t> b = WholeNumber(BehaviorValue::Number(y));
        if (!a || !b) {
            return _fail(std::string(OperatorName(op)) + " needs whole numbers");
        }
        const int64_t bits = op == Op::BitAnd ? (*a & *b) : op == Op::BitOr ? (*a | *b) : (*a ^ *b);
        out = BehaviorValue::Number(static_cast<double>(bits));
        return true;
    }

    // Whether `order` (negative, 0, positive: left before, equal to, after right) passes `op`.
    static bool _ordered(Op op, int order) {
        switch (op) {
            case Op::Less:
                return order < 0;
            case Op::LessEqual:
                return order <= 0;
            case Op::Greater:
                return order > 0;
            // Stands for GreaterEqual, the one ordering not named above; callers must pass an
            // ordering operator.
            default:
                return order >= 0;
        }
    }

    const BehaviorScript& _script;
    Blackboard& _blackboard;
    std::string& _why;
};

}  // namespace

// `result` is the value of the root node and is meaningful only on true; `why` is written only
// when something fails.
bool RunBehaviorScript(const BehaviorScript& script, Blackboard& blackboard, BehaviorValue& result,
                       std::string& why) {
    return ScriptRun(script, blackboard, why).Evaluate(script.root, result);
}

}  // namespace engine
