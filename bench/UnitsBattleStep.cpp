// Cost of one fixed step of a battle of 1000 units (500 a side) on a 240 x 240 field: every
// unit's behaviour tree (acquisition, aiming, pacing, the leg's vacancy check), its own step,
// path following with local avoidance, projectiles and triggers, all in one frame of exactly
// one fixed step. Run from the march (the sides far apart), into the clash (every unit in range
// of enemies, firing at its interval). Reported per step and per unit, with the heap
// allocations per step (shots make projectiles, the rest of the step should make none).

#include "app/ComponentSetup.h"
#include "battle/BarracksManager.h"
#include "battle/BaseManager.h"
#include "battle/BattleController.h"
#include "battle_ui/BattleUIController.h"
#include "engine_interfaces/GameObject.h"
#include "engine_interfaces/Navigation.h"
#include "engine_interfaces/Resources.h"
#include "game_flow/GameController.h"
#include "platform/core/World.h"
#include "platform/navigation/BakeNavMeshCommand.h"
#include "tables/InfoManager.h"
#include "units/MovableEntity.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <new>
#include <sstream>

#include "AllocationCounter.h"

namespace {

constexpr int kUnitsPerSide = 500;
constexpr float kStep = 0.02f;

const std::filesystem::path kShippedAssets = ARMORFRONT_SOURCE_ASSETS;

void WriteFile(const std::filesystem::path& file, const std::string& text) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

std::string ReadFile(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

/// The asset root: the field (baked), the shipped wrapper and trees, a hull, a turret and a shell.
std::filesystem::path WriteAssets() {
    const std::filesystem::path root = std::filesystem::temp_directory_path() / "armorfront-bench-units";
    std::filesystem::remove_all(root);
    WriteFile(root / "Scenes/BenchField.scene.json", R"({"name": "BenchField", "objects": [
        {"name": "Ground", "layer": "MapBottom", "position": [0, -0.5, 0],
         "components": [{"type": "BoxCollider", "size": [240, 1, 240]}]}]})");
    std::ostringstream out, err;
    engine::BakeNavMeshCommand("BenchField", root, out, err);
    for (const char* file : {"Prefabs/Running/Troops/EntityWraper.prefab.json",
                             "Behaviors/MyMovableBehavior.xml", "Behaviors/EnemyMovableBehavior.xml"}) {
        WriteFile(root / file, ReadFile(kShippedAssets / file));
    }
    WriteFile(root / "Prefabs/Running/Troops/Hull.prefab.json", R"({"name": "Hull"})");
    WriteFile(root / "Prefabs/Running/Troops/Turret.prefab.json", R"({"name": "Turret"})");
    WriteFile(root / "Prefabs/Running/Effects/Shell.prefab.json", R"({"name": "Shell"})");
    return root;
}

TroopInfo TankRecord() {
    TroopInfo info;
    info.ID = 1;
    info.BID = TroopEntity::BIDTank;
    info.TID = 1;
    info.Star = TroopEntity::StarMax;
    info.Prefab = "Hull";
    info.Prefab1 = "Turret";
    info.HP = 100;
    info.Radius = 1;
    info.Move = 6;
    info.Roration = 360;
    info.UpRoration = 90;
    info.Range = 15;
    info.Interval = 1;
    info.Speed = 40;
    info.EffectID = 1;
    info.HitID = info.AttackID = info.ClipsID = info.SoundID = -1;
    return info;
}

TroopEffectInfo ShellEffects() {
    TroopEffectInfo effects;
    effects.ID = 1;
    effects.Attack = effects.Move = effects.Dead = effects.Destroy = effects.Broken = -1;
    effects.Update = effects.ProduceOver = effects.Weak = -1;
    effects.BulletName = "Shell";
    return effects;
}

class Battle {
public:
    Battle() : _root(WriteAssets()) {
        static const bool registered = (RegisterGameComponents(), GameController::DefineLayers(), true);
        (void)registered;
        engine::Resources::SetShared(_root);
        engine::GameObject* controllers = engine::GameObject::Create("Controllers");
        auto* flow = controllers->AddComponent<GameController>();
        flow->SetEnabled(false);  // only its state is read; the bench drives the units' steps
        flow->CurrentState = RunState::NormalBattleStart;
        auto* tables = controllers->AddComponent<InfoManager>();
        _battle = controllers->AddComponent<BattleController>();
        _bases = controllers->AddComponent<BaseManager>();
        controllers->AddComponent<BattleUIController>();
        engine::Navigation::LoadGraph("BenchField");
        const TroopInfo* record = tables->AllTroopDic.TryAdd(1, TankRecord());
        tables->TroopEffectDic.TryAdd(1, ShellEffects());
        _spawnSide(*record, true);
        _spawnSide(*record, false);
    }
    ~Battle() { std::filesystem::remove_all(_root); }

    /// One frame of one fixed step, with the sides' drive of their units.
    void Step() {
        _world.StepFrame(kStep);
        _bases->Heart(kStep);
        _battle->GetBarracksManager()->Heart(kStep);
    }

private:
    /// Rows of 25 units, 4 apart, 100 units from the middle, sent across to the other side.
    void _spawnSide(const TroopInfo& record, bool my) {
        const float side = my ? -1.0f : 1.0f;
        for (int i = 0; i < kUnitsPerSide; ++i) {
            const engine::Vector3 position((i % 25) * 4.0f - 48, 0, side * (100 - (i / 25) * 4.0f));
            TroopEntity* unit = _battle->LoadTroopEntity(record, my);
            unit->Owner().GetTransform().SetPosition(position);
            if (my) {
                _bases->_addTroop(unit);
            } else {
                _battle->GetBarracksManager()->Troops.push_back(unit);
                _battle->AddTroops(unit);
            }
            static_cast<MovableEntity*>(unit)->MoveTo({position.x, 0, -side * 100});
        }
    }

    engine::World _world;
    std::filesystem::path _root;
    BattleController* _battle = nullptr;
    BaseManager* _bases = nullptr;
};

void BM_BattleStep(benchmark::State& state) {
    Battle battle;
    long long allocations = 0;
    for (auto _ : state) {
        const long long before = g_allocations.load(std::memory_order_relaxed);
        battle.Step();
        allocations += g_allocations.load(std::memory_order_relaxed) - before;
    }
    const double steps = static_cast<double>(state.iterations());
    state.counters["per_unit"] = benchmark::Counter(
        steps * 2 * kUnitsPerSide, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    state.counters["allocs_per_step"] = static_cast<double>(allocations) / steps;
}
// 25 s of battle: the march, the clash in the middle, and the fight.
BENCHMARK(BM_BattleStep)->Iterations(1250)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
