/*
 * Ties collider components to the physics scene and keeps their settings valid. Enabling a
 * collider registers it with the current world's scene; disabling or destroying it unregisters it
 * from the scene its body names. The setters check a value where it has limits, store it, then
 * mark the body stale so that the scene learns of the change; a collider without a body just keeps
 * the value. Loading from JSON goes through the same setters, so a missing or malformed property
 * is skipped and the earlier value stays.
 */
#include "engine_interfaces/Physics.h"

#include "engine_interfaces/GameObject.h"
#include "engine_interfaces/Log.h"
#include "platform/physics/PhysicsScene.h"

#include <nlohmann/json.hpp>

namespace engine {
namespace {

// Reads `key` as 3 numbers; false (logged when present but malformed) leaves `out` as it was.
bool ReadVector(const nlohmann::json& properties, const char* key, bool nonNegative, Vector3& out,
                const std::string& where) {
    if (!properties.contains(key)) {
        return false;
    }
    const auto& value = properties[key];
    bool valid = value.is_array() && value.size() == 3;
    // The size check comes first and the loop stops at the first bad element, so `get<float>` runs
    // only on numbers; on another JSON type it would throw. With `nonNegative`, [1, -2, 3] fails
    // at its second element, while zeros pass.
    for (size_t i = 0; valid && i < 3; ++i) {
        valid = value[i].is_number() && (!nonNegative || value[i].get<float>() >= 0);
    }
    if (!valid) {
        Log::Error(where + ": \"" + key + "\" must be an array of 3 " + (nonNegative ? "non-negative " : "") +
                   "numbers, got " + value.dump());
        return false;
    }
    out = {value[0].get<float>(), value[1].get<float>(), value[2].get<float>()};
    return true;
}

// The single-number counterpart of ReadVector: an absent key is silent, a malformed one is logged,
// and `out` is written only when the result is true. Callers rely on that, since they pass
// variables they have not initialised.
bool ReadNonNegative(const nlohmann::json& properties, const char* key, float& out,
                     const std::string& where) {
    if (!properties.contains(key)) {
        return false;
    }
    const auto& value = properties[key];
    if (!value.is_number() || value.get<float>() < 0) {
        Log::Error(where + ": \"" + key + "\" must be a non-negative number, got " + value.dump());
        return false;
    }
    out = value.get<float>();
    return true;
}

bool IsNonNegative(const Vector3& v) {
    return v.x >= 0 && v.y >= 0 && v.z >= 0;
}

}  // namespace

Collider::~Collider() {
    // Normally gone already through OnDisable; this covers a component removed some other way.
    if (ColliderBody* body = CollisionWorld::BodyOf(*this)) {
        body->scene->Unregister(*this);
    }
}

void Collider::OnEnable() {
    PhysicsScene::OfCurrentWorld().Register(*this);
}

void Collider::OnDisable() {
    // The body names the scene that holds it, so the collider leaves that one, whichever world is
    // current by now. Without a body there is nothing to undo.
    if (ColliderBody* body = CollisionWorld::BodyOf(*this)) {
        body->scene->Unregister(*this);
    }
}

void Collider::SetIsTrigger(bool isTrigger) {
    _isTrigger = isTrigger;
    // The broadphase files a copy of the trigger flag with the body, so a new flag has to be
    // passed on just like a new shape.
    _settingsChanged();
}

void Collider::SetCenter(const Vector3& center) {
    _center = center;
    _settingsChanged();
}

void Collider::_settingsChanged() {
    if (ColliderBody* body = CollisionWorld::BodyOf(*this)) {
        body->scene->Colliders().MarkStale(*this);
    }
}

std::string Collider::_describe() const {
    // Indexed by the numeric value of `_shape`, so the names must stay in the order of the
    // ColliderShape enumerators, and a new shape needs its name here.
    static const char* const kTypeNames[] = {"BoxCollider", "SphereCollider", "CapsuleCollider"};
    return std::string(kTypeNames[static_cast<int>(_shape)]) + " on \"" + Owner().Name() + "\"";
}

void Collider::Load(const nlohmann::json& properties) {
    Vector3 center;
    if (ReadVector(properties, "center", false, center, _describe())) {
        SetCenter(center);
    }
    if (properties.contains("isTrigger")) {
        if (properties["isTrigger"].is_boolean()) {
            SetIsTrigger(properties["isTrigger"].get<bool>());
        } else {
            Log::Error(_describe() + ": \"isTrigger\" must be true or false, got " +
                       properties["isTrigger"].dump());
        }
    }
    // Runs whatever became of the shared properties above: a bad "center" does not keep the
    // shape's own settings from loading.
    _loadShape(properties);
}

void BoxCollider::SetSize(const Vector3& size) {
    // Loaded sizes were already checked by ReadVector; this covers direct calls. A NaN component
    // fails the comparison too and is refused.
    if (!IsNonNegative(size)) {
        Log::Error(_describe() + ": negative size refused");
        return;
    }
    _size = size;
    _settingsChanged();
}

void BoxCollider::_loadShape(const nlohmann::json& properties) {
    Vector3 size;
    if (ReadVector(properties, "size", true, size, _describe())) {
        SetSize(size);
    }
}

void SphereCollider::SetRadius(float radius) {
    // Written as a negated >= so that NaN is refused as well; `radius < 0` would let it through.
    if (!(radius >= 0)) {
        Log::Error(_describe() + ": negative radius refused");
        return;
    }
    _radius = radius;
    _settingsChanged();
}

void SphereCollider::_loadShape(const nlohmann::json& properties) {
    float radius;
    if (ReadNonNegative(properties, "radius", radius, _describe())) {
        SetRadius(radius);
    }
}

void CapsuleCollider::SetRadius(float radius) {
    if (!(radius >= 0)) {
        Log::Error(_describe() + ": negative radius refused");
        return;
    }
    _radius = radius;
    _settingsChanged();
}

void CapsuleCollider::SetHeight(float height) {
    if (!(height >= 0)) {
        Log::Error(_describe() + ": negative height refused");
        return;
    }
    _height = height;
    _settingsChanged();
}

void CapsuleCollider::SetDirection(int direction) {
    if (direction < 0 || direction > 2) {
        Log::Error(_describe() + ": direction must be 0 (x), 1 (y) or 2 (z), got " +
                   std::to_string(direction));
        return;
    }
    _direction = direction;
    _settingsChanged();
}

void CapsuleCollider::_loadShape(const nlohmann::json& properties) {
    const std::string where = _describe();
    float value;
    if (ReadNonNegative(properties, "radius", value, where)) {
        SetRadius(value);
    }
    if (ReadNonNegative(properties, "height", value, where)) {
        SetHeight(value);
    }
    if (properties.contains("direction")) {
        const auto& direction = properties["direction"];
        // Only JSON integers pass, so 1.0 is logged as an error here; the range 0 to 2 is left to
        // SetDirection.
        if (direction.is_number_integer()) {
            SetDirection(direction.get<int>());
        } else {
            Log::Error(where + ": \"direction\" must be 0 (x), 1 (y) or 2 (z), got " + direction.dump());
        }
    }
}

}  // namespace engine
