// Heap memory of one unit with all its objects, for every kind of unit the game ships: the
// wrapper (head-bar anchor, circles, audio sources, hit volume, selection box, path follower,
// avoidance, behaviour tree and its leaves), the unit component and its markers, and the visual
// parts, built by the unit factory from the shipped tables and templates as production builds
// them. Each kind is one distinct set of part templates of the troop table (the star levels of
// a troop share theirs); the goal is under 16 KB a unit for every one.
//
// Counters: one per kind, named after its main part, in bytes a unit once 200 of them stand
// (live heap bytes as the allocator hands them out, its rounding included); largest_bytes and
// largest_over_16KB for the worst kind; wrapper_bytes for the bare wrapper. Each kind is
// measured in a battle of its own, so that the services' lists, which grow by doubling, add
// the same share to every kind rather than a whole doubling to whichever kind comes when it
// happens. For the resident memory of a whole battle see bench_UnitsBattleStep.

#include "app/ComponentSetup.h"
#include "battle/BaseManager.h"
#include "battle/BattleController.h"
#include "battle_ui/BattleUIController.h"
#include "engine_interfaces/GameObject.h"
#include "engine_interfaces/Resources.h"
#include "game_flow/GameController.h"
#include "platform/core/World.h"
#include "shell/AudioController.h"
#include "tables/InfoManager.h"
#include "tables/NetLoader.h"
#include "units/TroopEntity.h"

#include <benchmark/benchmark.h>

#include <malloc.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <set>
#include <string>
#include <tuple>
#include <vector>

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
constexpr int kNotListed = 100;  ///< troop kind of the headquarters: never built as a unit

/// The controllers of a battle with the shipped tables loaded.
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
        tables = controllers->AddComponent<InfoManager>();
        auto* loader = controllers->AddComponent<NetLoader>();
        battle = controllers->AddComponent<BattleController>();
        controllers->AddComponent<BaseManager>();
        controllers->AddComponent<BattleUIController>();
        controllers->AddComponent<AudioController>();
        NetLoader::Release = true;
        loader->LoadInfos();
        if (!world.RunUntil([loader] { return loader->Process == loader->Total; }, 100)) {
            std::fprintf(stderr, "bench_UnitsMemory: the shipped tables did not load\n");
            std::abort();
        }
    }

    /// One record of each distinct set of part templates, in table order (records of this
    /// yard's registry; the IDs are the same in every yard).
    std::vector<int> Kinds() const {
        std::vector<int> kinds;
        std::set<std::tuple<int, std::string, std::string, std::string>> seen;
        for (const auto& entry : tables->AllTroopDic) {
            const TroopInfo& troop = entry.Item;
            if (troop.BID != kNotListed &&
                seen.insert({troop.BID, troop.Prefab, troop.Prefab1, troop.Prefab2}).second) {
                kinds.push_back(troop.ID);
            }
        }
        return kinds;
    }

    engine::World world;
    InfoManager* tables = nullptr;
    BattleController* battle = nullptr;
};

/// Live bytes per object made by `make`, once `kUnits` of them stand 6 units apart (as units
/// stand in a battle: hit volumes that overlapped would add touching pairs) and a frame ran.
/// One is made first, so template caches and lazily made services are not counted.
template <class Make>
double BytesPer(Yard& yard, Make make) {
    make();
    yard.world.StepFrame(0.02);
    const long long before = g_liveBytes.load();
    for (int i = 0; i < kUnits; ++i) {
        engine::GameObject* made = make();
        made->GetTransform().SetPosition({(i % 20) * 6.0f, 0, (i / 20) * 6.0f + 100});
    }
    yard.world.StepFrame(0.02);
    return static_cast<double>(g_liveBytes.load() - before) / kUnits;
}

void BM_UnitMemory(benchmark::State& state) {
    for (auto _ : state) {
        double largest = 0;
        for (const int id : Yard().Kinds()) {
            Yard yard;
            const TroopInfo& kind = *yard.tables->AllTroopDic.Find(id);
            const double bytes =
                BytesPer(yard, [&yard, &kind] { return &yard.battle->LoadTroopEntity(kind, true)->Owner(); });
            state.counters[kind.Prefab + "_bytes"] = bytes;
            largest = std::max(largest, bytes);
        }
        Yard yard;
        state.counters["wrapper_bytes"] = BytesPer(yard, [&yard] { return yard.battle->LoadEntityWraper(); });
        state.counters["largest_bytes"] = largest;
        state.counters["largest_over_16KB"] = largest / (16 * 1024);
    }
}
BENCHMARK(BM_UnitMemory)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
