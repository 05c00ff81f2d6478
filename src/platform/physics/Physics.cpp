/*
 * Checks the arguments of ray casts and layer settings, and holds the layer matrix as one word of
 * ignore bits per layer, shared by every World. A change to the matrix writes both halves and
 * raises a counter, which CollisionWorld compares to learn whether the contacts of its last search
 * still hold. Ray casts go on to the scene of the current World and report no hit when there is
 * none.
 */
#include "engine_interfaces/Physics.h"

#include "engine_interfaces/GameObject.h"
#include "engine_interfaces/Log.h"
#include "engine_interfaces/Templates.h"
#include "platform/core/World.h"
#include "platform/physics/PhysicsScene.h"

#include <array>
#include <cmath>

namespace engine {
namespace {

// Bit b of entry a: layers a and b never touch. A project setting shared by every World.
std::array<uint32_t, 32>& IgnoredPairs() {
    static std::array<uint32_t, 32> ignored{};
    return ignored;
}

unsigned long long& MatrixChanges() {
    static unsigned long long changes = 0;
    return changes;
}

bool IsLayer(int layer) {
    return layer >= 0 && layer < 32;
}

bool IsFinite(const Vector3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

}  // namespace

GameObject* RaycastHit::Object() const {
    Collider* hitCollider = collider.Get();
    return hitCollider ? &hitCollider->Owner() : nullptr;
}

bool Physics::Raycast(const Vector3& origin, const Vector3& direction, float maxDistance, LayerMask layerMask,
                      RaycastHit& hit) {
    // Cleared before any check, so a cast that returns false leaves no earlier result behind. An
    // infinite maxDistance passes the check below; only NaN is refused.
    hit = RaycastHit{};
    if (!IsFinite(origin) || !IsFinite(direction) || std::isnan(maxDistance)) {
        Log::Error(
            "Physics::Raycast: origin, direction and distance must be numbers (origin and direction finite)");
        return false;
    }
    const float length = glm::length(direction);
    if (length == 0) {
        Log::Error("Physics::Raycast: the direction is zero");
        return false;
    }
    PhysicsScene* scene = PhysicsScene::FindForCurrentWorld();
    if (!scene || maxDistance <= 0) {
        return false;
    }
    // With a unit direction, distances along the ray are world units: direction (0, 0, 5) with
    // maxDistance 10 reaches 10 units, not 50.
    return scene->Colliders().Raycast({origin, direction / length, maxDistance}, layerMask, hit);
}

void Physics::IgnoreLayerCollision(int layer1, int layer2, bool ignore) {
    if (!IsLayer(layer1) || !IsLayer(layer2)) {
        Log::Error("Physics::IgnoreLayerCollision: layers must be 0..31, got " + std::to_string(layer1) +
                   " and " + std::to_string(layer2));
        return;
    }
    auto& ignored = IgnoredPairs();
    // Counted even when the bits already have the wanted value; that costs the next pair search
    // its reuse of old contacts, not its correctness.
    ++MatrixChanges();
    if (ignore) {
        // Both entries change together because the pair search looks up only one side: ignoring 3
        // and 5 sets bit 5 of entry 3 and bit 3 of entry 5.
        ignored[layer1] |= 1u << layer2;
        ignored[layer2] |= 1u << layer1;
    } else {
        ignored[layer1] &= ~(1u << layer2);
        ignored[layer2] &= ~(1u << layer1);
    }
}

bool Physics::GetIgnoreLayerCollision(int layer1, int layer2) {
    return IsLayer(layer1) && IsLayer(layer2) && (IgnoredPairs()[layer1] >> layer2 & 1u);
}

LayerMask LayersTouchedBy(int layer) {
    return IsLayer(layer) ? ~IgnoredPairs()[layer] : Layers::kAll;
}

unsigned long long LayerMatrixChangeCount() {
    return MatrixChanges();
}

void RegisterPhysicsComponents() {
    ComponentRegistry::Register<BoxCollider>("BoxCollider");
    ComponentRegistry::Register<SphereCollider>("SphereCollider");
    ComponentRegistry::Register<CapsuleCollider>("CapsuleCollider");
}

}  // namespace engine
