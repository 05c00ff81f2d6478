// Cost of the battle's fixed step with 1000 units (500 a side) on the shipped first stage:
// the whole frame of exactly one fixed step (behaviour trees, path following, projectiles,
// the battle drive); the battle drive alone (the player's base with its units, forts and
// income, the enemy barracks with theirs, the HUD's bars over every unit and the production
// timers); and the two sides' share of it without the HUD. Reported per step and per unit,
// with the heap allocations per step of the drive and of the sides (these should make none).

#include "app/GameApp.h"
#include "battle/BarracksManager.h"
#include "battle/BaseManager.h"
#include "battle/BattleController.h"
#include "battle/TimeSequenceController.h"
#include "engine_interfaces/Time.h"
#include "game_flow/GameController.h"
#include "shell/UIController.h"
#include "tables/InfoManager.h"
#include "units/MovableEntity.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <new>

#include "AllocationCounter.h"
#include "ScratchFolder.h"

namespace {

constexpr int kUnitsPerSide = 500;
constexpr float kStep = 0.02f;

/// The first mobile troop of the troop list (star 0).
const TroopInfo& MobileTroop() {
    for (const auto& entry : InfoManager::One->TroopDic) {
        const TroopInfo& troop = *entry.Item;
        if (troop.Star == 0 && troop.BID <= TroopEntity::BIDTank) {
            return troop;
        }
    }
    std::abort();
}

class ShippedBattle {
public:
    ShippedBattle() : _game(_options()) {
        if (!_game.BuildMainScene() ||
            !_game.RunHeadlessUntil([] { return UIController::One->HomePanel->ActiveSelf(); }, 60)) {
            std::abort();
        }
        GameController::One->LoadNormalBattle();
        _game.RunHeadlessUntil(
            [] {
                // The opening story is closed as the player would.
                if (engine::Time::TimeScale() == 0) {
                    BattleController::One->BattleMoveOn();
                    UIController::One->CloseStoryPanel();
                }
                return GameController::One->CurrentState == RunState::NormalBattleStart;
            },
            60);
        _spawn();
    }
    ~ShippedBattle() { std::filesystem::remove_all(_data); }

    void Frame() { _game.World().StepFrame(kStep); }

private:
    GameOptions _options() {
        _data = bench::ScratchFolder("battle");
        GameOptions options;
        options.dataDirectory = _data;
        options.seed = 3;
        return options;
    }

    /// Rows of 25 units, 3 apart, on either side of the base, marching at each other.
    void _spawn() {
        const TroopInfo& troop = MobileTroop();
        BattleController& battle = *BattleController::One;
        const engine::Vector3 centre = BaseManager::One->GetBasePosition();
        for (int side = 0; side < 2; ++side) {
            const bool my = side == 0;
            const float direction = my ? -1.0f : 1.0f;
            for (int i = 0; i < kUnitsPerSide; ++i) {
                const engine::Vector3 position =
                    centre + engine::Vector3((i % 25) * 3.0f - 36, 0, direction * (30 + (i / 25) * 3.0f));
                TroopEntity* unit = battle.LoadTroopEntity(troop, my);
                unit->Owner().GetTransform().SetPosition(position);
                if (my) {
                    BaseManager::One->_addTroop(unit);
                } else {
                    battle.GetBarracksManager()->Troops.push_back(unit);
                    battle.AddTroops(unit);
                }
                if (auto* movable = dynamic_cast<MovableEntity*>(unit)) {
                    movable->MoveTo(centre);
                }
            }
        }
    }

    std::filesystem::path _data;
    GameApp _game;
};

ShippedBattle& Battle() {
    static ShippedBattle battle;
    return battle;
}

void ReportPerUnit(benchmark::State& state) {
    const double steps = static_cast<double>(state.iterations());
    state.counters["per_unit"] = benchmark::Counter(
        steps * 2 * kUnitsPerSide, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

/// Runs `step` once per iteration, counting the heap allocations it makes.
template <class Step>
void MeasureStep(benchmark::State& state, Step step) {
    long long allocations = 0;
    for (auto _ : state) {
        const long long before = g_allocations.load(std::memory_order_relaxed);
        step();
        allocations += g_allocations.load(std::memory_order_relaxed) - before;
    }
    ReportPerUnit(state);
    state.counters["allocs_per_step"] =
        static_cast<double>(allocations) / static_cast<double>(state.iterations());
}

void BM_BattleFrame(benchmark::State& state) {
    ShippedBattle& battle = Battle();
    for (auto _ : state) {
        battle.Frame();
    }
    ReportPerUnit(state);
}
// 10 s of battle: the sides close in and meet.
BENCHMARK(BM_BattleFrame)->Iterations(500)->Unit(benchmark::kMillisecond);

void BM_BattleDrive(benchmark::State& state) {
    Battle();
    MeasureStep(state, [] { BattleController::One->Heart(kStep); });
}
BENCHMARK(BM_BattleDrive)->Iterations(500)->Unit(benchmark::kMillisecond);

void BM_BattleSides(benchmark::State& state) {
    Battle();
    BarracksManager* barracks = BattleController::One->GetBarracksManager();
    MeasureStep(state, [barracks] {
        BaseManager::One->Heart(kStep);
        barracks->Heart(kStep);
        TimeSequenceController::One->Heart(kStep);
    });
}
BENCHMARK(BM_BattleSides)->Iterations(500)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
