// Scripts over the blackboard: the language's values and operators, the Script nodes, the
// pre- and post-condition attributes, and bad scripts as load errors that name file and line.

#include "behavior/TreeCases.h"

#include "engine_interfaces/Log.h"

namespace {

using tree_cases::TreeCase;

// Puts the enum name TestRed into the registry with the value 7; the base fixture registers Step
// and owns the world the trees play in. The tests differ in what they look at: values and answers
// go through ExpectPlays, messages at run time through a log capture, and refused files through
// LoadError.
class ScriptTest : public tree_cases::TreeCaseTest {
protected:
    // Must be done before a tree is parsed, since the parser needs the name to refuse `TestRed :=
    // 1`, and `TestRed + 1` reads 8 through it.
    ScriptTest() { engine::BehaviorRegistry::RegisterEnum("TestRed", 7); }
};

// Each expression is assigned to x by a Script, and a Step then shows x, so results are compared
// as text: a number without a fraction shows as "7", a comparison as "true".
TEST_F(ScriptTest, ExpressionsComputeOverTheBlackboard) {
    // Division keeps fractions: 10 / 4 is 2.5, and minus -1 makes 3.5. Chained comparisons test
    // neighbours: `1 < 3 < 2` means 1 < 3 and 3 < 2, so false, where C would compare true with 2
    // and say true. The bit operators give 2, 7, 5 and -1, joined by `..` to "275-1"; 0x1F + 1e3
    // is 31 + 1000.
    const std::pair<const char*, const char*> cases[] = {
        {"1 + 2 * 3", "7"},
        {"(1 + 2) * 3", "9"},
        {"10 / 4 - -1", "3.5"},
        {"'ab' + 'cd'", "abcd"},
        {"'n=' .. 3 .. true", "n=3true"},
        {"3 > 2 && 2 > 1", "true"},
        {"1 < 2 < 3", "true"},
        {"1 < 3 < 2", "false"},
        {"!(1 == 1) || false", "false"},
        {"(6 & 3) .. (6 | 3) .. (6 ^ 3) .. ~0", "275-1"},
        {"0x1F + 1e3", "1031"},
        {"2 > 1 ? 'yes' : 'no'", "yes"},
        {"'5' == 5", "true"},
        {"'abc' == 5", "false"},
        {"'abc' < 'abd'", "true"},
        {"TestRed + 1", "8"},
    };
    for (const auto& [expression, value] : cases) {
        // The attribute stands in double quotes, so texts inside the expressions must use single
        // ones.
        ExpectPlays({std::string("<Sequence><Script code=\"x := ") + expression +
                         "\"/><Step id='a' show='{x}'/></Sequence>",
                     "", "S", std::string("a=") + value});
    }
}

// These scripts load without error and fail only when they run, so the tree answers F on its first
// tick. The empty journal also shows that no Step ticked, not even the one whose own _skipIf could
// not be computed.
TEST_F(ScriptTest, AScriptThatCannotRunFailsItsNodeAndSaysWhy) {
    const std::pair<const char*, const char*> cases[] = {
        {"<Script code=\"x := y + 1\"/>", "Behaviors/Case.xml:3 (Script): code: 'y' holds nothing"},
        {"<Script code=\"x := 1 / 0\"/>", "Behaviors/Case.xml:3 (Script): code: division by zero"},
        {"<Script code=\"x = 3\"/>",
         "Behaviors/Case.xml:3 (Script): code: 'x' does not exist yet; make it with :="},
        {"<Script code=\"x := 'a' - 1\"/>",
         "Behaviors/Case.xml:3 (Script): code: cannot apply - to 'a' and 1"},
        {"<ScriptCondition code=\"'maybe'\"/>",
         "Behaviors/Case.xml:3 (ScriptCondition): code: 'maybe' is not true or false"},
        // Entries keep the type of the ports that use them.
        {"<Sequence><Script code=\"n := 'many'\"/><Repeat num_cycles='{n}'><Step "
         "id='a'/></Repeat></Sequence>",
         "Behaviors/Case.xml:3 (Script): code: entry 'n' (int): 'many' is not a number"},
        {"<Step id='a' _skipIf=\"missing\"/>",
         "Behaviors/Case.xml:3 (Step): _skipIf: 'missing' holds nothing"},
    };
    for (const auto& [tree, message] : cases) {
        SCOPED_TRACE(tree);
        // Opened before the play, because the message is logged while ExpectPlays runs.
        engine::LogCapture log;
        ExpectPlays({tree, "", "F", ""});
        EXPECT_TRUE(log.Contains(message))
            << (log.Lines().empty() ? "nothing logged" : log.Lines().front().text);
    }
}

TEST_F(ScriptTest, ScriptNodesAndPreconditions) {
    // A Precondition that does not hold answers failure unless `else` names another status. In the
    // arithmetic case a goes 2, 5, 10, so x is 9. In the last case n is already 1 at the second
    // tick; asking `n == 0` again would give F instead of the expected S.
    const TreeCase cases[] = {
        {"<ScriptCondition code=\"3 > 2\"/>", "", "S", ""},
        {"<ScriptCondition code=\"3 < 2\"/>", "", "F", ""},
        {"<Sequence><Script code=\"go := false\"/><Precondition if=\"go\"><Step "
         "id='a'/></Precondition></Sequence>",
         "", "F", ""},
        {"<Precondition if=\"1 > 2\" else='SKIPPED'><Step id='a'/></Precondition>", "", "K", ""},
        {"<Sequence><Script code=\"a := 2; a += 3; a *= 2; x := a - 1;\"/><Step id='a' "
         "show='{x}'/></Sequence>",
         "", "S", "a=9"},
        // Asked before the child starts, not while it runs.
        {"<Sequence><Script code=\"n := 0\"/><Precondition if=\"n == 0\">"
         "<Sequence><Script code=\"n := 1\"/><Step id='a'/></Sequence></Precondition></Sequence>",
         "a=RS", "R S", "a | a"},
    };
    for (const TreeCase& c : cases) {
        ExpectPlays(c);
    }
}

TEST_F(ScriptTest, PreAndPostConditionsGuardAndFollowTheirNode) {
    // In the _while case the first tick runs a, then b, then clears go; the second tick halts a
    // without ticking it, hence "a b | a!". In the ReactiveSequence case g fails on the second
    // tick, which halts the running a; _onHalted sets h before the Fallback reaches b, so b shows
    // 1.
    const TreeCase cases[] = {
        {"<Sequence><Script code=\"x := 1\"/><Step id='a' _skipIf=\"x == 1\"/><Step id='b'/></Sequence>", "",
         "S", "b"},
        {"<Sequence><Step id='a' _skipIf=\"false\" _failureIf=\"true\"/><Step id='b'/></Sequence>", "", "F",
         ""},
        {"<Step id='a' _successIf=\"true\"/>", "a=F", "S", ""},
        // _while halts its running node once it no longer holds.
        {"<Sequence><Script code=\"go := true\"/><Parallel><Step id='a' _while=\"go\"/>"
         "<Sequence><Step id='b'/><Script code=\"go := false\"/></Sequence></Parallel></Sequence>",
         "a=R", "R S", "a b | a!"},
        {"<Sequence><Step id='a' _onSuccess=\"r := 'ok'\" _post=\"p := 1\"/><Step id='b' show='{r}'/>"
         "<Step id='c' show='{p}'/></Sequence>",
         "", "S", "a b=ok c=1"},
        {"<Fallback><Step id='a' _onSuccess=\"r := 'ok'\" _onFailure=\"r := 'no'\"/><Step id='b' show='{r}'/>"
         "</Fallback>",
         "a=F", "S", "a b=no"},
        {"<Fallback><ReactiveSequence><Step id='g'/><Step id='a' _onHalted=\"h := 1\"/></ReactiveSequence>"
         "<Step id='b' show='{h}'/></Fallback>",
         "g=SF a=R", "R S", "g a | g a! b=1"},
        // A decorator's conditions wrap it; its child's wrap the child.
        {"<Inverter _successIf=\"true\"><Step id='a'/></Inverter>", "", "S", ""},
        {"<Inverter><Step id='a' _successIf=\"true\"/></Inverter>", "", "F", ""},
        {"<ForceFailure><Step id='a' _onSuccess=\"r := 1\"/></ForceFailure>", "", "F", "a"},
        // A SubTree's conditions read the names of the tree that holds it.
        {"<root BTCPP_format='4' main_tree_to_execute='Main'><BehaviorTree ID='Main'><Sequence>"
         "<Script code=\"skip := true\"/><SubTree ID='Sub' _skipIf=\"skip\"/><Step "
         "id='b'/></Sequence></BehaviorTree>"
         "<BehaviorTree ID='Sub'><Step id='a' show='{skip}'/></BehaviorTree></root>",
         "", "S", "b"},
    };
    for (const TreeCase& c : cases) {
        // No case names a halt, so ExpectPlays also checks that halting the finished tree stops no
        // Step.
        ExpectPlays(c);
    }
}

TEST_F(ScriptTest, BadScriptsAreLoadErrorsWithFileAndLine) {
    // Columns count from 1 in the script after XML escapes are resolved: `x := ` has five
    // characters, so the missing expression is at 6, and `a &amp;&amp;` is read as four
    // characters, so there it is at 5. Of the hundred parentheses 64 are taken and the 65th is
    // refused. The line is the attribute's own: _while stands two lines below the tree's first, so
    // 5.
    const std::pair<std::string, std::string> cases[] = {
        {"<Script code=\"x := \"/>", "3: code of Script: an expression is missing at column 6"},
        {"<Step id='a' _skipIf=\"(1 + 2\"/>", "3: _skipIf of 'Step': ')' is missing at column 7"},
        {"<Script code=\"x := 'abc\"/>", "3: code of Script: the text has no closing quote at column 6"},
        {"<Script code=\"TestRed := 1\"/>",
         "3: code of Script: 'TestRed' is an enum name and cannot be assigned at column 1"},
        {"<Script code=\"1 $ 2\"/>", "3: code of Script: unexpected '$' at column 3"},
        {"<Script code=\"1 2\"/>", "3: code of Script: unexpected '2' at column 3"},
        {"<Script code=\"\"/>", "3: code of Script: the script is empty at column 1"},
        {"<Script code=\"x := 12ab\"/>", "3: code of Script: bad number '12a' at column 6"},
        {"<Script code=\"" + std::string(100, '(') + "1" + std::string(100, ')') + "\"/>",
         "3: code of Script: the script nests too deeply at column 65"},
        {"<Script code=\"x := 1" +
             [] {
                 std::string terms;
                 // Far more than the limit allows. Column 4103 is the 2049th plus sign: the six
                 // characters of `x := 1` and 2048 pairs of two come before it.
                 for (int i = 0; i < 5000; ++i) {
                     terms += "+1";
                 }
                 return terms;
             }() +
             "\"/>",
         "3: code of Script: the script is longer than 4096 terms at column 4103"},
        {"<Sequence\n  name='guarded'\n  _while=\"a &amp;&amp;\">\n<Step id='a'/>\n</Sequence>",
         "5: _while of 'Sequence': an expression is missing at column 5"},
        {"<Precondition><Step id='a'/></Precondition>", "3: Precondition needs if"},
    };
    for (const auto& [tree, error] : cases) {
        SCOPED_TRACE(tree);
        // LoadError is empty for a tree that loads, so a bad script that was accepted fails here
        // too.
        EXPECT_EQ(LoadError(tree), "Behaviors/Case.xml:" + error);
    }
}

}  // namespace
