// Heap memory of one unit with all its objects: the wrapper (head-bar anchor, circles, audio
// sources, hit volume, selection box, path follower, avoidance, behaviour tree and its leaves),
// the unit component and its markers, and the shipped visual parts, built by the unit factory
// as production builds them: a rifleman (one part) and a main battle tank (hull and turret).
// Reported as live bytes per unit once 200 units stand (the goal is under 16 KB), and for the
// bare wrapper.

#include "app/ComponentSetup.h"
#include "battle/BaseManager.h"
#include "battle/BattleController.h"
#include "battle_ui/BattleUIController.h"
#include "engine_interfaces/GameObject.h"
#include "engine_interfaces/Resources.h"
#include "game_flow/GameController.h"
#include "platform/core/World.h"
#include "tables/InfoManager.h"
#include "units/TroopEntity.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <atomic>
#include <cstdlib>
#include <new>

namespace {

std::atomic<long long> g_liveBytes{0};

}  // namespace

void* operator new(std::size_t size) {
    void* memory = std::malloc(size ? size : 1);
    if (memory == nullptr) {
        throw std::bad_alloc();
    }
    g_liveBytes += static_cast<long long>(malloc_usable_size(memory));
    return memory;
}
void operator delete(void* memory) noexcept {
    if (memory != nullptr) {
        g_liveBytes -= static_cast<long long>(malloc_usable_size(memory));
    }
    std::free(memory);
}
void operator delete(void* memory, std::size_t) noexcept {
    operator delete(memory);
}

namespace {

constexpr int kUnits = 200;

TroopInfo Record(int id, int bid, const char* prefab, const char* prefab1) {
    TroopInfo info;
    info.ID = id;
    info.BID = bid;
    info.TID = id;
    info.Star = TroopEntity::StarMax;
    info.Prefab = prefab;
    info.Prefab1 = prefab1;
    info.HP = 100;
    info.Radius = 1.5f;
    info.Move = 5;
    info.Roration = 120;
    info.UpRoration = 60;
    info.Range = 12;
    info.EffectID = info.HitID = info.AttackID = info.ClipsID = info.SoundID = -1;
    return info;
}

class Yard {
public:
    Yard() {
        static const bool registered = (RegisterGameComponents(), GameController::DefineLayers(), true);
        (void)registered;
        engine::Resources::SetShared(ARMORFRONT_SOURCE_ASSETS);
        engine::GameObject* controllers = engine::GameObject::Create("Controllers");
        auto* flow = controllers->AddComponent<GameController>();
        flow->SetEnabled(false);
        flow->CurrentState = RunState::NormalBattleStart;
        _tables = controllers->AddComponent<InfoManager>();
        battle = controllers->AddComponent<BattleController>();
        controllers->AddComponent<BaseManager>();
        controllers->AddComponent<BattleUIController>();
        rifleman = _tables->AllTroopDic.TryAdd(1, Record(1, TroopEntity::BIDSolider, "Inf_Rifle", ""));
        tank = _tables->AllTroopDic.TryAdd(
            2, Record(2, TroopEntity::BIDTank, "Tank_Main_Hull", "Tank_Main_Turret"));
        // One of each first, so template caches and lazily made services are not counted.
        battle->LoadTroopEntity(*rifleman, true);
        battle->LoadTroopEntity(*tank, true);
        _world.StepFrame(0.02);
    }

    engine::World _world;
    InfoManager* _tables = nullptr;
    BattleController* battle = nullptr;
    const TroopInfo* rifleman = nullptr;
    const TroopInfo* tank = nullptr;
    int rows = 0;  ///< keeps every batch on ground of its own
};

/// Live bytes per object made by `make`, once `kUnits` of them stand 6 units apart (as units
/// stand in a battle: hit volumes that overlapped would add touching pairs) and a frame ran.
template <class Make>
double BytesPer(Yard& yard, Make make) {
    yard._world.StepFrame(0.02);
    const float batchOffset = static_cast<float>(++yard.rows) * 100.0f;
    const long long before = g_liveBytes.load();
    for (int i = 0; i < kUnits; ++i) {
        engine::GameObject* made = make();
        made->GetTransform().SetPosition({(i % 20) * 6.0f, 0, (i / 20) * 6.0f + batchOffset});
    }
    yard._world.StepFrame(0.02);
    return static_cast<double>(g_liveBytes.load() - before) / kUnits;
}

void BM_UnitMemory(benchmark::State& state) {
    double rifleman = 0;
    double tank = 0;
    double wrapper = 0;
    for (auto _ : state) {
        Yard yard;
        rifleman =
            BytesPer(yard, [&yard] { return &yard.battle->LoadTroopEntity(*yard.rifleman, true)->Owner(); });
        tank = BytesPer(yard, [&yard] { return &yard.battle->LoadTroopEntity(*yard.tank, true)->Owner(); });
        wrapper = BytesPer(yard, [&yard] { return yard.battle->LoadEntityWraper(); });
    }
    state.counters["rifleman_bytes"] = rifleman;
    state.counters["tank_bytes"] = tank;
    state.counters["wrapper_bytes"] = wrapper;
    state.counters["tank_over_16KB"] = tank / (16 * 1024);
}
BENCHMARK(BM_UnitMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
