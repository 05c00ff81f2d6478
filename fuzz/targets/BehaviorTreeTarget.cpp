// Behaviour-tree files: read with the game's leaf types known, made into a tree on an object,
// and, when the tree uses only the built-in nodes (whose ticks need no unit), ticked a few
// times and sent an event.

#include "FuzzTarget.h"
#include "engine_interfaces/BehaviorTree.h"
#include "engine_interfaces/GameObject.h"
#include "platform/behavior/BehaviorTreeInstance.h"
#include "platform/behavior/BehaviorTreeParser.h"
#include "platform/core/World.h"
#include "units/behavior/BehaviorTasks.h"

namespace {

constexpr int kTicks = 4;

class BehaviorTreeTarget : public FuzzTarget {
public:
    BehaviorTreeTarget() {
        RegisterBehaviorTasks();
        _owner = engine::GameObject::Create("Unit");
        _tree = _owner->AddComponent<engine::BehaviorTree>();
    }

    void Run(std::string_view input) override {
        std::shared_ptr<const engine::BehaviorTreeAsset> asset =
            engine::BehaviorTreeParser(input, "Behaviors/Fuzzed.xml").Parse();
        if (asset == nullptr) {
            return;
        }
        const bool builtInOnly = asset->leaves.empty();
        const std::string event = asset->events.empty() ? std::string() : asset->events.front();
        std::shared_ptr<engine::BehaviorTreeInstance> tree =
            engine::BehaviorTreeInstance::Make(std::move(asset), *_owner, *_tree);
        if (!builtInOnly) {
            return;
        }
        for (int tick = 0; tick < kTicks; ++tick) {
            tree->Tick();
            tree->SendEvent(event);
        }
        tree->RequestHalt();
    }

private:
    engine::World _world;
    engine::GameObject* _owner = nullptr;
    engine::BehaviorTree* _tree = nullptr;
};

const bool added = AddFuzzTarget({"behavior_tree", [] { return std::make_unique<BehaviorTreeTarget>(); },
                                  [] { return ReadAssetFiles("Behaviors", ".xml"); }});

}  // namespace
