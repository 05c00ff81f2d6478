#pragma once
// Reads the text of a tree script (see BehaviorScript.h) into its nodes.

#include "platform/behavior/BehaviorScript.h"

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class BehaviorScriptParser {
public:
    /// The slot of an entry name ("hp", "@hp") as the tree that holds the script sees it.
    using Resolver = std::function<uint32_t(std::string_view name)>;

    BehaviorScriptParser(std::string_view text, Resolver resolve)
        : _text(text), _resolve(std::move(resolve)) {}

    /// The script in `out`; false with Error() ("expected ')' at column 9") when the text is
    /// none.
    bool Parse(BehaviorScript& out);
    const std::string& Error() const { return _error; }

private:
    enum class TokenKind : uint8_t { Number, Text, Name, Symbol, End };
    struct Token {
        TokenKind kind = TokenKind::End;
        std::string_view text;
        size_t column = 0;  ///< from 1
    };

    bool _tokenize();
    bool _readNumber(size_t& at);
    bool _readText(size_t& at);
    bool _statements(uint32_t& out);
    bool _statement(uint32_t& out);
    bool _expression(uint32_t& out);
    bool _choice(uint32_t& out);
    bool _binary(size_t level, uint32_t& out);
    bool _comparison(uint32_t& out);
    bool _unary(uint32_t& out);
    bool _primary(uint32_t& out);
    bool _number(const Token& token, uint32_t& out);

    const Token& _peek() const { return _tokens[_next]; }
    bool _accept(std::string_view symbol);
    bool _expect(std::string_view symbol);
    uint32_t _add(ScriptNode node);
    uint32_t _literal(BehaviorValue value);
    bool _fail(const std::string& what, const Token& at);

    std::string_view _text;
    Resolver _resolve;
    std::vector<Token> _tokens;
    size_t _next = 0;
    int _depth = 0;  ///< of nested expressions, bounded so that no text can exhaust the stack
    BehaviorScript* _script = nullptr;
    std::string _error;
};

}  // namespace engine
