#pragma once
// Trees written in the file format, played tick by tick on a clock of 0.1 s per tick: what the
// tree answers at each tick, which leaves tick, what they see in their ports and which are
// halted, and what a halt of the whole tree stops.
//
// The leaf `Step` notes its id when it ticks ("a"), with the value of its port `show` when
// given ("a=3", "a=?" for an entry that holds nothing), and "a!" when halted. It answers by a
// row of letters played round and round (S success, F failure, R running; Success by default).

#include "engine_interfaces/BehaviorTree.h"
#include "engine_interfaces/GameObject.h"
#include "platform/behavior/BehaviorTreeInstance.h"
#include "platform/behavior/BehaviorTreeParser.h"
#include "platform/core/World.h"

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <sstream>
#include <string>

namespace tree_cases {

struct StepScript {
    std::map<std::string, std::string> answers;
    std::map<std::string, size_t> ticks;
    std::string journal;
};
inline StepScript g_steps;

inline void Note(const std::string& what) {
    g_steps.journal += (g_steps.journal.empty() ? "" : " ") + what;
}

class Step : public engine::BehaviorAction {
public:
    static std::vector<engine::BehaviorPort> ProvidedPorts() {
        return {engine::BehaviorPort::Input("id", engine::PortType::String),
                engine::BehaviorPort::Input("show", engine::PortType::Any, "")};
    }
    void OnAwake() override { _id = GetInput<std::string>("id").value_or("?"); }
    engine::TaskStatus Tick() override {
        const std::optional<std::string> shown = GetInput<std::string>("show");
        Note(shown && shown->empty() ? _id : _id + "=" + shown.value_or("?"));
        const std::string& row = g_steps.answers[_id];
        const char answer = row.empty() ? 'S' : row[g_steps.ticks[_id]++ % row.size()];
        return answer == 'R'   ? engine::TaskStatus::Running
               : answer == 'F' ? engine::TaskStatus::Failure
                               : engine::TaskStatus::Success;
    }
    void OnHalt() override { Note(_id + "!"); }

private:
    std::string _id;
};

inline char Letter(engine::TaskStatus status) {
    switch (status) {
        case engine::TaskStatus::Success:
            return 'S';
        case engine::TaskStatus::Failure:
            return 'F';
        case engine::TaskStatus::Running:
            return 'R';
        case engine::TaskStatus::Skipped:
            return 'K';
        case engine::TaskStatus::Inactive:
            break;
    }
    return '-';
}

struct TreeCase {
    /// The main tree's root element, or a whole file ("<root ...>").
    std::string tree = "";
    std::string answers = "";  ///< "a=RS b=F": each Step's answers
    std::string results = "";  ///< the tree's answer at each tick: S F R, K for skipped
    std::string journal = "";  ///< the Steps' ticks, "x!" for a halt, ticks parted by '|'
    std::string halt = "";     ///< what halting the tree afterwards stops
};

/// `tree` in a file of its own, unless it is one.
inline std::string TreeFile(const std::string& tree) {
    if (tree.starts_with("<root")) {
        return tree;
    }
    return "<root BTCPP_format=\"4\">\n<BehaviorTree ID=\"Main\">\n" + tree + "\n</BehaviorTree>\n</root>\n";
}

class TreeCaseTest : public ::testing::Test {
protected:
    TreeCaseTest() { engine::BehaviorRegistry::Register<Step>("Step"); }

    /// The parse error of `tree` ("Behaviors/Case.xml:3: ..."), empty when it loads.
    static std::string LoadError(const std::string& tree) {
        engine::BehaviorTreeParser parser(TreeFile(tree), "Behaviors/Case.xml");
        parser.Parse();
        return parser.Error();
    }

    /// Plays `c` as many ticks as it expects results and returns what happened.
    TreeCase Play(const TreeCase& c) {
        g_steps = {};
        std::istringstream answers(c.answers);
        for (std::string answer; answers >> answer;) {
            g_steps.answers[answer.substr(0, answer.find('='))] = answer.substr(answer.find('=') + 1);
        }
        engine::BehaviorTreeParser parser(TreeFile(c.tree), "Behaviors/Case.xml");
        const std::shared_ptr<const engine::BehaviorTreeAsset> asset = parser.Parse();
        if (!asset) {
            return {c.tree, c.answers, parser.Error()};
        }
        auto* owner = engine::GameObject::Create("unit");
        auto tree =
            engine::BehaviorTreeInstance::Make(asset, *owner, *owner->AddComponent<engine::BehaviorTree>());
        TreeCase played{c.tree, c.answers};
        const size_t ticks = c.results.size() / 2 + 1;
        for (size_t i = 0; i < ticks; ++i) {
            g_steps.journal.clear();
            played.results += std::string(i ? " " : "") + Letter(tree->Tick());
            played.journal += (i ? " | " : "") + g_steps.journal;
            world.GetClock().scaledTime += 0.1;
        }
        g_steps.journal.clear();
        tree->RequestHalt();
        played.halt = g_steps.journal;
        return played;
    }

    void ExpectPlays(const TreeCase& c) {
        SCOPED_TRACE(c.tree + " with " + c.answers);
        const TreeCase played = Play(c);
        EXPECT_EQ(played.results, c.results);
        EXPECT_EQ(played.journal, c.journal);
        EXPECT_EQ(played.halt, c.halt);
    }

    engine::World world;
};

}  // namespace tree_cases
