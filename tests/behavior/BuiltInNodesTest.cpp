// Every built-in node written in the file format's own form, ticked frame by frame on a clock
// of 0.1 s per tick: what the tree answers at each tick, which leaves tick and which are
// halted, and what a halt of the whole tree stops.

#include "engine_interfaces/BehaviorTree.h"
#include "engine_interfaces/GameObject.h"
#include "platform/behavior/BehaviorTreeInstance.h"
#include "platform/behavior/BehaviorTreeParser.h"
#include "platform/core/World.h"

#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>

namespace {

using engine::TaskStatus;

// What the leaves did in the current tick, and their answers by id: a row of letters, one per
// tick, played round and round (S success, F failure, R running).
struct StepScript {
    std::map<std::string, std::string> answers;
    std::map<std::string, size_t> ticks;
    std::string journal;
};
StepScript g_steps;

void Note(const std::string& what) {
    g_steps.journal += (g_steps.journal.empty() ? "" : " ") + what;
}

class Step : public engine::BehaviorAction {
public:
    void OnAwake() override { _id = std::string(GetStringPort("id").value_or("?")); }
    TaskStatus Tick() override {
        Note(_id);
        const std::string& row = g_steps.answers[_id];
        const char answer = row.empty() ? 'S' : row[g_steps.ticks[_id]++ % row.size()];
        return answer == 'R'   ? TaskStatus::Running
               : answer == 'F' ? TaskStatus::Failure
                               : TaskStatus::Success;
    }
    void OnHalt() override { Note(_id + "!"); }

private:
    std::string _id;
};

char Letter(TaskStatus status) {
    switch (status) {
        case TaskStatus::Success:
            return 'S';
        case TaskStatus::Failure:
            return 'F';
        case TaskStatus::Running:
            return 'R';
        case TaskStatus::Skipped:
            return 'K';
        case TaskStatus::Inactive:
            break;
    }
    return '-';
}

struct NodeCase {
    const char* tree;       // the main tree's root element
    const char* answers;    // "a=RS b=F": each leaf's answers
    const char* results;    // the tree's answer at each tick: S F R, K for skipped
    const char* journal;    // the leaves' ticks, "x!" for a halt, ticks parted by '|'
    const char* halt = "";  // what halting the tree afterwards stops
};

class BuiltInNodesTest : public ::testing::Test {
protected:
    BuiltInNodesTest() { engine::BehaviorRegistry::Register<Step>("Step"); }

    // Plays `c` and returns what happened in the form of its expectations.
    NodeCase Play(const NodeCase& c) {
        g_steps = {};
        std::istringstream answers(c.answers);
        for (std::string answer; answers >> answer;) {
            g_steps.answers[answer.substr(0, answer.find('='))] = answer.substr(answer.find('=') + 1);
        }
        const std::string text = std::string("<root BTCPP_format=\"4\">\n<BehaviorTree ID=\"Main\">\n") +
                                 c.tree + "\n</BehaviorTree>\n</root>\n";
        engine::BehaviorTreeParser parser(text, "Behaviors/Case.xml");
        auto asset = parser.Parse();
        EXPECT_TRUE(asset) << parser.Error();
        if (!asset) {
            return {};
        }
        auto* owner = engine::GameObject::Create("unit");
        auto tree =
            engine::BehaviorTreeInstance::Make(asset, *owner, *owner->AddComponent<engine::BehaviorTree>());
        _results.clear();
        _journal.clear();
        const size_t ticks = std::string(c.results).size() / 2 + 1;
        for (size_t i = 0; i < ticks; ++i) {
            g_steps.journal.clear();
            _results += std::string(i ? " " : "") + Letter(tree->Tick());
            _journal += (i ? " | " : "") + g_steps.journal;
            world.GetClock().scaledTime += 0.1;
        }
        g_steps.journal.clear();
        tree->RequestHalt();
        _halt = g_steps.journal;
        return {c.tree, c.answers, _results.c_str(), _journal.c_str(), _halt.c_str()};
    }

    engine::World world;
    std::string _results;
    std::string _journal;
    std::string _halt;
};

void ExpectPlayed(const NodeCase& expected, const NodeCase& played) {
    EXPECT_EQ(std::string(played.results), expected.results);
    EXPECT_EQ(std::string(played.journal), expected.journal);
    EXPECT_EQ(std::string(played.halt), expected.halt);
}

TEST_F(BuiltInNodesTest, ControlNodes) {
    const NodeCase cases[] = {
        // Sequence resumes at its running child; a failure ends it.
        {"<Sequence><Step id='a'/><Step id='b'/></Sequence>", "b=RS", "R S", "a b | b"},
        {"<Sequence><Step id='a'/><Step id='b'/><Step id='c'/></Sequence>", "b=F", "F", "a b"},
        {"<Sequence><Step id='a'/><Step id='b'/></Sequence>", "b=R", "R", "a b", "b!"},
        {"<Fallback><Step id='a'/><Step id='b'/><Step id='c'/></Fallback>", "a=F b=RS", "R S", "a b | b"},
        {"<Fallback><Step id='a'/><Step id='b'/></Fallback>", "a=F b=F", "F", "a b"},
        // With memory, the next run starts at the child that failed.
        {"<SequenceWithMemory><Step id='a'/><Step id='b'/></SequenceWithMemory>", "b=FS", "F S F",
         "a b | b | a b"},
        // The async forms hand the frame back after each instant child.
        {"<AsyncSequence><Step id='a'/><Step id='b'/></AsyncSequence>", "", "R S", "a | b"},
        {"<AsyncFallback><Step id='a'/><Step id='b'/></AsyncFallback>", "a=F b=F", "R F", "a | b"},
        // Reactive forms ask the earlier children again and halt a running one when they change.
        {"<ReactiveSequence><Step id='a'/><Step id='b'/></ReactiveSequence>", "a=SF b=R", "R F",
         "a b | a b!"},
        {"<ReactiveFallback><Step id='a'/><Step id='b'/></ReactiveFallback>", "a=FS b=R", "R S",
         "a b | a b!"},
        {"<ReactiveSequence><Step id='a'/><Step id='b'/></ReactiveSequence>", "b=R", "R", "a b", "b!"},
        // Parallel: every unfinished child at every tick, until the counts decide.
        {"<Parallel><Step id='a'/><Step id='b'/></Parallel>", "b=RS", "R S", "a b | b"},
        {"<Parallel><Step id='a'/><Step id='b'/></Parallel>", "a=RF b=R", "R F", "a b | a b!"},
        {"<Parallel success_count='1'><Step id='a'/><Step id='b'/></Parallel>", "a=RRS b=R", "R R S",
         "a b | a b | a b!"},
        {"<Parallel success_count='1' failure_count='2'><Step id='a'/><Step id='b'/></Parallel>", "a=F b=RF",
         "R F", "a b | b"},
        {"<Parallel><Step id='a'/><Step id='b'/></Parallel>", "a=R b=R", "R", "a b", "a! b!"},
        // ParallelAll: all children run to their end; then the failures decide.
        {"<ParallelAll><Step id='a'/><Step id='b'/></ParallelAll>", "a=F b=RS", "R F", "a b | b"},
        {"<ParallelAll max_failures='2'><Step id='a'/><Step id='b'/></ParallelAll>", "a=F b=RS", "R S",
         "a b | b"},
        // IfThenElse asks once; WhileDoElse at every tick, halting the branch it leaves.
        {"<IfThenElse><Step id='c'/><Step id='t'/><Step id='e'/></IfThenElse>", "t=RS", "R S", "c t | t"},
        {"<IfThenElse><Step id='c'/><Step id='t'/><Step id='e'/></IfThenElse>", "c=F e=F", "F", "c e"},
        {"<IfThenElse><Step id='c'/><Step id='t'/></IfThenElse>", "c=F", "F", "c"},
        {"<WhileDoElse><Step id='c'/><Step id='t'/><Step id='e'/></WhileDoElse>", "c=SF t=R", "R S",
         "c t | c t! e"},
        {"<WhileDoElse><Step id='c'/><Step id='t'/></WhileDoElse>", "c=SF t=R", "R F", "c t | c t!"},
        // TryCatch: the catch runs to its end after a failure, and the node fails.
        {"<TryCatch><Step id='a'/><Step id='b'/><Step id='x'/></TryCatch>", "b=F x=RS", "R F", "a b x | x"},
        {"<TryCatch><Step id='a'/><Step id='b'/><Step id='x'/></TryCatch>", "", "S", "a b"},
        {"<TryCatch><Step id='a'/><Step id='x'/></TryCatch>", "a=R", "R", "a", "a!"},
        {"<TryCatch catch_on_halt='true'><Step id='a'/><Step id='x'/></TryCatch>", "a=R", "R", "a", "a! x"},
        // Switch: the first matching case, as text or as numbers, else the last child.
        {"<Switch2 variable='2' case_1='1' case_2='2.0'><Step id='a'/><Step id='b'/><Step id='d'/></Switch2>",
         "b=F", "F", "b"},
        {"<Switch3 variable='up' case_1='down' case_2='left' case_3='right'>"
         "<Step id='a'/><Step id='b'/><Step id='c'/><Step id='d'/></Switch3>",
         "d=R", "R", "d", "d!"},
    };
    for (const NodeCase& c : cases) {
        SCOPED_TRACE(std::string(c.tree) + " with " + c.answers);
        ExpectPlayed(c, Play(c));
    }
}

TEST_F(BuiltInNodesTest, DecoratorsAndActions) {
    const NodeCase cases[] = {
        {"<Inverter><Step id='a'/></Inverter>", "a=RS", "R F", "a | a"},
        {"<ForceSuccess><Step id='a'/></ForceSuccess>", "a=F", "S", "a"},
        {"<ForceFailure><Step id='a'/></ForceFailure>", "", "F", "a"},
        // Repeat: one cycle per tick of an instant child; a child that ran starts again at once.
        {"<Repeat num_cycles='3'><Step id='a'/></Repeat>", "", "R R S", "a | a | a"},
        {"<Repeat num_cycles='2'><Step id='a'/></Repeat>", "a=RS", "R R S", "a | a a | a"},
        {"<Repeat num_cycles='3'><Step id='a'/></Repeat>", "a=SF", "R F", "a | a"},
        {"<Repeat num_cycles='0'><Step id='a'/></Repeat>", "", "S", ""},
        {"<RetryUntilSuccessful num_attempts='3'><Step id='a'/></RetryUntilSuccessful>", "a=F", "R R F",
         "a | a | a"},
        {"<RetryUntilSuccessful num_attempts='-1'><Step id='a'/></RetryUntilSuccessful>", "a=FFS", "R R S",
         "a | a | a"},
        {"<KeepRunningUntilFailure><Step id='a'/></KeepRunningUntilFailure>", "a=SSF", "R R F", "a | a | a"},
        // Timers run on scaled time: ticks are 0.1 s apart here.
        {"<Timeout msec='250'><Step id='a'/></Timeout>", "a=R", "R R R F", "a | a | a | a!"},
        {"<Timeout msec='250'><Step id='a'/></Timeout>", "a=RS", "R S", "a | a"},
        {"<Delay delay_msec='150'><Step id='a'/></Delay>", "", "R R S", " |  | a"},
        {"<Delay delay_msec='50'><Step id='a'/></Delay>", "a=R", "R R", " | a", "a!"},
        {"<Sleep msec='150'/>", "", "R R S", " |  | "},
        {"<Sleep msec='0'/>", "", "S", ""},
        // RunOnce: one run per tree, then skipped (or its result again).
        {"<RunOnce><Step id='a'/></RunOnce>", "a=RF", "R F K", "a | a | "},
        {"<RunOnce then_skip='false'><Step id='a'/></RunOnce>", "", "S S", "a | "},
        {"<AlwaysSuccess/>", "", "S", ""},
        {"<AlwaysFailure/>", "", "F", ""},
        // The generic element forms name the node by ID.
        {"<Control ID='Sequence'><Decorator ID='Inverter'><Action ID='AlwaysFailure'/></Decorator>"
         "<Action ID='Step' id='a'/></Control>",
         "", "S", "a"},
    };
    for (const NodeCase& c : cases) {
        SCOPED_TRACE(std::string(c.tree) + " with " + c.answers);
        ExpectPlayed(c, Play(c));
    }
}

}  // namespace
