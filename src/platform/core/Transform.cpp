#include "engine_interfaces/Transform.h"

#include "engine_interfaces/GameObject.h"

#include <glm/gtc/matrix_transform.hpp>

namespace engine {

GameObject& Transform::Owner() const {
    return static_cast<GameObject&>(const_cast<Transform&>(*this));
}

void Transform::SetLocalPosition(const Vector3& position) {
    _localPosition = position;
    MarkWorldDirty();
}

void Transform::SetLocalRotation(const Quaternion& rotation) {
    _localRotation = glm::normalize(rotation);
    MarkWorldDirty();
}

void Transform::SetLocalScale(const Vector3& scale) {
    _localScale = scale;
    MarkWorldDirty();
}

void Transform::MarkWorldDirty() {
    ++_changeCount;
    // A dirty transform's descendants are dirty too (cleaning goes top-down), so the walk can
    // stop at the first one already marked.
    if (_worldDirty) {
        return;
    }
    _worldDirty = true;
    // Counted only when it turns stale: while it stays stale nobody has read the placement
    // since the change counted last.
    if (_watched) {
        ++_watchedChangeCount;
    }
    for (const auto& child : Owner().Children()) {
        child->GetTransform().MarkWorldDirty();
    }
}

void Transform::_clean() const {
    if (!_worldDirty) {
        return;
    }
    glm::mat4 local = glm::translate(glm::mat4(1.0f), _localPosition) * glm::mat4_cast(_localRotation) *
                      glm::scale(glm::mat4(1.0f), _localScale);
    if (const GameObject* parent = Owner().Parent()) {
        const Transform& parentTransform = parent->GetTransform();
        _world = glm::mat4x3(parentTransform.WorldMatrix() * local);
        _worldRotation = glm::normalize(parentTransform._worldRotation * _localRotation);
    } else {
        _world = glm::mat4x3(local);
        _worldRotation = _localRotation;
    }
    _worldDirty = false;
}

glm::mat4 Transform::WorldMatrix() const {
    _clean();
    return glm::mat4(_world);
}

const glm::mat4x3& Transform::AffineWorldMatrix() const {
    _clean();
    return _world;
}

Vector3 Transform::Position() const {
    _clean();
    return _world[3];
}

Quaternion Transform::Rotation() const {
    _clean();
    return _worldRotation;
}

Vector3 Transform::LossyScale() const {
    _clean();
    return {glm::length(_world[0]), glm::length(_world[1]), glm::length(_world[2])};
}

void Transform::SetPosition(const Vector3& position) {
    if (const GameObject* parent = Owner().Parent()) {
        SetLocalPosition(Vector3(glm::inverse(parent->GetTransform().WorldMatrix()) * Vector4(position, 1)));
    } else {
        SetLocalPosition(position);
    }
}

void Transform::SetRotation(const Quaternion& rotation) {
    if (const GameObject* parent = Owner().Parent()) {
        SetLocalRotation(glm::inverse(parent->GetTransform().Rotation()) * rotation);
    } else {
        SetLocalRotation(rotation);
    }
}

Vector3 Transform::TransformPoint(const Vector3& local) const { return Vector3(WorldMatrix() * Vector4(local, 1)); }

Vector3 Transform::InverseTransformPoint(const Vector3& world) const {
    return Vector3(glm::inverse(WorldMatrix()) * Vector4(world, 1));
}

void Transform::LookAt(const Vector3& worldTarget, const Vector3& up) {
    SetRotation(LookRotation(worldTarget - Position(), up));
}

}  // namespace engine
