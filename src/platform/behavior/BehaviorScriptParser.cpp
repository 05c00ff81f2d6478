/*
 * Turns the text of a script into a flat array of nodes in two passes: the whole text is first cut
 * into tokens, then a recursive descent reads them, each method handing the index of the node it
 * built up to its caller. Operands are added before the node that uses them, so the last node
 * added for a statement is its top. Both passes share the token list, a cursor that moves only
 * forward, and one error slot that keeps the first failure. The tokens view the source text, which
 * must stay alive until Parse returns.
 */
#include "platform/behavior/BehaviorScriptParser.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <span>
#include <utility>

namespace engine {
namespace {

using Op = ScriptNode::Op;

// Running a script goes down its nodes one call each: no text may nest deeper, nor hold more
// nodes (a long row of '+' is as deep as it is long).
constexpr int kMaxDepth = 64;
constexpr size_t kMaxNodes = 4096;

// Longest first, so that ":=" is not read as ':' and '='.
constexpr std::string_view kSymbols[] = {":=", "+=", "-=", "*=", "/=", "==", "!=", "<=", ">=", "&&",
                                         "||", "..", "+",  "-",  "*",  "/",  "<",  ">",  "!",  "~",
                                         "&",  "|",  "^",  "?",  ":",  "(",  ")",  ";",  "="};

// The Op here is a tag for _statement: Create stands for itself, the others end up in the node's
// compound field, where Literal means a plain '=' with no arithmetic.
constexpr std::pair<std::string_view, Op> kAssignments[] = {
    {":=", Op::Create},   {"=", Op::Literal},   {"+=", Op::Add},
    {"-=", Op::Subtract}, {"*=", Op::Multiply}, {"/=", Op::Divide},
};

struct BinaryOperator {
    std::string_view symbol;
    Op op;
};

constexpr BinaryOperator kOr[] = {{"||", Op::Or}};
constexpr BinaryOperator kAnd[] = {{"&&", Op::And}};
constexpr BinaryOperator kBitOr[] = {{"|", Op::BitOr}};
constexpr BinaryOperator kBitXor[] = {{"^", Op::BitXor}};
constexpr BinaryOperator kBitAnd[] = {{"&", Op::BitAnd}};
constexpr BinaryOperator kConcat[] = {{"..", Op::Concat}};
constexpr BinaryOperator kSum[] = {{"+", Op::Add}, {"-", Op::Subtract}};

// Binary operators from the loosest to the tightest; comparisons (chained, see _comparison)
// sit between && and |, and * and / bind tightest.
constexpr std::span<const BinaryOperator> kLevels[] = {kOr,     kAnd,    {},      kBitOr,
                                                       kBitXor, kBitAnd, kConcat, kSum};
constexpr size_t kLevelCount = std::size(kLevels);
constexpr size_t kComparisonLevel = 2;

constexpr BinaryOperator kComparisons[] = {
    {"==", Op::Equal},     {"!=", Op::NotEqual}, {"<", Op::Less},
    {"<=", Op::LessEqual}, {">", Op::Greater},   {">=", Op::GreaterEqual},
};

// '@' may only open a name, so "@hp" is one name but "a@b" splits into two. The cast is needed
// because the ctype functions are undefined for negative char values, which bytes above 127 can
// be.
bool IsNameStart(char c) {
    return std::isalpha(static_cast<unsigned char>(c)) || c == '_' || c == '@';
}

bool IsNameChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

bool IsDigit(char c) {
    return std::isdigit(static_cast<unsigned char>(c)) != 0;
}

}  // namespace

// A parser serves one call: neither the tokens nor the cursor are reset. Nodes and literals are
// appended to `out`, whose indices count from its start, and after a failure it may hold part of a
// script.
bool BehaviorScriptParser::Parse(BehaviorScript& out) {
    _script = &out;
    if (!_tokenize()) {
        return false;
    }
    if (_peek().kind == TokenKind::End) {
        return _fail("the script is empty", _peek());
    }
    // The error is checked as well because _add can record that the script is too long without
    // stopping the descent.
    return _statements(out.root) && _error.empty();
}

bool BehaviorScriptParser::_tokenize() {
    size_t at = 0;
    while (at < _text.size()) {
        const char c = _text[at];
        if (std::isspace(static_cast<unsigned char>(c))) {
            ++at;
            continue;
        }
        const size_t start = at;
        // A sign is never part of a number: "a-1" gives the tokens a, - and 1, and "-1" becomes a
        // Negate node over a literal. A number must also open with a digit, so ".5" is refused.
        if (IsDigit(c)) {
            if (!_readNumber(at)) {
                return false;
            }
        } else if (c == '\'' || c == '"') {
            if (!_readText(at)) {
                return false;
            }
        } else if (IsNameStart(c)) {
            for (++at; at < _text.size() && IsNameChar(_text[at]); ++at) {
            }
            _tokens.push_back({TokenKind::Name, _text.substr(start, at - start), start + 1});
        } else {
            const auto symbol =
                std::find_if(std::begin(kSymbols), std::end(kSymbols),
                             [&](std::string_view s) { return _text.substr(at).starts_with(s); });
            if (symbol == std::end(kSymbols)) {
                return _fail("unexpected '" + std::string(1, c) + "'", {TokenKind::End, {}, start + 1});
            }
            at += symbol->size();
            _tokens.push_back({TokenKind::Symbol, *symbol, start + 1});
        }
    }
    // The closing End token lets _peek read without a bounds check: the cursor moves only past
    // tokens of other kinds, so it can reach this one but not pass it.
    _tokens.push_back({TokenKind::End, {}, _text.size() + 1});
    return true;
}

// 12, 0.5, 1e3, 2.5E-2, 0x1F: a point counts only before a digit, so "1..2" joins 1 and 2.
bool BehaviorScriptParser::_readNumber(size_t& at) {
    const size_t start = at;
    const auto digits = [&](auto accept) {
        while (at < _text.size() && accept(_text[at])) {
            ++at;
        }
    };
    if (_text.substr(at).starts_with("0x") || _text.substr(at).starts_with("0X")) {
        at += 2;
        digits([](char c) { return std::isxdigit(static_cast<unsigned char>(c)) != 0; });
    } else {
        digits(IsDigit);
        if (at + 1 < _text.size() && _text[at] == '.' && IsDigit(_text[at + 1])) {
            ++at;
            digits(IsDigit);
        }
        if (at < _text.size() && (_text[at] == 'e' || _text[at] == 'E')) {
            const size_t mark = at++;
            if (at < _text.size() && (_text[at] == '+' || _text[at] == '-')) {
                ++at;
            }
            if (at >= _text.size() || !IsDigit(_text[at])) {
                at = mark;  // not an exponent after all
            }
            digits(IsDigit);
        }
    }
    // A number must not run into a name: "12abc" fails as '12a', showing the text up to the first
    // character that does not fit. "2e" ends here too, once the cursor has gone back to its 'e'.
    if (at < _text.size() && IsNameChar(_text[at])) {
        return _fail("bad number '" + std::string(_text.substr(start, at + 1 - start)) + "'",
                     {TokenKind::End, {}, start + 1});
    }
    _tokens.push_back({TokenKind::Number, _text.substr(start, at - start), start + 1});
    return true;
}

// There are no escapes: the text ends at the next quote of the same kind as the opening one, so a
// single quote can stand inside double quotes. The token leaves both quotes out, while its column
// points at the opening one.
bool BehaviorScriptParser::_readText(size_t& at) {
    const size_t start = at;
    const size_t end = _text.find(_text[at], at + 1);
    if (end == std::string_view::npos) {
        return _fail("the text has no closing quote", {TokenKind::End, {}, start + 1});
    }
    _tokens.push_back({TokenKind::Text, _text.substr(start + 1, end - start - 1), start + 1});
    at = end + 1;
    return true;
}

bool BehaviorScriptParser::_statements(uint32_t& out) {
    if (!_statement(out)) {
        return false;
    }
    while (_accept(";")) {
        if (_peek().kind == TokenKind::End) {
            break;  // a closing ';'
        }
        uint32_t next = 0;
        if (!_statement(next)) {
            return false;
        }
        // Statements nest to the left: "a; b; c" becomes Statements(Statements(a, b), c), so the
        // root is the last pair and its second node gives the result.
        out = _add({Op::Statements, out, next});
    }
    // Catches what no rule consumed, such as the 2 in "1 2" or a stray ')'.
    if (_peek().kind != TokenKind::End) {
        return _fail("unexpected '" + std::string(_peek().text) + "'", _peek());
    }
    return true;
}

bool BehaviorScriptParser::_statement(uint32_t& out) {
    const Token& name = _peek();
    // Looks one token past the name to tell "hp = 3" from an expression such as "hp == 3". The
    // clamp makes this the End token again when the cursor already stands on it.
    const Token& after = _tokens[std::min(_next + 1, _tokens.size() - 1)];
    for (const auto& [symbol, operation] : kAssignments) {
        if (name.kind != TokenKind::Name || after.kind != TokenKind::Symbol || after.text != symbol) {
            continue;
        }
        // _primary tries enum names before entries, so an entry written under this name would be
        // hidden by the enum when read back.
        if (BehaviorRegistry::FindEnum(name.text)) {
            return _fail("'" + std::string(name.text) + "' is an enum name and cannot be assigned", name);
        }
        _next += 2;
        uint32_t value = 0;
        if (!_expression(value)) {
            return false;
        }
        // "hp -= 2" becomes an Assign node with the slot of hp in a, the node of 2 in b and
        // Subtract in compound. The value is read first, so names on the right are resolved before
        // the one on the left.
        ScriptNode node{operation == Op::Create ? Op::Create : Op::Assign, _resolve(name.text), value};
        node.compound = operation == Op::Create ? Op::Literal : operation;
        out = _add(node);
        return true;
    }
    return _expression(out);
}

// Counts one level for the statement itself and one for each bracket or branch of a choice inside
// it, so 63 nested brackets pass and 64 fail. The count is not restored on failure, as the whole
// parse then ends.
bool BehaviorScriptParser::_expression(uint32_t& out) {
    if (++_depth > kMaxDepth) {
        return _fail("the script nests too deeply", _peek());
    }
    const bool read = _choice(out);
    --_depth;
    return read;
}

bool BehaviorScriptParser::_choice(uint32_t& out) {
    if (!_binary(0, out)) {
        return false;
    }
    if (!_accept("?")) {
        return true;
    }
    ScriptNode node{Op::Choose, out};
    // Both branches are full expressions, which makes choices nest to the right: "a ? 1 : b ? 2 :
    // 3" reads as a ? 1 : (b ? 2 : 3).
    if (!_expression(node.b) || !_expect(":") || !_expression(node.c)) {
        return false;
    }
    out = _add(node);
    return true;
}

// Reads one level of precedence by reading its operands at the next tighter level, down to '*' and
// '/' past the end of kLevels. Each operator found takes the result so far as its left side, so
// "10 - 4 - 3" is (10 - 4) - 3 = 3.
bool BehaviorScriptParser::_binary(size_t level, uint32_t& out) {
    if (level == kLevelCount) {
        if (!_unary(out)) {
            return false;
        }
        while (_peek().kind == TokenKind::Symbol && (_peek().text == "*" || _peek().text == "/")) {
            const Op op = _peek().text == "*" ? Op::Multiply : Op::Divide;
            ++_next;
            uint32_t right = 0;
            if (!_unary(right)) {
                return false;
            }
            out = _add({op, out, right});
        }
        return true;
    }
    if (level == kComparisonLevel) {
        return _comparison(out);
    }
    if (!_binary(level + 1, out)) {
        return false;
    }
    for (bool more = true; more;) {
        more = false;
        for (const auto& [symbol, op] : kLevels[level]) {
            // Tokens are compared whole, so '|' does not match the first half of "||".
            if (_accept(symbol)) {
                uint32_t right = 0;
                if (!_binary(level + 1, right)) {
                    return false;
                }
                out = _add({op, out, right});
                more = true;
                break;
            }
        }
    }
    return true;
}

// a < b < c holds when a < b and b < c.
bool BehaviorScriptParser::_comparison(uint32_t& out) {
    if (!_binary(kComparisonLevel + 1, out)) {
        return false;
    }
    uint32_t left = out;
    bool chained = false;
    for (bool more = true; more;) {
        more = false;
        for (const auto& [symbol, op] : kComparisons) {
            if (_peek().kind == TokenKind::Symbol && _peek().text == symbol) {
                ++_next;
                uint32_t right = 0;
                if (!_binary(kComparisonLevel + 1, right)) {
                    return false;
                }
                // The middle operand is one node used by both pairs. "1 < 2 < 3" gives node 0 (1),
                // node 1 (2), node 2 Less(0, 1), node 3 (3), node 4 Less(1, 3) and node 5 And(2,
                // 4), which is the result.
                const uint32_t pair = _add({op, left, right});
                out = chained ? _add({Op::And, out, pair}) : pair;
                chained = true;
                left = right;
                more = true;
                break;
            }
        }
    }
    return true;
}

bool BehaviorScriptParser::_unary(uint32_t& out) {
    for (const auto& [symbol, op] :
         {std::pair{"-", Op::Negate}, std::pair{"!", Op::Not}, std::pair{"~", Op::BitNot}}) {
        if (_accept(symbol)) {
            // A row of prefixes such as "!!!!a" recurses without passing through _expression, so
            // it has to count against the same depth limit here.
            if (++_depth > kMaxDepth) {
                return _fail("the script nests too deeply", _peek());
            }
            uint32_t operand = 0;
            const bool read = _unary(operand);
            --_depth;
            out = _add({op, operand});
            return read;
        }
    }
    return _primary(out);
}

bool BehaviorScriptParser::_primary(uint32_t& out) {
    const Token token = _peek();
    switch (token.kind) {
        case TokenKind::Number:
            ++_next;
            return _number(token, out);
        case TokenKind::Text:
            ++_next;
            out = _add({Op::Literal, _literal(BehaviorValue::String(std::string(token.text)))});
            return true;
        case TokenKind::Name:
            ++_next;
            if (token.text == "true" || token.text == "false") {
                out = _add({Op::Literal, _literal(BehaviorValue::Bool(token.text == "true"))});
            } else if (const std::optional<int64_t> named = BehaviorRegistry::FindEnum(token.text)) {
                out = _add({Op::Literal, _literal(BehaviorValue::Number(static_cast<double>(*named)))});
            } else {
                out = _add({Op::Entry, _resolve(token.text)});
            }
            return true;
        case TokenKind::Symbol:
            if (_accept("(")) {
                return _expression(out) && _expect(")");
            }
            return _fail("unexpected '" + std::string(token.text) + "'", token);
        case TokenKind::End:
            break;
    }
    return _fail("an expression is missing", token);
}

bool BehaviorScriptParser::_number(const Token& token, uint32_t& out) {
    const std::string_view text = token.text;
    double value = 0;
    std::from_chars_result read{};
    if (text.starts_with("0x") || text.starts_with("0X")) {
        uint64_t whole = 0;
        // from_chars takes no "0x" prefix, so it is skipped: "0x1F" is read as 1F in base 16,
        // giving 31. A bare "0x" leaves no digits and fails below, as do hex values over 64 bits
        // and decimals outside the range of a double, such as 1e999.
        read = std::from_chars(text.data() + 2, text.data() + text.size(), whole, 16);
        value = static_cast<double>(whole);
    } else {
        read = std::from_chars(text.data(), text.data() + text.size(), value);
    }
    if (read.ec != std::errc() || read.ptr != text.data() + text.size()) {
        return _fail("bad number '" + std::string(text) + "'", token);
    }
    out = _add({Op::Literal, _literal(BehaviorValue::Number(value))});
    return true;
}

bool BehaviorScriptParser::_accept(std::string_view symbol) {
    if (_peek().kind == TokenKind::Symbol && _peek().text == symbol) {
        ++_next;
        return true;
    }
    return false;
}

bool BehaviorScriptParser::_expect(std::string_view symbol) {
    return _accept(symbol) || _fail("'" + std::string(symbol) + "' is missing", _peek());
}

uint32_t BehaviorScriptParser::_add(ScriptNode node) {
    if (_script->nodes.size() >= kMaxNodes) {
        // The error is recorded but the node is still added, so the index returned is valid and
        // callers need no check; Parse reports the failure at the end.
        _fail("the script is longer than " + std::to_string(kMaxNodes) + " terms", _peek());
    }
    _script->nodes.push_back(node);
    return static_cast<uint32_t>(_script->nodes.size() - 1);
}

uint32_t BehaviorScriptParser::_literal(BehaviorValue value) {
    _script->literals.push_back(std::move(value));
    return static_cast<uint32_t>(_script->literals.size() - 1);
}

// Keeps the first error, since callers may report another while they unwind. Returns false so that
// a caller can fail and return in one statement.
bool BehaviorScriptParser::_fail(const std::string& what, const Token& at) {
    if (_error.empty()) {
        _error = what + " at column " + std::to_string(at.column);
    }
    return false;
}

}  // namespace engine
