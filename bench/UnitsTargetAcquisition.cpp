// Cost of target acquisition for 1000 units (500 a side) on a 240 x 240 field, through the
// target grid against a walk over the other side's list, each unit asking once per frame as
// its tree does while it has no target. Two layouts: the march (the sides 150 units apart,
// nobody in range) and the clash (a mixed front, every unit with enemies in range, sight rays
// cast against the hit volumes). Reported per asking unit; "grid_over_walk" below 1 is the
// gain. Also the cost per unit of building the grid's snapshot.

#include "app/ComponentSetup.h"
#include "battle/BattleController.h"
#include "engine_interfaces/GameObject.h"
#include "engine_interfaces/Resources.h"
#include "game_flow/GameController.h"
#include "platform/core/World.h"
#include "tables/InfoManager.h"
#include "units/TroopEntity.h"
#include "units/TroopGrid.h"
#include "units/TroopIndex.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <vector>

namespace {

constexpr int kUnitsPerSide = 500;

TroopInfo Record() {
    TroopInfo info;
    info.ID = 1;
    info.TID = 1;
    info.Star = TroopEntity::StarMax;
    info.HP = 100;
    info.Range = 9;  // the shipped infantry's reach
    info.EffectID = info.HitID = info.AttackID = info.ClipsID = info.SoundID = -1;
    return info;
}

class Field {
public:
    explicit Field(bool clash) {
        static const bool registered = (RegisterGameComponents(), GameController::DefineLayers(), true);
        (void)registered;
        engine::Resources::SetShared(ARMORFRONT_SOURCE_ASSETS);
        engine::GameObject* controllers = engine::GameObject::Create("Controllers");
        auto* tables = controllers->AddComponent<InfoManager>();
        _battle = controllers->AddComponent<BattleController>();
        const TroopInfo* record = tables->AllTroopDic.TryAdd(1, Record());
        std::mt19937 random(7);
        std::uniform_real_distribution<float> across(-120, 120);
        for (int side = 0; side < 2; ++side) {
            for (int i = 0; i < kUnitsPerSide; ++i) {
                // The march: two blocks 150 apart. The clash: a 40-deep front across the field.
                float depth = clash ? std::uniform_real_distribution<float>(-20, 20)(random)
                                    : (side == 0 ? -1.0f : 1.0f) * (75 + (i / 25) * 2.0f);
                _lists[side].push_back(_make(*record, side == 0, {across(random), 0, depth}));
            }
        }
        _world.StepFrame(0.02);
    }

    /// Every unit of both sides asks once; returns how many found a target.
    int AskAll(bool grid) {
        int found = 0;
        for (int side = 0; side < 2; ++side) {
            const std::vector<TroopEntity*>& enemies = _lists[1 - side];
            for (TroopEntity* unit : _lists[side]) {
                found += _ask(*unit, enemies, grid) ? 1 : 0;
            }
        }
        TroopIndex::Invalidate();  // the next frame's units have moved
        return found;
    }

    const std::vector<TroopEntity*>& Side(int side) const { return _lists[side]; }

private:
    TroopEntity* _make(const TroopInfo& record, bool my, const engine::Vector3& position) {
        engine::GameObject* wrapper = _battle->LoadEntityWraper();
        TroopEntity* unit = wrapper->AddComponent<TroopEntity>();
        if (my) {
            unit->SetMy();
        }
        unit->Init(&record);
        wrapper->GetTransform().SetPosition(position);
        return unit;
    }

    static bool _ask(TroopEntity& unit, const std::vector<TroopEntity*>& enemies, bool grid) {
        if (grid) {
            bool taken = unit.AcquireFireTarget(enemies);
            unit.RemoveFireTarget();
            return taken;
        }
        auto accept = [&unit](TroopEntity& candidate, float distance) {
            return !candidate.IgnoreAim() && unit.InSight(candidate, distance);
        };
        return TroopGrid::ScanFirst(enemies, unit.GetPosition(), unit.GetIgnore(), unit.GetRange(), accept) !=
               nullptr;
    }

    engine::World _world;
    BattleController* _battle = nullptr;
    std::vector<TroopEntity*> _lists[2];
};

/// Seconds per asking unit of one way of asking.
double SecondsPerUnit(Field& field, bool grid, int rounds, int& found) {
    auto start = std::chrono::steady_clock::now();
    for (int round = 0; round < rounds; ++round) {
        found = field.AskAll(grid);
    }
    std::chrono::duration<double> spent = std::chrono::steady_clock::now() - start;
    return spent.count() / (rounds * 2.0 * kUnitsPerSide);
}

void BM_Acquisition(benchmark::State& state) {
    Field field(state.range(0) == 1);
    double grid = 0;
    double walk = 0;
    int foundByGrid = 0;
    int foundByWalk = 0;
    for (auto _ : state) {
        grid += SecondsPerUnit(field, true, 5, foundByGrid);
        walk += SecondsPerUnit(field, false, 5, foundByWalk);
    }
    const double iterations = static_cast<double>(state.iterations());
    state.counters["grid_us_per_unit"] = grid / iterations * 1e6;
    state.counters["walk_us_per_unit"] = walk / iterations * 1e6;
    state.counters["grid_over_walk"] = grid / walk;
    state.counters["units_with_target"] = foundByGrid;
    if (foundByGrid != foundByWalk) {
        state.SkipWithError("the grid and the list walk disagree");
    }
}
BENCHMARK(BM_Acquisition)->ArgName("clash")->Arg(0)->Arg(1)->Iterations(4)->Unit(benchmark::kMillisecond);

/// The snapshots a step builds once units have moved, one per side: the cost per unit placed.
void BM_SnapshotBuild(benchmark::State& state) {
    Field field(true);
    TroopGrid grid;
    for (auto _ : state) {
        for (int side = 0; side < 2; ++side) {
            grid.Build(field.Side(side));
            benchmark::DoNotOptimize(grid.Count());
        }
    }
    state.counters["seconds_per_unit"] = benchmark::Counter(
        2.0 * kUnitsPerSide, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_SnapshotBuild);

}  // namespace

BENCHMARK_MAIN();
