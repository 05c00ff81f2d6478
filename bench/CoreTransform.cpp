// Costs of the object tree's placements and handles in a battle of 1000 and 5000 units, each
// unit a small tree of objects under one shared parent (a hull with a hit box and tracks, a
// turret with a barrel and its fire point, a few markers):
//   BM_UnitPlacements     every unit turns and moves (as path following does), then the world
//                         matrices of its three watched parts are read (as the collision
//                         world's scan does); per_unit is the cost of one unit's step
//   BM_PlaceUnderParent   a world position set on a unit under a turned, moved parent and read
//                         back; per_placement
//   BM_HandleGet          a handle to a component of each unit resolved; per_get

#include "engine_interfaces/GameObject.h"
#include "platform/core/World.h"

#include <benchmark/benchmark.h>

#include <vector>

namespace {

using engine::GameObject;
using engine::Vector3;

struct Part : engine::Component {};

/// Units under one parent; `watched` are the parts whose matrices a collision world reads.
class Army {
public:
    explicit Army(int units) {
        _parent = GameObject::Create("TroopsParent");
        _parent->GetTransform().SetPosition({5, 0, -3});
        _parent->GetTransform().SetEulerAngles({0, 30, 0});
        for (int i = 0; i < units; ++i) {
            _build(i);
        }
    }

    std::vector<GameObject*> units;
    std::vector<const engine::Transform*> watched;
    std::vector<engine::Handle<Part>> parts;

private:
    void _build(int i) {
        GameObject* unit = GameObject::Create("Unit", _parent);
        unit->GetTransform().SetPosition({static_cast<float>(i % 50) * 4, 0, static_cast<float>(i / 50) * 4});
        GameObject* hull = GameObject::Create("Hull", unit);
        _watch(GameObject::Create("HitBox", hull), {0, 0.5f, 0});
        GameObject::Create("Track", hull)->GetTransform().SetLocalPosition({0.8f, 0, 0});
        GameObject* turret = GameObject::Create("Turret", unit);
        turret->GetTransform().SetLocalPosition({0, 1.2f, 0});
        _watch(turret, {0, 1.2f, 0});
        GameObject* barrel = GameObject::Create("Barrel", turret);
        barrel->GetTransform().SetLocalPosition({0, 0, 1.5f});
        _watch(barrel, {0, 0, 1.5f});
        GameObject::Create("FirePoint", barrel)->GetTransform().SetLocalPosition({0, 0, 1});
        GameObject::Create("TipsPoint", unit)->GetTransform().SetLocalPosition({0, 3, 0});
        parts.emplace_back(hull->AddComponent<Part>());
        units.push_back(unit);
    }
    void _watch(GameObject* part, const Vector3& localPosition) {
        part->GetTransform().SetLocalPosition(localPosition);
        part->GetTransform().Watch();
        watched.push_back(&part->GetTransform());
    }

    GameObject* _parent;
};

void BM_UnitPlacements(benchmark::State& state) {
    engine::World world;
    Army army(static_cast<int>(state.range(0)));
    const engine::Quaternion turn = glm::angleAxis(0.01f, Vector3(0, 1, 0));
    for (auto _ : state) {
        for (GameObject* unit : army.units) {
            engine::Transform& transform = unit->GetTransform();
            transform.SetRotation(turn * transform.Rotation());
            transform.SetPosition(transform.Position() + transform.Forward() * 0.02f);
        }
        for (const engine::Transform* part : army.watched) {
            benchmark::DoNotOptimize(part->AffineWorldMatrix()[3]);
        }
    }
    state.counters["per_unit"] =
        benchmark::Counter(static_cast<double>(state.iterations() * army.units.size()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_UnitPlacements)->Arg(1000)->Arg(5000)->Unit(benchmark::kMicrosecond);

void BM_PlaceUnderParent(benchmark::State& state) {
    engine::World world;
    Army army(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        for (GameObject* unit : army.units) {
            engine::Transform& transform = unit->GetTransform();
            transform.SetPosition(transform.Position() + Vector3(0.01f, 0, 0));
        }
    }
    state.counters["per_placement"] =
        benchmark::Counter(static_cast<double>(state.iterations() * army.units.size()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_PlaceUnderParent)->Arg(1000)->Unit(benchmark::kMicrosecond);

void BM_HandleGet(benchmark::State& state) {
    engine::World world;
    Army army(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        for (const auto& part : army.parts) {
            benchmark::DoNotOptimize(part.Get());
        }
    }
    state.counters["per_get"] =
        benchmark::Counter(static_cast<double>(state.iterations() * army.parts.size()),
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_HandleGet)->Arg(1000)->Arg(5000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
