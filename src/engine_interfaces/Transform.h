#pragma once
// Local and world placement of a game object. Part of its game object (which alone makes
// one); world values are computed through the parent chain and cached until something above
// changes.

#include "engine_interfaces/Math.h"

#include <glm/mat4x3.hpp>
#include <glm/mat4x4.hpp>

#include <cstddef>
#include <cstdint>

namespace engine {

class GameObject;

class Transform {
public:
    GameObject& Owner() const;

    const Vector3& LocalPosition() const { return _localPosition; }
    const Quaternion& LocalRotation() const { return _localRotation; }
    const Vector3& LocalScale() const { return _localScale; }
    Vector3 LocalEulerAngles() const { return ToEuler(_localRotation); }
    void SetLocalPosition(const Vector3& position);
    void SetLocalRotation(const Quaternion& rotation);
    void SetLocalEulerAngles(const Vector3& degrees) { SetLocalRotation(FromEuler(degrees)); }
    void SetLocalScale(const Vector3& scale);

    /// World position, rotation and lossy scale.
    Vector3 Position() const {
        _clean();
        return _world[3];
    }
    Quaternion Rotation() const {
        _clean();
        return _worldRotation;
    }
    Vector3 EulerAngles() const { return ToEuler(Rotation()); }
    Vector3 LossyScale() const;
    void SetPosition(const Vector3& position);
    /// The local position that puts this transform at world `position` (what SetPosition sets).
    Vector3 LocalPositionAt(const Vector3& position) const;
    void SetRotation(const Quaternion& rotation);
    void SetEulerAngles(const Vector3& degrees) { SetRotation(FromEuler(degrees)); }

    /// World directions of the local axes (unit length).
    Vector3 Forward() const { return Rotation() * Vector3(0, 0, 1); }
    Vector3 Right() const { return Rotation() * Vector3(1, 0, 0); }
    Vector3 Up() const { return Rotation() * Vector3(0, 1, 0); }

    /// Local point to world and back.
    Vector3 TransformPoint(const Vector3& local) const;
    Vector3 InverseTransformPoint(const Vector3& world) const;
    /// Turns the forward axis toward a world point.
    void LookAt(const Vector3& worldTarget, const Vector3& up = {0, 1, 0});

    /// Local-to-world matrix.
    glm::mat4 WorldMatrix() const;
    /// The same without its bottom row, which is always (0, 0, 0, 1); the reference stays valid
    /// for the transform's life and holds the current placement until the transform changes.
    const glm::mat4x3& AffineWorldMatrix() const {
        _clean();
        return _world;
    }

    /// Marks the cached world values of this transform and its descendants stale.
    void MarkWorldDirty();
    /// Calls `visit(GameObject& child)` for each child that marking this transform would
    /// visit: those that may have been read since its last marking (the others are stale
    /// already, and so is everything under them). Defined in GameObject.h.
    template <class Visit>
    void ForEachChildToMark(Visit visit) const;

    /// Makes this transform count in WatchedChangeCount(); it stays watched for its life.
    void Watch() { _watched = true; }
    /// Grows whenever the world placement of a watched transform changes after it was last read,
    /// so a service mirroring a few transforms (the collision world, after reading all of
    /// them) skips its scan while only others move: turning a turret moves no collider.
    static unsigned long long WatchedChangeCount() { return _watchedChangeCount; }

    /// A mark for the widget layout, which leaves alone the branches of the tree where nothing
    /// marked one since its last pass. MarkBranch() sets it on this transform and every
    /// ancestor; once ReportMovesToBranch() was called for a transform, every SetLocalPosition
    /// (and so SetPosition) of it does the same. Whoever reads the mark clears it.
    void MarkBranch() const;
    void ReportMovesToBranch() { _reportsMovesToBranch = true; }
    bool BranchMarked() const { return _branchMarked; }
    void ClearBranchMark() const { _branchMarked = false; }

private:
    friend class GameObject;
    Transform() = default;

    Vector3 _localPosition{0, 0, 0};
    Quaternion _localRotation{1, 0, 0, 0};
    Vector3 _localScale{1, 1, 1};
    // Inline, as the reads of a placement that has not moved (most of them) are only this test.
    void _clean() const {
        if (_worldDirty) {
            _recompute();
        }
    }
    void _recompute() const;
    void _markChildrenDirty();

    /// Child slots: one bit each of _cleanChildSlots, the last bit shared by every child from
    /// that one on (a unit has a few children that are read; the troops' parent has thousands,
    /// but never moves).
    static constexpr size_t kLastChildSlot = 15;
    /// Where this transform's object stands among its siblings (the last slot for any later one).
    void _takeSlot(size_t index) {
        _slot = static_cast<uint8_t>(index < kLastChildSlot ? index : kLastChildSlot);
    }
    /// A child went and the later ones moved up a slot: any of them may be clean now.
    void _childListChanged() { _cleanChildSlots = UINT16_MAX; }

    mutable glm::mat4x3 _world{1.0f};  ///< the world matrix without its bottom row (always 0, 0, 0, 1)
    mutable Quaternion _worldRotation{1, 0, 0, 0};
    /// Bit s set when the child in slot s (see _takeSlot) may have turned clean since this one
    /// last marked its children dirty; the children of the clear bits are dirty, and so is
    /// everything under them. Set by the child's recompute, cleared by the marking.
    mutable uint16_t _cleanChildSlots = 0;
    uint8_t _slot = 0;
    mutable bool _worldDirty = true;
    // One byte for the rarely read flags: the game object packs its own into what is left of
    // the transform's last 8 bytes.
    bool _watched : 1 = false;
    bool _reportsMovesToBranch : 1 = false;
    mutable bool _branchMarked : 1 = false;
    static inline unsigned long long _watchedChangeCount = 0;
};

}  // namespace engine
