// How the battle's fixed step scales with the number of units: battles of 100, 1000 and 5000
// units (half a side) on one 480 x 480 field, a third each of main battle tanks, scout cars and
// riflemen built from the shipped wrapper and part templates. Each battle runs 25 s of fixed
// steps, every step one frame of exactly one fixed step (every unit's behaviour tree with
// acquisition, aiming, pacing and the leg's vacancy check, its own step, path following with
// local avoidance, projectiles and triggers, the sides' drive): the march (the sides 48 apart
// at their fronts), the clash in the middle, and the fight.
//
// Counters of each battle:
//   step_ms               cost of one fixed step
//   unit_step_us          cost per unit and step; flat when the step scales linearly
//   growth_vs_100         unit_step_us over that of the 100-unit battle (1000 and 5000 only)
//   allocs_per_step       heap allocations per step (shots make projectiles, the rest none)
//   peak_bytes_per_unit   peak resident memory of the battle over its unit count (see below)
//   moving_share          share of the living units on the move, and
//   firing_share          share holding a fire target, both over ten moments of the battle: the
//                         mix of work behind unit_step_us. A larger battle's rear ranks press
//                         on behind the front for longer before they find a target, so fewer
//                         of its units fire and more of them push through a crowd.
//
// Looking at the units warms the cache for the step after it, so that step is left out of
// the timing.
//
// Peak memory: the process's peak resident set (VmHWM) is reset to its current resident set
// once the field stands (map, navigation graph, controllers) and the memory freed by earlier
// battles has been handed back to the system; the peak reached while the units are built and
// fight, less the resident set at the reset, is what the units cost with all their objects,
// the services' records of them and the step's own working memory. The goal is under 16 KB a
// unit for the 5000-unit battle. Without a resettable peak (no /proc/self/clear_refs) the
// counter is left out and the label says why.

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

#include <malloc.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <new>
#include <sstream>
#include <string>

#include "AllocationCounter.h"
#include "ScratchFolder.h"

namespace {

constexpr float kStep = 0.02f;
constexpr int kSteps = 1250;          ///< 25 s of battle
constexpr float kFieldSize = 480;     ///< [world units] side of the square field
constexpr float kSpacing = 4;         ///< [world units] between neighbours in a block
constexpr float kFrontDistance = 24;  ///< [world units] from the middle to a side's front row

const std::filesystem::path kShippedAssets = ARMORFRONT_SOURCE_ASSETS;

/// A kind of unit in the mix: its class, its part templates for either side and its record.
struct UnitKind {
    int bid;
    const char* parts[2];       ///< player's side: main part, second part ("" for none)
    const char* enemyParts[2];  ///< enemy's side
    float radius;               ///< [world units]
    float move;                 ///< [world units/s]
    float range;                ///< [world units]
};
const UnitKind kKinds[] = {
    {TroopEntity::BIDTank,
     {"Tank_Main_Turret", "Tank_Main_Hull"},
     {"Tank_Main_Turret_E", "Tank_Main_Hull_E"},
     1.5f,
     6,
     15},
    {TroopEntity::BIDArmored, {"Veh_Scout", ""}, {"Veh_Scout_E", ""}, 1.2f, 8, 12},
    {TroopEntity::BIDSolider, {"Inf_Rifle", ""}, {"Inf_Rifle_E", ""}, 0.5f, 4, 10},
};
constexpr int kKindCount = static_cast<int>(std::size(kKinds));

void WriteFile(const std::filesystem::path& file, const std::string& text) {
    std::filesystem::create_directories(file.parent_path());
    std::ofstream(file, std::ios::binary) << text;
}

/// The asset root: the field (baked), the shipped wrapper, trees, part templates and animator
/// controllers, and a shell.
std::filesystem::path WriteAssets() {
    const std::filesystem::path root = bench::ScratchFolder("units");
    std::filesystem::remove_all(root);
    const std::string size = std::to_string(static_cast<int>(kFieldSize));
    WriteFile(root / "Scenes/BenchField.scene.json", R"({"name": "BenchField", "objects": [
        {"name": "Ground", "layer": "MapBottom", "position": [0, -0.5, 0],
         "components": [{"type": "BoxCollider", "size": [)" +
                                                         size + ", 1, " + size + "]}]}]}");
    std::ostringstream out, err;
    if (engine::BakeNavMeshCommand("BenchField", root, out, err) != 0) {
        std::fprintf(stderr, "bench_UnitsBattleStep: %s", err.str().c_str());
        std::abort();
    }
    for (const char* folder : {"Prefabs/Running/Troops", "Behaviors", "AnimatorController"}) {
        std::filesystem::create_directories(root / folder);
        std::filesystem::copy(kShippedAssets / folder, root / folder,
                              std::filesystem::copy_options::recursive);
    }
    WriteFile(root / "Prefabs/Running/Effects/Shell.prefab.json", R"({"name": "Shell"})");
    return root;
}

TroopInfo Record(int id, const UnitKind& kind, bool my) {
    TroopInfo info;
    info.ID = id;
    info.BID = kind.bid;
    info.TID = id;
    info.Star = TroopEntity::StarMax;
    info.Prefab = my ? kind.parts[0] : kind.enemyParts[0];
    info.Prefab1 = my ? kind.parts[1] : kind.enemyParts[1];
    info.HP = 100;
    info.Radius = kind.radius;
    info.Move = kind.move;
    info.Roration = 360;
    info.UpRoration = 90;
    info.Range = kind.range;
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

/// One field with its controllers; the units come with Spawn().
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
        _tables = controllers->AddComponent<InfoManager>();
        _battle = controllers->AddComponent<BattleController>();
        _bases = controllers->AddComponent<BaseManager>();
        controllers->AddComponent<BattleUIController>();
        engine::Navigation::LoadGraph("BenchField");
        _tables->TroopEffectDic.TryAdd(1, ShellEffects());
        for (int side = 0; side < 2; ++side) {
            for (int kind = 0; kind < kKindCount; ++kind) {
                const int id = 1 + side * kKindCount + kind;
                _records[side][kind] = _tables->AllTroopDic.TryAdd(id, Record(id, kKinds[kind], side == 0));
            }
        }
    }
    ~Battle() { std::filesystem::remove_all(_root); }

    /// Both sides' blocks, `unitsPerSide` each, sent across to the other side.
    void Spawn(int unitsPerSide) {
        _spawnSide(unitsPerSide, true);
        _spawnSide(unitsPerSide, false);
    }

    /// One frame of one fixed step, with the sides' drive of their units.
    void Step() {
        _world.StepFrame(kStep);
        _bases->Heart(kStep);
        _battle->GetBarracksManager()->Heart(kStep);
    }

    /// Adds the living units on the move and those holding a fire target to the tallies.
    void CountWork(long long& living, long long& moving, long long& firing) const {
        for (const auto* troops :
             {&_bases->GetTroopEntities(), &_battle->GetBarracksManager()->GetTroopEntities()}) {
            for (const TroopEntity* unit : *troops) {
                ++living;
                moving += static_cast<const MovableEntity*>(unit)->IsMoving() ? 1 : 0;
                firing += unit->GetFireTarget() != nullptr ? 1 : 0;
            }
        }
    }

private:
    /// A block of rows `kSpacing` apart, its front row `kFrontDistance` from the middle, about
    /// 1.25 times as wide as deep (25 x 20 for 500 units); the kinds take turns along a row.
    /// Every unit heads for its mirror point on the other side.
    void _spawnSide(int units, bool my) {
        const float side = my ? -1.0f : 1.0f;
        const int columns = static_cast<int>(std::lround(std::sqrt(units * 1.25)));
        const int rows = (units + columns - 1) / columns;
        for (int i = 0; i < units; ++i) {
            const float x =
                (static_cast<float>(i % columns) - static_cast<float>(columns - 1) / 2) * kSpacing;
            const float z = side * (kFrontDistance + static_cast<float>(rows - 1 - i / columns) * kSpacing);
            TroopEntity* unit = _battle->LoadTroopEntity(*_records[my ? 0 : 1][i % kKindCount], my);
            unit->Owner().GetTransform().SetPosition({x, 0, z});
            if (my) {
                _bases->_addTroop(unit);
            } else {
                _battle->GetBarracksManager()->Troops.push_back(unit);
                _battle->AddTroops(unit);
            }
            static_cast<MovableEntity*>(unit)->MoveTo({x, 0, -z});
        }
    }

    engine::World _world;
    std::filesystem::path _root;
    InfoManager* _tables = nullptr;
    BattleController* _battle = nullptr;
    BaseManager* _bases = nullptr;
    const TroopInfo* _records[2][kKindCount] = {};
};

/// A "kB" field of /proc/self/status ("VmRSS:", "VmHWM:") in bytes, or -1.
long long StatusBytes(const std::string& field) {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.rfind(field, 0) == 0) {
            return std::atoll(line.c_str() + field.size()) * 1024;
        }
    }
    return -1;
}

/// Hands free heap memory back to the system and makes the current resident set the peak.
bool ResetPeakResident() {
    malloc_trim(0);
    std::ofstream clear("/proc/self/clear_refs");
    clear << "5";
    clear.close();
    return static_cast<bool>(clear);
}

/// Seconds per unit and step of each battle measured so far, by unit count.
std::map<int, double>& UnitStepSeconds() {
    static std::map<int, double> measured;
    return measured;
}

void BM_BattleStep(benchmark::State& state) {
    const int units = static_cast<int>(state.range(0));
    Battle battle;
    const bool peakReset = ResetPeakResident();
    const long long residentBefore = StatusBytes("VmRSS:");
    battle.Spawn(units / 2);
    long long allocations = 0;
    std::chrono::steady_clock::duration stepping{};
    constexpr int kCountEvery = kSteps / 10;
    long long step = 0, timedSteps = 0, living = 0, moving = 0, firing = 0;
    for (auto _ : state) {
        const bool timed = step % kCountEvery != 1;  // the step after a count starts warm
        const long long before = g_allocations.load(std::memory_order_relaxed);
        const auto start = std::chrono::steady_clock::now();
        battle.Step();
        if (timed) {
            stepping += std::chrono::steady_clock::now() - start;
            ++timedSteps;
        }
        allocations += g_allocations.load(std::memory_order_relaxed) - before;
        if (step++ % kCountEvery == 0) {
            battle.CountWork(living, moving, firing);
        }
    }
    if (living > 0) {
        state.counters["moving_share"] = static_cast<double>(moving) / static_cast<double>(living);
        state.counters["firing_share"] = static_cast<double>(firing) / static_cast<double>(living);
    }
    const double steps = static_cast<double>(state.iterations());
    const double stepSeconds =
        std::chrono::duration<double>(stepping).count() / static_cast<double>(timedSteps);
    const double unitStepSeconds = stepSeconds / units;
    UnitStepSeconds()[units] = unitStepSeconds;
    state.counters["step_ms"] = stepSeconds * 1e3;
    state.counters["unit_step_us"] = unitStepSeconds * 1e6;
    if (auto smallest = UnitStepSeconds().find(100); smallest != UnitStepSeconds().end() && units != 100) {
        state.counters["growth_vs_100"] = unitStepSeconds / smallest->second;
    }
    state.counters["allocs_per_step"] = static_cast<double>(allocations) / steps;
    const long long peak = StatusBytes("VmHWM:");
    if (peakReset && residentBefore > 0 && peak > 0) {
        state.counters["peak_bytes_per_unit"] =
            benchmark::Counter(static_cast<double>(peak - residentBefore) / units,
                               benchmark::Counter::kDefaults, benchmark::Counter::OneK::kIs1024);
    } else {
        state.SetLabel("peak memory not measured: the peak resident set cannot be reset here");
    }
}
BENCHMARK(BM_BattleStep)->Arg(100)->Arg(1000)->Arg(5000)->Iterations(kSteps)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
