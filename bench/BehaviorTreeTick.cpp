// Cost of one frame of behaviour trees for 100, 1000 and 3000 units: each unit's tree has the
// shape of a movable unit's (death branch, move event, combat with aiming and fire pacing,
// arrival), with leaves that only read fields of a unit component. Reported per tree tick,
// with the heap allocations made per frame of ticking (the goal is none).

#include "engine_interfaces/BehaviorTree.h"
#include "engine_interfaces/GameObject.h"
#include "engine_interfaces/Resources.h"
#include "platform/behavior/BehaviorTreeSystem.h"
#include "platform/core/SystemHost.h"
#include "platform/core/World.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>

#include "AllocationCounter.h"
#include "ScratchFolder.h"

namespace {

// The state a unit's leaves look at.
struct Unit : engine::Component {
    int hp = 100;
    int frame = 0;
    bool arrived = false;
};

// A condition on the unit: succeeds on every n-th tick (port "every", read once at wake).
class UnitCheck : public engine::BehaviorCondition {
public:
    void OnAwake() override {
        _unit = Owner().GetComponent<Unit>();
        _every = static_cast<int>(GetNumberPort("every").value_or(1));
    }
    engine::TaskStatus Tick() override {
        return ++_unit->frame % _every == 0 ? engine::TaskStatus::Success : engine::TaskStatus::Failure;
    }

private:
    Unit* _unit = nullptr;
    int _every = 1;
};

class UnitTask : public engine::BehaviorAction {
public:
    void OnAwake() override { _unit = Owner().GetComponent<Unit>(); }
    engine::TaskStatus Tick() override {
        return _unit->arrived ? engine::TaskStatus::Success : engine::TaskStatus::Running;
    }

private:
    Unit* _unit = nullptr;
};

constexpr const char* kUnitTree = R"(<root BTCPP_format="4" main_tree_to_execute="Unit">
  <BehaviorTree ID="Unit">
    <Parallel success_count="-1" failure_count="1">
      <Sequence> <UnitCheck every="1000000"/> <UnitTask/> </Sequence>
      <Repeat num_cycles="-1">
        <WaitForEvent event="Move"> <UnitTask/> </WaitForEvent>
      </Repeat>
      <SubTree ID="Combat"/>
    </Parallel>
  </BehaviorTree>
  <BehaviorTree ID="Combat">
    <ReactiveFallback>
      <Sequence>
        <UnitCheck every="3"/>
        <Fallback>
          <Inverter> <UnitCheck every="2"/> </Inverter>
          <UnitCheck every="5"/>
        </Fallback>
        <UnitCheck every="7"/>
        <ForceSuccess> <UnitCheck every="11"/> </ForceSuccess>
      </Sequence>
      <Sequence>
        <UnitCheck every="4"/>
        <UnitTask/>
      </Sequence>
      <UnitTask/>
    </ReactiveFallback>
  </BehaviorTree>
</root>
)";

class TreeField {
public:
    explicit TreeField(int units) : _root(bench::ScratchFolder("trees")) {
        std::filesystem::create_directories(_root / "Behaviors");
        std::ofstream(_root / "Behaviors" / "Unit.xml") << kUnitTree;
        engine::Resources::SetShared(_root);
        engine::BehaviorRegistry::Register<UnitCheck>("UnitCheck");
        engine::BehaviorRegistry::Register<UnitTask>("UnitTask");
        for (int i = 0; i < units; ++i) {
            engine::GameObject* unit = engine::GameObject::Create("unit");
            unit->AddComponent<Unit>();
            auto* tree = unit->AddComponent<engine::BehaviorTree>();
            tree->restartWhenComplete = true;
            tree->SetExternalBehavior("Behaviors/Unit");
        }
        _system = engine::SystemHost<engine::BehaviorTreeSystem>::Find();
        _system->FrameUpdate(0);  // wakes every leaf
    }
    ~TreeField() { std::filesystem::remove_all(_root); }

    void Tick() { _system->FrameUpdate(1.0f / 60); }

private:
    engine::World _world;
    std::filesystem::path _root;
    engine::BehaviorTreeSystem* _system = nullptr;
};

void BM_TreeTick(benchmark::State& state) {
    const auto units = static_cast<int>(state.range(0));
    TreeField field(units);
    long long allocations = 0;
    for (auto _ : state) {
        const long long before = g_allocations.load(std::memory_order_relaxed);
        field.Tick();
        allocations += g_allocations.load(std::memory_order_relaxed) - before;
    }
    const double frames = static_cast<double>(state.iterations());
    state.counters["per_tree"] =
        benchmark::Counter(frames * units, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["allocs_per_frame"] = static_cast<double>(allocations) / frames;
}
BENCHMARK(BM_TreeTick)->Arg(100)->Arg(1000)->Arg(3000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
