#pragma once
// A battlefield for the physics benchmarks: units with a trigger hit volume and a selection box,
// walls and a ground slab, laid out by a fixed seed so runs compare.

#include "engine_interfaces/GameObject.h"
#include "engine_interfaces/Layers.h"
#include "engine_interfaces/Physics.h"

#include <cmath>
#include <random>
#include <vector>

namespace bench {

constexpr int kEnemyTeam = 12;
constexpr int kMapBottom = 14;
constexpr int kSelectBox = 16;
constexpr int kWall = 17;
constexpr int kMyTeam = 18;
constexpr float kMapWidth = 100;   ///< [world units] along x
constexpr float kMapLength = 160;  ///< [world units] along z
constexpr int kWalls = 50;

class Battlefield {
public:
    /// Every unit brings two colliders (hit volume and selection box); walls and the ground add
    /// kWalls + 1.
    explicit Battlefield(int units) : _random(20240601) {
        engine::Layers::Define(kEnemyTeam, "EnemyTeam");
        engine::Layers::Define(kMapBottom, "MapBottom");
        engine::Layers::Define(kSelectBox, "SelectBox");
        engine::Layers::Define(kWall, "Wall");
        engine::Layers::Define(kMyTeam, "MyTeam");
        // What the game sets up: selection boxes, walls and the ground only matter to ray casts.
        for (int layer : {kMapBottom, kSelectBox, kWall}) {
            engine::Physics::IgnoreLayerCollision(layer, kMyTeam);
            engine::Physics::IgnoreLayerCollision(layer, kEnemyTeam);
        }
        _addGround();
        for (int i = 0; i < kWalls; ++i) {
            _addWall();
        }
        for (int i = 0; i < units; ++i) {
            _addUnit(i % 2 ? kMyTeam : kEnemyTeam);
        }
    }

    const std::vector<engine::GameObject*>& Units() const { return _units; }
    std::mt19937& Random() { return _random; }

    engine::Vector3 RandomGroundPoint() {
        return {std::uniform_real_distribution<float>(0, kMapWidth)(_random), 0,
                std::uniform_real_distribution<float>(0, kMapLength)(_random)};
    }

    /// Moves every unit one fixed step (0.02 s) at 3 world units per second, each in its own
    /// direction.
    void MoveUnits() {
        for (size_t i = 0; i < _units.size(); ++i) {
            engine::Transform& transform = _units[i]->GetTransform();
            engine::Vector3 position = transform.LocalPosition() + _headings[i] * 0.06f;
            if (position.x < 0 || position.x > kMapWidth || position.z < 0 || position.z > kMapLength) {
                _headings[i] = -_headings[i];
            }
            transform.SetLocalPosition(position);
        }
    }

private:
    void _addGround() {
        engine::GameObject* ground = engine::GameObject::Create("ground");
        ground->SetLayer(kMapBottom);
        ground->GetTransform().SetLocalPosition({kMapWidth / 2, -0.5f, kMapLength / 2});
        ground->AddComponent<engine::BoxCollider>()->SetSize({kMapWidth, 1, kMapLength});
    }
    void _addWall() {
        engine::GameObject* wall = engine::GameObject::Create("wall");
        wall->SetLayer(kWall);
        engine::Vector3 position = RandomGroundPoint();
        position.y = 1.5f;
        wall->GetTransform().SetLocalPosition(position);
        wall->GetTransform().SetLocalEulerAngles(
            {0, std::uniform_real_distribution<float>(0, 180)(_random), 0});
        wall->AddComponent<engine::BoxCollider>()->SetSize({6, 3, 0.5f});
    }
    void _addUnit(int team) {
        engine::GameObject* unit = engine::GameObject::Create("unit");
        unit->GetTransform().SetLocalPosition(RandomGroundPoint());
        engine::GameObject* hitVolume = engine::GameObject::Create("hit volume", unit);
        hitVolume->SetLayer(team);
        hitVolume->GetTransform().SetLocalPosition({0, 0.6f, 0});
        auto* sphere = hitVolume->AddComponent<engine::SphereCollider>();
        sphere->SetRadius(0.6f);
        sphere->SetIsTrigger(true);
        engine::GameObject* selectBox = engine::GameObject::Create("select box", unit);
        selectBox->SetLayer(kSelectBox);
        selectBox->GetTransform().SetLocalPosition({0, 0.75f, 0});
        selectBox->AddComponent<engine::BoxCollider>()->SetSize({1.5f, 1.5f, 1.5f});
        const float angle = std::uniform_real_distribution<float>(0, 6.2831853f)(_random);
        _headings.push_back({std::sin(angle), 0, std::cos(angle)});
        _units.push_back(unit);
    }

    std::mt19937 _random;
    std::vector<engine::GameObject*> _units;
    std::vector<engine::Vector3> _headings;
};

}  // namespace bench
