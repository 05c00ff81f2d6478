#pragma once
// A script of a tree (a Script node's code, a precondition such as `_skipIf`): statements
// parted by ';' over the tree's blackboard, the value of the last one its result.
//
//   counter := 0; counter += 1        assignment: ':=' makes or sets an entry, '=' sets one
//                                     that exists (a port names it, or it holds a value);
//                                     also +=, -=, *=, /=
//   (hp - 10) * 2 / 3                 arithmetic on numbers; '+' joins two texts
//   'ready' .. count                  '..' joins any two values as text
//   a == b, a != b, <, <=, >, >=      comparison, as numbers when both read as numbers, else
//                                     as text; a < b < c holds when both pairs do
//   a && b, a || b, !a                truth values (true/false, numbers: 0 is false)
//   flags & 4, a | b, a ^ b, ~a       bits of whole numbers
//   done ? 'yes' : 'no'               choice
//   true, false, 12, 0.5, 1e3, 0x1F, 'text' or "text", names of entries ("@name" for the
//   main tree's entry) and enum names registered by the game (they win over entries).
//
// Names are found when the tree is read, so running a script looks nothing up.

#include "platform/behavior/Blackboard.h"

#include <cstdint>
#include <string>
#include <vector>

namespace engine {

struct ScriptNode {
    enum class Op : uint8_t {
        Literal,  ///< literals[a]
        Entry,    ///< the value of slot a
        Negate,
        Not,
        BitNot,  ///< of node a
        Add,
        Subtract,
        Multiply,
        Divide,
        Concat,
        BitAnd,
        BitOr,
        BitXor,
        Equal,
        NotEqual,
        Less,
        LessEqual,
        Greater,
        GreaterEqual,  ///< of nodes a and b
        And,
        Or,          ///< of nodes a and b, b only when a does not decide
        Choose,      ///< node a ? node b : node c
        Create,      ///< slot a := node b
        Assign,      ///< slot a = node b, and the compound forms after it with c the operation
        Statements,  ///< node a, then node b
    };
    Op op = Op::Literal;
    uint32_t a = 0;
    uint32_t b = 0;
    uint32_t c = 0;  ///< Choose: the node for false
    /// Assign: Add, Subtract, Multiply or Divide for +=, -=, *=, /=; Literal for '='.
    Op compound = Op::Literal;
};

struct BehaviorScript {
    std::vector<ScriptNode> nodes;
    std::vector<BehaviorValue> literals;
    uint32_t root = 0;
};

/// Runs `script` on `blackboard`: true with its value in `result`, or false with why ("'hp'
/// holds nothing", "division by zero") and the entries written up to there kept.
bool RunBehaviorScript(const BehaviorScript& script, Blackboard& blackboard, BehaviorValue& result,
                       std::string& why);

}  // namespace engine
