#include "engine_interfaces/BehaviorTree.h"

#include "platform/TempDirectory.h"
#include "engine_interfaces/GameObject.h"
#include "engine_interfaces/Log.h"
#include "engine_interfaces/Resources.h"
#include "platform/core/World.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

using engine::BehaviorAction;
using engine::BehaviorCondition;
using engine::BehaviorRegistry;
using engine::BehaviorTree;
using engine::GameObject;
using engine::LogCapture;
using engine::Resources;
using engine::TaskStatus;

namespace {

// What the scripted leaves did, and what they answer, by their "id" port.
struct Journal {
    // Lines of all trees go into one list in the order they happened, so order between trees can
    // be checked as well as counts.
    std::vector<std::string> lines;
    std::map<std::string, TaskStatus> answers;

    // Compares whole lines, so "unit:move tick" does not count another object's or another leaf's
    // ticks.
    int Count(const std::string& line) const {
        return static_cast<int>(std::count(lines.begin(), lines.end(), line));
    }
};

Journal& TheJournal() {
    static Journal journal;
    return journal;
}

// Writes "<object>:<id> wake|tick|halt" and answers what the journal says (Success by default).
template <class Base>
class Scripted : public Base {
public:
    static std::vector<engine::BehaviorPort> ProvidedPorts() {
        return {engine::BehaviorPort::Input("id", engine::PortType::String, "?")};
    }
    void OnAwake() override {
        _id = this->template GetInput<std::string>("id").value_or("?");
        _line = this->Owner().Name() + ":" + _id;
        _note("wake");
    }
    TaskStatus Tick() override {
        _note("tick");
        auto answer = TheJournal().answers.find(_id);
        return answer == TheJournal().answers.end() ? TaskStatus::Success : answer->second;
    }
    void OnHalt() override { _note("halt"); }

private:
    void _note(const char* what) { TheJournal().lines.push_back(_line + " " + what); }
    std::string _line;
    std::string _id;
};
using ScriptedTask = Scripted<BehaviorAction>;
using ScriptedCheck = Scripted<BehaviorCondition>;

// Ends its own tree in the middle of a tick, the way a unit's death does.
enum class EndMode { DestroyObject, DisableTree, DeactivateObject, ReplaceAsset };
// Read when the leaf ticks, not when the tree is made, so it must be set before the frames are
// stepped.
EndMode g_endMode = EndMode::DisableTree;

// The tree under it is being ticked while this leaf destroys, stops or replaces it, so the tree
// has to notice that on return and leave the remaining nodes alone.
class EndOwnerTask : public BehaviorAction {
public:
    TaskStatus Tick() override {
        switch (g_endMode) {
            case EndMode::DestroyObject:
                GameObject::DestroyNow(&Owner());
                break;
            case EndMode::DisableTree:
                Tree().DisableBehavior();
                break;
            case EndMode::DeactivateObject:
                Owner().SetActive(false);
                break;
            case EndMode::ReplaceAsset:
                Tree().SetExternalBehavior("Behaviors/TwoSteps");
                break;
        }
        // A constant is returned and no member is touched here, because the owner may already be
        // gone.
        return TaskStatus::Success;
    }
};

// Reads its ports once and keeps what it found.
struct PortReadings {
    std::optional<std::string> text;
    std::optional<double> weight;
    const GameObject* owner = nullptr;
};
PortReadings g_ports;

class PortProbe : public BehaviorCondition {
public:
    static std::vector<engine::BehaviorPort> ProvidedPorts() {
        return {engine::BehaviorPort::Input("text", engine::PortType::String),
                engine::BehaviorPort::Input("weight", engine::PortType::Double, "1.5")};
    }
    void OnAwake() override {
        g_ports.text = GetInput<std::string>("text");
        g_ports.weight = GetInput<double>("weight");
        g_ports.owner = &Owner();
    }
    TaskStatus Tick() override { return TaskStatus::Success; }
};

// Counts its living instances and checks the alignment of its state, which asks for `Align`.
int g_liveLeaves = 0;
bool g_misaligned = false;

template <size_t Align>
class AlignedTask : public BehaviorAction {
public:
    AlignedTask() { ++g_liveLeaves; }
    ~AlignedTask() override { --g_liveLeaves; }
    TaskStatus Tick() override {
        const State* volatile state = &_state;  // read back: the compiler would assume alignment
        // Or-ing keeps a bad address on record even when later leaves are fine. For Align 16 the
        // address must divide by 16; for Align 1 the remainder is 0 whatever the address.
        g_misaligned |= reinterpret_cast<uintptr_t>(state) % Align != 0;
        return TaskStatus::Success;
    }

private:
    // The alignment is asked for by a member, which raises that of the whole leaf, so the block
    // holding the leaves must respect it.
    struct alignas(Align) State {
        char byte = 0;
    } _state;
};

std::filesystem::path TestTrees() {
    // Uses the path given to the compiler, so the source tree must still be there when the tests
    // run.
    return std::filesystem::path(__FILE__).parent_path();
}

class BehaviorTreeTest : public ::testing::Test {
protected:
    // Registration is repeated for each test, which the registry accepts for the same type under
    // the same name. The old root is saved before it is replaced, so that TearDown can put it
    // back.
    void SetUp() override {
        BehaviorRegistry::Register<ScriptedTask>("ScriptedTask");
        BehaviorRegistry::Register<ScriptedCheck>("ScriptedCheck");
        BehaviorRegistry::Register<EndOwnerTask>("EndOwnerTask");
        BehaviorRegistry::Register<PortProbe>("PortProbe");
        TheJournal() = {};
        _previousRoot = Resources::Shared().Root();
        Resources::SetShared(TestTrees());
    }
    void TearDown() override { Resources::SetShared(_previousRoot); }

    // A failed load is reported but the tree is still returned. Leaves are not awake yet at this
    // point: each wakes just before its own first tick.
    BehaviorTree* MakeTree(const std::string& asset, const std::string& name = "unit") {
        auto* tree = GameObject::Create(name)->AddComponent<BehaviorTree>();
        EXPECT_TRUE(tree->SetExternalBehavior(asset)) << asset;
        return tree;
    }
    void Frames(int count) {
        for (int i = 0; i < count; ++i) {
            world.StepFrame(1.0 / 60);
        }
    }
    static int Count(const std::string& line) { return TheJournal().Count(line); }
    static void Answer(const std::string& id, TaskStatus status) { TheJournal().answers[id] = status; }

    // A member of the fixture, so it exists before SetUp creates anything and goes only after
    // TearDown.
    engine::World world;
    std::filesystem::path _previousRoot;
};

TEST_F(BehaviorTreeTest, MoveEventRunsTheMoveLeafOncePerEvent) {
    // A leaf that keeps running holds the tree open, so it is still there to take events in later
    // frames.
    Answer("idle", TaskStatus::Running);
    BehaviorTree* tree = MakeTree("Behaviors/AnswersMove");
    tree->SendEvent("Move");  // before the first tick: kept until the waiting node takes it
    Frames(3);
    // Three frames but one tick: the event is used up when it is taken.
    EXPECT_EQ(Count("unit:move tick"), 1);

    tree->SendEvent("Move");
    tree->SendEvent("Move");  // a second send before the tree ticks adds nothing
    Frames(3);
    EXPECT_EQ(Count("unit:move tick"), 2);

    tree->SendEvent("Attack");  // nothing waits for it
    tree->DisableBehavior();
    tree->SendEvent("Move");  // a disabled tree drops events
    tree->EnableBehavior();
    Frames(3);
    // Still 2, so neither the unknown event nor the one sent while disabled was kept for later.
    EXPECT_EQ(Count("unit:move tick"), 2);
    // The one halt comes from disabling the tree, so the Move events taken before did not
    // interrupt the idle leaf.
    EXPECT_EQ(Count("unit:idle halt"), 1);
    EXPECT_EQ(tree->ExecutionStatus(), TaskStatus::Running);
}

TEST_F(BehaviorTreeTest, RestartWhenCompleteDecidesWhetherTheTreeRunsAgain) {
    struct Case {
        bool restart;
        TaskStatus first;
        int secondTicks;
        TaskStatus status;
    };
    // Three frames are stepped per case. Without a restart the tree makes one pass and keeps its
    // result; with it there is a pass per frame, and the status reads Running even after a pass
    // that failed. When "first" fails, "second" is never reached, hence the 0.
    const Case cases[] = {
        {false, TaskStatus::Success, 1, TaskStatus::Success},
        {false, TaskStatus::Failure, 0, TaskStatus::Failure},
        {true, TaskStatus::Success, 3, TaskStatus::Running},
        {true, TaskStatus::Failure, 0, TaskStatus::Running},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "restart " << c.restart << ", first " << static_cast<int>(c.first));
        TheJournal() = {};
        Answer("first", c.first);
        BehaviorTree* tree = MakeTree("Behaviors/TwoSteps");
        tree->restartWhenComplete = c.restart;
        Frames(3);
        EXPECT_EQ(Count("unit:first tick"), c.restart ? 3 : 1);
        EXPECT_EQ(Count("unit:first wake"), 1);  // woken once, however often it runs
        EXPECT_EQ(Count("unit:second tick"), c.secondTicks);
        EXPECT_EQ(tree->ExecutionStatus(), c.status);
        EXPECT_EQ(tree->IsBehaviorEnabled(), c.restart);
        // The tree goes before the next case, or its leaves would go on writing lines under the
        // same object name.
        GameObject::DestroyNow(&tree->Owner());
    }

    // A finished tree runs again from its root when enabled again.
    TheJournal() = {};
    BehaviorTree* tree = MakeTree("Behaviors/TwoSteps");
    // The second frame adds nothing, since the tree has finished and does not restart by itself.
    // With one pass before and one after the enabling, the count comes to 2.
    Frames(2);
    tree->EnableBehavior();
    Frames(2);
    EXPECT_EQ(Count("unit:second tick"), 2);
}

TEST_F(BehaviorTreeTest, ReactiveCompositesAbortTheRunningChild) {
    struct Case {
        const char* asset;
        TaskStatus letsWorkRun;
        TaskStatus aborts;
        int halts;
        TaskStatus status;
        int guardTicks;  // over the two frames before the guard changes
    };
    // The guard ticks show the difference: a reactive node asks the guard in both frames, a plain
    // sequence only in the first.
    const Case cases[] = {
        {"Behaviors/GuardedReactiveSequence", TaskStatus::Success, TaskStatus::Failure, 1,
         TaskStatus::Failure, 2},
        {"Behaviors/GuardedReactiveFallback", TaskStatus::Failure, TaskStatus::Success, 1,
         TaskStatus::Success, 2},
        // A plain sequence resumes its running child without asking the guard again.
        {"Behaviors/GuardedSequence", TaskStatus::Success, TaskStatus::Failure, 0, TaskStatus::Running, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.asset);
        TheJournal() = {};
        Answer("guard", c.letsWorkRun);
        Answer("work", TaskStatus::Running);
        BehaviorTree* tree = MakeTree(c.asset);
        Frames(2);
        EXPECT_EQ(Count("unit:work tick"), 2);
        EXPECT_EQ(Count("unit:guard tick"), c.guardTicks);

        // Only a node that asks again can see the new answer. The reactive ones halt the work and
        // finish with the guard's result; the plain sequence keeps running.
        Answer("guard", c.aborts);
        Frames(1);
        EXPECT_EQ(Count("unit:work halt"), c.halts);
        EXPECT_EQ(tree->ExecutionStatus(), c.status);
        GameObject::DestroyNow(&tree->Owner());
    }
}

TEST_F(BehaviorTreeTest, DisablingStopsTheTicksAndHaltsTheRunningLeaf) {
    Answer("work", TaskStatus::Running);
    BehaviorTree* tree = MakeTree("Behaviors/GuardedSequence");
    Frames(2);
    tree->DisableBehavior();
    Frames(3);
    // Five frames have passed, but only the two before the disabling count.
    EXPECT_EQ(Count("unit:work tick"), 2);
    EXPECT_EQ(Count("unit:work halt"), 1);
    EXPECT_EQ(tree->ExecutionStatus(), TaskStatus::Inactive);

    tree->EnableBehavior();  // from the root again, without waking the leaves again
    Frames(1);
    // One tick for each start from the root, since a plain sequence does not repeat its guard
    // while the work runs.
    EXPECT_EQ(Count("unit:guard tick"), 2);
    EXPECT_EQ(Count("unit:work tick"), 3);
    EXPECT_EQ(Count("unit:work wake"), 1);

    // An inactive object's tree stops too; startWhenEnabled decides whether it comes back.
    tree->Owner().SetActive(false);
    Frames(2);
    EXPECT_EQ(Count("unit:work halt"), 2);
    // Set while the object is inactive, because the flag matters at the moment it becomes active
    // again.
    tree->startWhenEnabled = false;
    tree->Owner().SetActive(true);
    Frames(2);
    EXPECT_EQ(Count("unit:work tick"), 3);
    // The object has to go off and on once more for the changed flag to take effect.
    tree->Owner().SetActive(false);
    tree->startWhenEnabled = true;
    tree->Owner().SetActive(true);
    Frames(1);
    EXPECT_EQ(Count("unit:work tick"), 4);
}

TEST_F(BehaviorTreeTest, UnknownNodeTypeIsALoadErrorWithFileAndLine) {
    // Opened before the load, so that the message is caught.
    LogCapture log;
    auto* tree = GameObject::Create("unit")->AddComponent<BehaviorTree>();
    EXPECT_FALSE(tree->SetExternalBehavior("Behaviors/UnknownNode"));
    EXPECT_TRUE(log.Contains("Behaviors/UnknownNode.xml:5: unknown node type 'Patrol'"));
    // A refused asset leaves the path empty instead of keeping the name that failed.
    EXPECT_EQ(tree->ExternalBehaviorPath(), "");
    Frames(2);  // a tree without an asset does nothing
    EXPECT_TRUE(TheJournal().lines.empty());
}

TEST_F(BehaviorTreeTest, LeafEndingItsOwnTreeSkipsTheRestOfTheTick) {
    struct Case {
        EndMode mode;
        int halts;  // leaves of a destroyed object get no halt hook: their owner is gone
    };
    const Case cases[] = {
        {EndMode::DestroyObject, 0},
        {EndMode::DisableTree, 1},
        {EndMode::DeactivateObject, 1},
        {EndMode::ReplaceAsset, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        TheJournal() = {};
        g_endMode = c.mode;
        Answer("running", TaskStatus::Running);
        // A handle is kept instead of a pointer, because one of the cases destroys the object
        // while the frames are stepped.
        const engine::Handle<GameObject> unit = &MakeTree("Behaviors/Dying")->Owner();
        Frames(2);
        // Two frames are stepped, so this also shows that the old tree does not tick again in the
        // second one.
        EXPECT_EQ(Count("unit:running tick"), 1);
        EXPECT_EQ(Count("unit:running halt"), c.halts);
        EXPECT_EQ(Count("unit:after tick"), 0);
        // The replacement makes a single pass and does not restart, so its first leaf ticks once.
        // In the other cases it is never loaded.
        EXPECT_EQ(Count("unit:first tick"), c.mode == EndMode::ReplaceAsset ? 1 : 0);
        GameObject::DestroyNow(unit.Get());
    }
}

TEST_F(BehaviorTreeTest, TreesTickOncePerFrameInTheOrderTheyWoke) {
    // "b" is made before "a", so an order by name would fail here.
    MakeTree("Behaviors/TwoSteps", "b")->restartWhenComplete = true;
    MakeTree("Behaviors/TwoSteps", "a")->restartWhenComplete = true;
    Frames(1);
    const std::vector<std::string> expected = {"b:first wake",  "b:first tick", "b:second wake",
                                               "b:second tick", "a:first wake", "a:first tick",
                                               "a:second wake", "a:second tick"};
    EXPECT_EQ(TheJournal().lines, expected);
    Frames(1);
    // The first frame writes eight lines, four wakes and four ticks. The second adds only the four
    // ticks: 8 + 4 = 12.
    EXPECT_EQ(TheJournal().lines.size(), 12u);
}

TEST_F(BehaviorTreeTest, TemplatePropertiesConfigureTheTree) {
    auto* tree = GameObject::Create("unit")->AddComponent<BehaviorTree>();
    LogCapture log;
    // The text "yes" is refused for a flag, yet the other properties still apply. The two ticks
    // below show that the tree starts and restarts all the same.
    tree->Load({{"asset", "Behaviors/TwoSteps"}, {"restartWhenComplete", true}, {"startWhenEnabled", "yes"}});
    EXPECT_EQ(tree->ExternalBehaviorPath(), "Behaviors/TwoSteps");
    EXPECT_TRUE(tree->restartWhenComplete);
    EXPECT_TRUE(log.Contains("BehaviorTree: \"startWhenEnabled\" must be true or false"));
    Frames(2);
    EXPECT_EQ(Count("unit:second tick"), 2);
}

TEST_F(BehaviorTreeTest, RegistryKeepsOneLeafTypePerNameAndNoBuiltInNames) {
    LogCapture log;
    EXPECT_TRUE(BehaviorRegistry::Register<ScriptedTask>("ScriptedTask"));  // again: accepted
    EXPECT_FALSE(BehaviorRegistry::Register<ScriptedCheck>("ScriptedTask"));
    EXPECT_FALSE(BehaviorRegistry::Register<ScriptedTask>("Sequence"));
    EXPECT_FALSE(BehaviorRegistry::Register<ScriptedTask>("SubTree"));
    // One line for each of the three refusals; the accepted repeat logs nothing.
    EXPECT_EQ(log.Lines().size(), 3u);
    ASSERT_NE(BehaviorRegistry::Find("ScriptedCheck"), nullptr);
    // The registry knows that the type derives from the condition base, which lets a load tell a
    // Condition from an Action.
    EXPECT_TRUE(BehaviorRegistry::Find("ScriptedCheck")->condition);
}

// Trees written on the fly into a scratch asset root, one file per case.
class InlineTreeTest : public BehaviorTreeTest {
protected:
    // The base goes first: it saves the previous root and sets its own, which would otherwise
    // replace the scratch root.
    void SetUp() override {
        BehaviorTreeTest::SetUp();
        Resources::SetShared(_scratch.Path());
    }
    std::string Write(const std::string& name, const std::string& body) {
        _scratch.Write("Behaviors/" + name + ".xml", "<root BTCPP_format=\"4\">\n<BehaviorTree ID=\"T\">\n" +
                                                         body + "\n</BehaviorTree>\n</root>\n");
        return "Behaviors/" + name;
    }
    // Lives until after TearDown, when the shared root no longer points into it.
    testing_support::TempDirectory _scratch;
};

TEST_F(InlineTreeTest, NodesCombineTheirChildrensResults) {
    struct Case {
        const char* body;
        int frames;
        TaskStatus status;
        int halts = 0;  // of the running "work" leaf while the tree plays
    };
    // Running passes through an Inverter unchanged. A Parallel without counts needs all its
    // children to succeed, so one that still runs keeps it Running. Given success_count 1 and
    // failure_count 2, one failure and one success make a Success; with only failure_count 2 the
    // same pair makes a Failure. A Repeat does one cycle per frame: num_cycles 3 is Running after
    // two frames and Success after three, -1 goes on without end, and 0 succeeds without ticking
    // its child.
    const Case cases[] = {
        {"<Inverter><AlwaysSuccess/></Inverter>", 1, TaskStatus::Failure},
        {"<Inverter><ScriptedTask id=\"work\"/></Inverter>", 2, TaskStatus::Running},
        {"<ForceSuccess><AlwaysFailure/></ForceSuccess>", 1, TaskStatus::Success},
        {"<ForceFailure><AlwaysSuccess/></ForceFailure>", 1, TaskStatus::Failure},
        // Stacked decorators apply from the inside out.
        {"<Inverter><ForceFailure><AlwaysSuccess/></ForceFailure></Inverter>", 1, TaskStatus::Success},
        {"<Sequence><AlwaysSuccess/><AlwaysFailure/><ScriptedTask id=\"x\"/></Sequence>", 1,
         TaskStatus::Failure},
        {"<Fallback><AlwaysFailure/><AlwaysSuccess/><ScriptedTask id=\"x\"/></Fallback>", 1,
         TaskStatus::Success},
        {"<Fallback><AlwaysFailure/><AlwaysFailure/></Fallback>", 1, TaskStatus::Failure},
        {"<Parallel><AlwaysSuccess/><AlwaysSuccess/></Parallel>", 1, TaskStatus::Success},
        {"<Parallel><AlwaysSuccess/><ScriptedTask id=\"work\"/></Parallel>", 3, TaskStatus::Running},
        // Finishing, a Parallel halts the children still running.
        {"<Parallel success_count=\"1\"><ScriptedTask id=\"work\"/><AlwaysSuccess/></Parallel>", 1,
         TaskStatus::Success, 1},
        {"<Parallel success_count=\"1\"><ForceFailure><ScriptedTask id=\"work\"/></ForceFailure>"
         "<AlwaysSuccess/></Parallel>",
         1, TaskStatus::Success, 1},
        {"<Parallel failure_count=\"2\"><AlwaysFailure/><AlwaysSuccess/></Parallel>", 1, TaskStatus::Failure},
        {"<Parallel success_count=\"1\" failure_count=\"2\"><AlwaysFailure/><AlwaysSuccess/></Parallel>", 1,
         TaskStatus::Success},
        {"<Repeat num_cycles=\"3\"><AlwaysSuccess/></Repeat>", 2, TaskStatus::Running},
        {"<Repeat num_cycles=\"3\"><AlwaysSuccess/></Repeat>", 3, TaskStatus::Success},
        {"<Repeat num_cycles=\"3\"><AlwaysFailure/></Repeat>", 1, TaskStatus::Failure},
        {"<Repeat num_cycles=\"-1\"><AlwaysSuccess/></Repeat>", 50, TaskStatus::Running},
        {"<Repeat num_cycles=\"0\"><ScriptedTask id=\"x\"/></Repeat>", 1, TaskStatus::Success},
        // A condition may not run: read as Failure.
        {"<ScriptedCheck id=\"work\"/>", 1, TaskStatus::Failure},
    };
    Answer("work", TaskStatus::Running);
    int index = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        // Only the lines are cleared; replacing the whole journal would also drop the answer for
        // "work" set before the loop.
        TheJournal().lines.clear();
        // Every case gets its own file name, because loaded trees are cached by path and a reused
        // name would bring back the earlier tree.
        BehaviorTree* tree = MakeTree(Write("Case" + std::to_string(index++), c.body));
        Frames(c.frames);
        EXPECT_EQ(tree->ExecutionStatus(), c.status);
        EXPECT_EQ(Count("unit:work halt"), c.halts);
        EXPECT_EQ(Count("unit:x tick"), 0);  // children after the deciding one are not ticked
        GameObject::DestroyNow(&tree->Owner());
    }
}

TEST_F(InlineTreeTest, BadTreesAreRefusedWithFileAndLine) {
    struct Case {
        std::string file;  // whole file; empty: use `body` inside a standard tree
        std::string body;
        std::string message;  // after "Behaviors/<name>.xml:"
    };
    const Case cases[] = {
        {"<root>\n<BehaviorTree ID=\"T\"><AlwaysSuccess/></BehaviorTree>\n</root>", "",
         "1: <root> needs BTCPP_format=\"4\""},
        {"<root BTCPP_format=\"4\">\n<BehaviorTree ID=\"T\">\n<Sequence>\n</BehaviorTree>\n</root>", "",
         "4: XML error: Start-end tags mismatch"},
        {"<root BTCPP_format=\"4\">\n<BehaviorTree ID=\"A\"><AlwaysSuccess/></BehaviorTree>\n"
         "<BehaviorTree ID=\"B\"><AlwaysSuccess/></BehaviorTree>\n</root>",
         "", "1: <root> needs main_tree_to_execute when it holds 2 trees and the caller names none"},
        {"<root BTCPP_format=\"4\" main_tree_to_execute=\"A\">\n<BehaviorTree ID=\"A\">\n<Sequence>\n"
         "<SubTree ID=\"A\"/>\n</Sequence>\n</BehaviorTree>\n</root>",
         "", "4: SubTree 'A' contains itself"},
        {"", "<Inverter>\n<AlwaysSuccess/>\n<AlwaysFailure/>\n</Inverter>",
         "3: Inverter needs exactly one child, has 2"},
        {"", "<Sequence/>", "3: Sequence needs at least one child"},
        {"",
         [] {
             std::string opens, closes;
             for (int i = 0; i < 250; ++i) {
                 opens += "<ForceSuccess>";
                 closes += "</ForceSuccess>";
             }
             return opens + "<AlwaysSuccess/>" + closes;
         }(),
         "3: the tree is more than 200 levels deep"},
        {"", "<Repeat num_cycles=\"x\"><AlwaysSuccess/></Repeat>",
         "3: num_cycles must be an integer, not 'x'"},
        {"", "<Repeat><AlwaysSuccess/></Repeat>", "3: Repeat needs num_cycles"},
        {"", "<Repeat num_cycle=\"2\"><AlwaysSuccess/></Repeat>", "3: Repeat has no attribute 'num_cycle'"},
        {"", "<Parallel success_count=\"3\"><AlwaysSuccess/><AlwaysSuccess/></Parallel>",
         "3: Parallel counts must come to 1..2 for its children, not 3"},
        {"", "<WaitForEvent><AlwaysSuccess/></WaitForEvent>", "3: WaitForEvent needs an event name"},
        {"", "<ScriptedTask id=\"a\" speed=\"2\"/>", "3: 'ScriptedTask' has no port 'speed'"},
        {"", "<Action ID=\"ScriptedCheck\"/>", "3: 'ScriptedCheck' is a Condition, not an Action"},
        {"", "<Condition ID=\"Nothing\"/>", "3: unknown Condition type 'Nothing'"},
        {"", "<ScriptedTask><AlwaysSuccess/></ScriptedTask>",
         "3: 'ScriptedTask' is a leaf and takes no children"},
        {"", "<SubTree ID=\"Elsewhere\"/>", "3: SubTree names no BehaviorTree: 'Elsewhere'"},
    };
    int index = 0;
    for (const Case& c : cases) {
        const std::string name = "Bad" + std::to_string(index++);
        SCOPED_TRACE(name + ": " + c.message);
        if (c.file.empty()) {
            Write(name, c.body);
        } else {
            _scratch.Write("Behaviors/" + name + ".xml", c.file);
        }
        LogCapture log;
        auto* tree = GameObject::Create("unit")->AddComponent<BehaviorTree>();
        EXPECT_FALSE(tree->SetExternalBehavior("Behaviors/" + name));
        ASSERT_EQ(log.Lines().size(), 1u);
        EXPECT_EQ(log.Lines().front().text, "Behaviors/" + name + ".xml:" + c.message);
        GameObject::DestroyNow(&tree->Owner());
    }

    // A refused file stays refused until the cache is dropped (asset reloads).
    auto* tree = GameObject::Create("unit")->AddComponent<BehaviorTree>();
    Write("Bad0", "<AlwaysSuccess/>");
    EXPECT_FALSE(tree->SetExternalBehavior("Behaviors/Bad0"));
    BehaviorTree::ClearAssetCache();
    EXPECT_TRUE(tree->SetExternalBehavior("Behaviors/Bad0"));
}

// A tree's leaves share one block: each keeps its alignment, and all go with the tree.
TEST_F(InlineTreeTest, LeavesKeepTheirAlignmentAndGoWithTheirTree) {
    BehaviorRegistry::Register<AlignedTask<1>>("NarrowTask");
    BehaviorRegistry::Register<AlignedTask<16>>("WideTask");
    // Reset before the tree is made, because leaves count themselves in their constructors.
    g_liveLeaves = 0;
    g_misaligned = false;
    // Narrow and wide leaves alternate, so a wide one has to be placed right after a leaf that
    // does not ask for 16 bytes.
    BehaviorTree* tree =
        MakeTree(Write("Aligned", "<Sequence><NarrowTask/><WideTask/><NarrowTask/><WideTask/></Sequence>"));
    // The address check sits in Tick, so a frame is needed before the flag means anything.
    Frames(1);
    EXPECT_EQ(g_liveLeaves, 4);
    EXPECT_FALSE(g_misaligned);

    // No frame is stepped before the count: the four old leaves are destroyed and the new one is
    // built within the call.
    EXPECT_TRUE(tree->SetExternalBehavior(Write("AlignedAgain", "<WideTask/>")));
    EXPECT_EQ(g_liveLeaves, 1);
    GameObject::DestroyNow(&tree->Owner());
    EXPECT_EQ(g_liveLeaves, 0);
}

TEST_F(InlineTreeTest, LeavesReadTheirPortsAndOwner) {
    BehaviorTree* tree = MakeTree(Write("Ports", "<PortProbe text=\"hello\" weight=\"2.5\"/>"));
    Frames(1);
    EXPECT_EQ(g_ports.text, "hello");
    EXPECT_EQ(g_ports.weight, 2.5);
    EXPECT_EQ(g_ports.owner, &tree->Owner());

    MakeTree(Write("Defaults", "<PortProbe text=\"\"/>"));
    Frames(1);
    EXPECT_EQ(g_ports.text, "");
    EXPECT_EQ(g_ports.weight, 1.5);
}

}  // namespace
