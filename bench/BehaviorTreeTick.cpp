// Cost of one frame of behaviour trees for 100, 1000 and 3000 units: each unit's tree has the
// shape of a movable unit's (death branch, move event, combat with aiming and fire pacing,
// arrival), with leaves that only read fields of a unit component. Reported per tree tick,
// with the heap allocations made per frame of ticking (the goal is none).
//
// BM_TreeTick ticks frame after frame, so the trees stay in the processor's caches. In a game
// frame physics, navigation and rendering run between two tree passes and push the trees out:
// BM_TreeTickColdCache reads a buffer larger than the caches before every frame (not timed),
// which shows what waiting for memory costs a pass.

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
#include <vector>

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
    static std::vector<engine::BehaviorPort> ProvidedPorts() {
        return {engine::BehaviorPort::Input("every", engine::PortType::Int, "1")};
    }
    void OnAwake() override {
        _unit = Owner().GetComponent<Unit>();
        _every = GetInput<int>("every").value_or(1);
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
      <Repeat num_cycles="-1">
        <Sequence>
          <Inverter> <Sequence> <UnitCheck every="1000000"/> <UnitTask/> </Sequence> </Inverter>
          <SubTree ID="Combat"/>
        </Sequence>
      </Repeat>
      <Repeat num_cycles="-1"> <UnitTask/> </Repeat>
      <Repeat num_cycles="-1">
        <WaitForEvent event="Move"> <UnitTask/> </WaitForEvent>
      </Repeat>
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

// Reads every cache line of a buffer larger than the processor's caches.
class CacheFlusher {
public:
    void Flush() {
        for (size_t i = 0; i < _buffer.size(); i += 64) {
            _sum += _buffer[i];
        }
        benchmark::DoNotOptimize(_sum);
    }

private:
    std::vector<unsigned char> _buffer = std::vector<unsigned char>(size_t{64} << 20, 1);
    unsigned _sum = 0;
};

void RunFrames(benchmark::State& state, CacheFlusher* flusher) {
    const auto units = static_cast<int>(state.range(0));
    TreeField field(units);
    long long allocations = 0;
    for (auto _ : state) {
        if (flusher) {
            state.PauseTiming();
            flusher->Flush();
            state.ResumeTiming();
        }
        const long long before = g_allocations.load(std::memory_order_relaxed);
        field.Tick();
        allocations += g_allocations.load(std::memory_order_relaxed) - before;
    }
    const double frames = static_cast<double>(state.iterations());
    state.counters["per_tree"] =
        benchmark::Counter(frames * units, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["allocs_per_frame"] = static_cast<double>(allocations) / frames;
}

void BM_TreeTick(benchmark::State& state) {
    RunFrames(state, nullptr);
}
BENCHMARK(BM_TreeTick)->Arg(100)->Arg(1000)->Arg(3000)->Unit(benchmark::kMicrosecond);

void BM_TreeTickColdCache(benchmark::State& state) {
    CacheFlusher flusher;
    RunFrames(state, &flusher);
}
BENCHMARK(BM_TreeTickColdCache)->Arg(1000)->Arg(3000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
