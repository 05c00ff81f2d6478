// Ports and the blackboard: leaves' typed ports read and write entries, SubTrees share entries
// with their parents through their ports and `_autoremap`, the editor's model gives defaults,
// and bad ports are load errors that name the file and line.

#include "behavior/TreeCases.h"

namespace {

using tree_cases::TreeCase;

// Writes count x range to `out`; fails when the entry refuses it.
class Typed : public engine::BehaviorAction {
public:
    static std::vector<engine::BehaviorPort> ProvidedPorts() {
        return {engine::BehaviorPort::Input("count", engine::PortType::Int),
                engine::BehaviorPort::Input("range", engine::PortType::Double, "1"),
                engine::BehaviorPort::Output("out", engine::PortType::Any)};
    }
    engine::TaskStatus Tick() override {
        const std::optional<int> count = GetInput<int>("count");
        const std::optional<float> range = GetInput<float>("range");
        return count && range && SetOutput("out", *count * *range) ? engine::TaskStatus::Success
                                                                   : engine::TaskStatus::Failure;
    }
};

class PortsTest : public tree_cases::TreeCaseTest {
protected:
    PortsTest() { engine::BehaviorRegistry::Register<Typed>("Typed"); }
};

std::string TwoTrees(const std::string& main, const std::string& sub, const std::string& model = "") {
    return "<root BTCPP_format=\"4\" main_tree_to_execute=\"Main\">\n" + model +
           "<BehaviorTree ID=\"Main\">\n" + main + "\n</BehaviorTree>\n<BehaviorTree ID=\"Sub\">\n" + sub +
           "\n</BehaviorTree>\n</root>\n";
}

TEST_F(PortsTest, SubTreesShareEntriesThroughTheirPorts) {
    const std::string show = "<Step id='s' show='{goal}'/>";
    const TreeCase cases[] = {
        // A port names the parent's entry, gives a value, or names the parent's entry of its own name.
        {TwoTrees("<Sequence><SetBlackboard output_key='target' value='7'/><SetBlackboard output_key='goal' "
                  "value='1'/>"
                  "<SubTree ID='Sub' goal='{target}'/><SubTree ID='Sub' goal='3'/><SubTree ID='Sub'/>"
                  "<SubTree ID='Sub' goal='{=}'/></Sequence>",
                  show),
         "", "S", "s=7 s=3 s=? s=1"},
        // Writes go through to the parent's entry.
        {TwoTrees("<Sequence><SubTree ID='Sub' goal='{target}'/><Step id='m' show='{target}'/></Sequence>",
                  "<SetBlackboard output_key='goal' value='9'/>"),
         "", "S", "m=9"},
        // _autoremap shares every name but those starting with '_'; "@" names the main tree's entry.
        {TwoTrees(
             "<Sequence><SetBlackboard output_key='goal' value='5'/><SubTree ID='Sub' _autoremap='true'/>"
             "<Step id='m' show='{made}'/><Step id='p' show='{_own}'/></Sequence>",
             "<Sequence>" + show +
                 "<SetBlackboard output_key='made' value='1'/><SetBlackboard output_key='_own' value='2'/>"
                 "</Sequence>"),
         "", "S", "s=5 m=1 p=?"},
        {TwoTrees("<Sequence><SetBlackboard output_key='goal' value='5'/><SubTree ID='Sub'/></Sequence>",
                  "<Step id='s' show='{@goal}'/>"),
         "", "S", "s=5"},
        // The model's defaults count for ports the element leaves out, for SubTrees and leaves.
        {TwoTrees(
             "<Sequence><SetBlackboard output_key='target' value='4'/><SubTree ID='Sub'/>"
             "<SubTree ID='Sub' goal='2'/><Step id='m'/></Sequence>",
             show,
             "<TreeNodesModel><SubTree ID='Sub'><input_port name='goal' default='{target}'/></SubTree>"
             "<Action ID='Step'><input_port name='show' default='{target}'/></Action></TreeNodesModel>\n"),
         "", "S", "s=4 s=2 m=4"},
    };
    for (const TreeCase& c : cases) {
        ExpectPlays(c);
    }
}

TEST_F(PortsTest, LeafPortsKeepTheirTypes) {
    const TreeCase cases[] = {
        {"<Sequence><SetBlackboard output_key='n' value='3'/><Typed count='{n}' range='1.5' out='{r}'/>"
         "<Step id='a' show='{r}'/></Sequence>",
         "", "S", "a=4.5"},
        // An output written without braces names its entry.
        {"<Sequence><Typed count='2' out='r'/><Step id='a' show='{r}'/></Sequence>", "", "S", "a=2"},
        // The entry n is an int (Repeat counts with it): 4.5 does not go in, 6 does.
        {"<Sequence><Typed count='3' range='1.5' out='{n}'/><Repeat num_cycles='{n}'><Step id='a'/></Repeat>"
         "</Sequence>",
         "", "F", ""},
        {"<Sequence><Typed count='3' range='2' out='{n}'/><Step id='a' show='{n}'/></Sequence>", "", "S",
         "a=6"},
        // A text that is no number fails the read, not the load.
        {"<Sequence><SetBlackboard output_key='n' value='x'/><Typed count='{n}'/></Sequence>", "", "F", ""},
    };
    for (const TreeCase& c : cases) {
        ExpectPlays(c);
    }
}

TEST_F(PortsTest, BadPortsAreLoadErrorsWithFileAndLine) {
    struct Case {
        std::string tree;
        std::string error;  // after "Behaviors/Case.xml:"
    };
    const Case cases[] = {
        {"<Typed count='x'/>", "3: port 'count' of 'Typed': 'x' is not a number"},
        {"<Typed count='2.5'/>", "3: port 'count' of 'Typed': '2.5' is not a whole number"},
        {"<Typed range='2'/>", "3: 'Typed' needs port 'count'"},
        {"<Typed count='{}'/>", "3: port 'count' of 'Typed' names no entry"},
        {"<Sequence>\n<Typed count='{n}'/>\n<Typed count='1'\n range='{n}'/>\n</Sequence>",
         "6: port 'range' of 'Typed': entry 'n' is int since Behaviors/Case.xml:4, not double"},
        {"<Timeout msec='-5'><Step id='a'/></Timeout>", "3: msec must be 0 or more milliseconds, not '-5'"},
        {"<RunOnce then_skip='perhaps'><Step id='a'/></RunOnce>",
         "3: then_skip must be true or false, not 'perhaps'"},
        {"<LoopInt queue='1;x'><Step id='a'/></LoopInt>", "3: queue of LoopInt: 'x' is not a number"},
        {"<LoopInt queue='1' if_empty='MAYBE'><Step id='a'/></LoopInt>",
         "3: if_empty must be SUCCESS, FAILURE, RUNNING or SKIPPED, not 'MAYBE'"},
        {"<WaitForEvent event='{e}'><Step id='a'/></WaitForEvent>", "3: WaitForEvent needs an event name"},
        {"<SetBlackboard value='1'/>", "3: SetBlackboard needs output_key"},
        {TwoTrees("<SubTree ID='Sub'\n  n='many'/>", "<Typed count='{n}'/>"),
         "4: entry 'Sub/n' is int since Behaviors/Case.xml:7: 'many' is not a number"},
        {TwoTrees("<SubTree ID='Sub' _autoremap='sometimes'/>", "<Step id='a'/>"),
         "3: _autoremap must be true or false, not 'sometimes'"},
        {TwoTrees("<Step id='a'/>", "<Step id='b'/>",
                  "<TreeNodesModel>\n<Action ID='Typed'>\n<input_port name='speed'/>\n"
                  "</Action>\n</TreeNodesModel>\n"),
         "4: TreeNodesModel: 'Typed' has no port 'speed'"},
        {TwoTrees("<Step id='a'/>", "<Step id='b'/>",
                  "<TreeNodesModel>\n<Condition ID='Step'/>\n</TreeNodesModel>\n"),
         "3: TreeNodesModel: 'Step' is an Action, not a Condition"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.tree);
        EXPECT_EQ(LoadError(c.tree), "Behaviors/Case.xml:" + c.error);
    }
}

}  // namespace
