// Every built-in node written in the file format's own form, played tick by tick: its answers,
// the leaves it ticks and halts, and what a halt of the tree stops.

#include "behavior/TreeCases.h"

namespace {

using BuiltInNodesTest = tree_cases::TreeCaseTest;
using tree_cases::TreeCase;

TEST_F(BuiltInNodesTest, ControlNodes) {
    const TreeCase cases[] = {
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
    for (const TreeCase& c : cases) {
        ExpectPlays(c);
    }
}

TEST_F(BuiltInNodesTest, DecoratorsAndActions) {
    const TreeCase cases[] = {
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
    for (const TreeCase& c : cases) {
        ExpectPlays(c);
    }
}

// A halt stops the running child; the halted node starts its next run afresh (its counts,
// clocks and queues), but for what it keeps over runs: SequenceWithMemory's place and
// RunOnce's finished run. The guard `g` of a ReactiveSequence halts the node when it fails.
TEST_F(BuiltInNodesTest, HaltsStopTheRunningChildAndStartTheNodeAfresh) {
    const auto guarded = [](const std::string& node) {
        return "<ReactiveSequence><Step id='g'/>" + node + "</ReactiveSequence>";
    };
    const TreeCase cases[] = {
        {"<AsyncSequence><Step id='a'/><Step id='b'/></AsyncSequence>", "b=R", "R R", "a | b", "b!"},
        {"<ParallelAll><Step id='a'/><Step id='b'/></ParallelAll>", "a=R", "R", "a b", "a!"},
        {"<IfThenElse><Step id='c'/><Step id='t'/><Step id='e'/></IfThenElse>", "c=F e=R", "R", "c e", "e!"},
        {"<WhileDoElse><Step id='c'/><Step id='t'/></WhileDoElse>", "t=R", "R", "c t", "t!"},
        {"<Repeat num_cycles='3'><Step id='a'/></Repeat>", "a=R", "R", "a", "a!"},
        {"<KeepRunningUntilFailure><Step id='a'/></KeepRunningUntilFailure>", "a=R", "R", "a", "a!"},
        {"<Precondition if='true'><Step id='a'/></Precondition>", "a=R", "R", "a", "a!"},
        {"<WaitForEvent event='Move'><Step id='a'/></WaitForEvent>", "", "R", "", ""},
        {guarded("<SequenceWithMemory><Step id='a'/><Step id='b'/></SequenceWithMemory>"), "g=SFS b=RS",
         "R F S", "g a b | g b! | g b"},
        {guarded("<RetryUntilSuccessful num_attempts='2'><Step id='a'/></RetryUntilSuccessful>"), "g=SFS a=F",
         "R F R F", "g a | g | g a | g a"},
        {guarded("<LoopInt queue='1;2' value='{v}'><Step id='a' show='{v}'/></LoopInt>"), "g=SFS a=RS",
         "R F R", "g a=1 | g a! | g a=1"},
        {guarded("<Sleep msec='150'/>"), "g=SFSSS", "R F R R S", "g | g | g | g | g"},
        {guarded("<RunOnce><Step id='a'/></RunOnce>"), "g=SFS a=RS", "R F S S", "g a | g a! | g a | g"},
    };
    for (const TreeCase& c : cases) {
        ExpectPlays(c);
    }
}

TEST_F(BuiltInNodesTest, BlackboardNodes) {
    const TreeCase cases[] = {
        // SetBlackboard writes a text or copies an entry; UnsetBlackboard empties one.
        {"<Sequence><SetBlackboard output_key='x' value='4'/><SetBlackboard output_key='{y}' value='{x}'/>"
         "<Step id='a' show='{y}'/><UnsetBlackboard key='y'/><Step id='b' show='{y}'/></Sequence>",
         "", "S", "a=4 b=?"},
        {"<SetBlackboard output_key='y' value='{x}'/>", "", "F", ""},
        // Loops take one value per cycle into `value`; a queue in an entry is used up.
        {"<LoopInt queue='1;2;3' value='{v}'><Step id='a' show='{v}'/></LoopInt>", "", "R R R S",
         "a=1 | a=2 | a=3 | "},
        {"<LoopString queue='' if_empty='FAILURE'><Step id='a'/></LoopString>", "", "F", ""},
        {"<LoopBool queue='true;false' value='{v}'><Step id='a' show='{v}'/></LoopBool>", "a=SF", "R F",
         "a=true | a=false"},
        {"<Sequence><SetBlackboard output_key='q' value='0.5;2'/>"
         "<LoopDouble queue='{q}' value='{v}'><Step id='a' show='{v}'/></LoopDouble><Step id='b' show='{q}'/>"
         "</Sequence>",
         "", "R R S", "a=0.5 | a=2 | b"},
        // Entries written since the node last looked.
        {"<Sequence><SkipUnlessUpdated entry='x'><Step id='a'/></SkipUnlessUpdated>"
         "<RunOnce><SetBlackboard output_key='x' value='1'/></RunOnce></Sequence>",
         "", "S S K", " | a | "},
        {"<Parallel success_count='2'><Delay delay_msec='150'><SetBlackboard output_key='x' "
         "value='1'/></Delay>"
         "<WaitValueUpdate entry='{x}'><Step id='a'/></WaitValueUpdate></Parallel>",
         "", "R R S", " |  | a"},
        {"<Sequence><RunOnce><SetBlackboard output_key='x' value='1'/></RunOnce><WasEntryUpdated entry='x'/>"
         "</Sequence>",
         "", "S F", " | "},
        // Ports of built-in nodes may name entries too.
        {"<Sequence><SetBlackboard output_key='n' value='2'/><Repeat num_cycles='{n}'><Step id='a'/></Repeat>"
         "</Sequence>",
         "", "R S", "a | a"},
        {"<Sequence><SetBlackboard output_key='state' value='2'/>"
         "<Switch2 variable='{state}' case_1='1' case_2='2'><Step id='a'/><Step id='b'/><Step "
         "id='d'/></Switch2>"
         "</Sequence>",
         "", "S", "b"},
        // An entry that holds no number fails the node that needs one.
        {"<Sequence><SetBlackboard output_key='n' value='many'/><Repeat num_cycles='{n}'><Step "
         "id='a'/></Repeat>"
         "</Sequence>",
         "", "F", ""},
    };
    for (const TreeCase& c : cases) {
        ExpectPlays(c);
    }
}

}  // namespace
