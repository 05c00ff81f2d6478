#include "engine_interfaces/Transform.h"

#include "engine_interfaces/BitCast.h"
#include "engine_interfaces/GameObject.h"

#include <glm/gtc/matrix_transform.hpp>

#include <cstdint>

namespace engine {

// A world matrix is the 4x4 product translate(p) * rotate(q) * scale(s), times the parent's
// matrix, to the bit (headless runs hash positions). Most terms of those products are zero here
// (the identity's off-diagonals, the bottom rows); the functions below leave them out and keep
// the bits. For finite values a zero term added to a non-zero sum changes nothing, and zero
// terms may be moved to the end of their sum: an entry is the sum of its real terms in their
// order plus one zero, -0 when every zero term is -0 and +0 otherwise (which turns a real sum
// of -0 into +0). A zero term x * 0 has the sign of x, and x * (0 * s) that of x times s.
// Non-finite values (0 * inf is NaN) take the products.
namespace {

// Columns of four float lanes (x, y, z and a spare one), so that the arithmetic on a column is
// one vector instruction.
using Lanes = float __attribute__((vector_size(16)));
using LaneBits = uint32_t __attribute__((vector_size(16)));

constexpr uint32_t kSignBit = 0x80000000u;

Lanes Load(const Vector3& v) { return Lanes{v.x, v.y, v.z, 0.0f}; }
Vector3 Store(Lanes v) { return {v[0], v[1], v[2]}; }
template <int lane>
Lanes Splat(Lanes v) {
    return __builtin_shufflevector(v, v, lane, lane, lane, lane);
}
LaneBits SignsOf(Lanes v) {
    return BitCast<LaneBits>(v) & kSignBit;
}
LaneBits SignsOf(float x) {
    return LaneBits{} + (BitCast<uint32_t>(x) & kSignBit);
}
Lanes ZerosOfSigns(LaneBits signs) {
    return BitCast<Lanes>(signs);
}

/// An affine matrix: rotation and scale columns, then the translation.
struct Affine {
    Lanes column[4];

    glm::mat4x3 ToMatrix() const {
        return {Store(column[0]), Store(column[1]), Store(column[2]), Store(column[3])};
    }
};

/// Whether every lane of `sum` is finite: a sum of values is not when one of them is not (nor
/// when it overflows, which only takes the slow way).
bool Finite(Lanes sum) {
    const auto zero = sum - sum == 0;  // false for an infinity or a NaN
    return zero[0] && zero[1] && zero[2] && zero[3];
}

Lanes SumOf(const Vector3& position, const Quaternion& rotation, const Vector3& scale) {
    return Load(position) + Load(scale) + Lanes{rotation.x, rotation.y, rotation.z, rotation.w};
}

Lanes SumOf(const glm::mat4x3& matrix) {
    return (Load(matrix[0]) + Load(matrix[1])) + (Load(matrix[2]) + Load(matrix[3]));
}

glm::mat4 LocalProduct(const Vector3& position, const Quaternion& rotation, const Vector3& scale) {
    return glm::translate(glm::mat4(1.0f), position) * glm::mat4_cast(rotation) *
           glm::scale(glm::mat4(1.0f), scale);
}

/// translate(position) * rotate(rotation) * scale(scale) of finite values.
///  - translate(I, p) has p + 0 in its last column (the other terms are zero), so -0 reads +0;
///  - times rotate(q): entry i of rotation column j adds the zeros 0 * R[j][k] (k != i) and
///    t[i] * 0;
///  - times scale(I, s): column j is that column times s[j] plus, in row i, the zeros
///    m[k][i] * (0 * s[j]) (k != j) and t[i] * (0 * s[j]).
Affine FiniteLocal(const Vector3& position, const Quaternion& rotation, const Vector3& scale) {
    const glm::mat3 r = glm::mat3_cast(rotation);
    const Lanes t = Load(position) + 0.0f;
    const LaneBits tSigns = SignsOf(t);
    Lanes m[3];
    for (int j = 0; j < 3; ++j) {
        const Lanes c = Load(r[j]);
        const Lanes next = __builtin_shufflevector(c, c, 1, 2, 0, 3);
        const Lanes afterNext = __builtin_shufflevector(c, c, 2, 0, 1, 3);
        m[j] = c + ZerosOfSigns(tSigns & SignsOf(next) & SignsOf(afterNext));
    }
    Affine local;
    for (int j = 0; j < 3; ++j) {
        const LaneBits scaleSigns = SignsOf(scale[j]);
        const LaneBits other1 = SignsOf(m[(j + 1) % 3]) ^ scaleSigns;
        const LaneBits other2 = SignsOf(m[(j + 2) % 3]) ^ scaleSigns;
        local.column[j] = m[j] * scale[j] + ZerosOfSigns(other1 & other2 & (tSigns ^ scaleSigns));
    }
    local.column[3] = t;
    return local;
}

/// parent * the local matrix of finite values. The local matrix's bottom row is
/// (±0, ±0, ±0, 1), the zeros with the scale's signs, so the parent's translation adds
/// parent[3][i] * ±0 to the rotation columns.
Affine FiniteInParent(const glm::mat4x3& parentMatrix, const Vector3& position, const Quaternion& rotation,
                      const Vector3& scale) {
    const Affine local = FiniteLocal(position, rotation, scale);
    const Lanes p[4] = {Load(parentMatrix[0]), Load(parentMatrix[1]), Load(parentMatrix[2]),
                        Load(parentMatrix[3])};
    Affine world;
    for (int j = 0; j < 4; ++j) {
        const Lanes l = local.column[j];
        world.column[j] = p[0] * Splat<0>(l) + p[1] * Splat<1>(l) + p[2] * Splat<2>(l);
    }
    for (int j = 0; j < 3; ++j) {
        world.column[j] += ZerosOfSigns(SignsOf(p[3]) ^ SignsOf(scale[j]));
    }
    world.column[3] += p[3];
    return world;
}

/// The last result of `compute`, kept with its argument. Objects placed one after another
/// under one parent (every unit under the troops' parent, the tips on their canvas) ask for the
/// same inverse of the parent's placement; any change of the argument's bits misses.
template <class Argument, class Result, Result (*compute)(const Argument&)>
const Result& Remembered(const Argument& argument) {
    thread_local struct {
        bool filled;
        Argument argument;
        Result result;
    } last{};
    if (!last.filled || !SameBits(last.argument, argument)) {
        last.argument = argument;
        last.result = compute(argument);
        last.filled = true;
    }
    return last.result;
}

/// glm::inverse of `matrix` in 4x4 form.
glm::mat4 Inverse(const glm::mat4x3& matrix) { return glm::inverse(glm::mat4(matrix)); }
Quaternion Inverse(const Quaternion& rotation) { return glm::inverse(rotation); }

const glm::mat4& InverseOf(const glm::mat4x3& matrix) {
    return Remembered<glm::mat4x3, glm::mat4, Inverse>(matrix);
}
const Quaternion& InverseOf(const Quaternion& rotation) {
    return Remembered<Quaternion, Quaternion, Inverse>(rotation);
}

glm::mat4x3 LocalMatrix(const Vector3& position, const Quaternion& rotation, const Vector3& scale) {
    if (!Finite(SumOf(position, rotation, scale))) {
        return glm::mat4x3(LocalProduct(position, rotation, scale));
    }
    return FiniteLocal(position, rotation, scale).ToMatrix();
}

/// parent * LocalMatrix(position, rotation, scale).
glm::mat4x3 InParent(const glm::mat4x3& parent, const Vector3& position, const Quaternion& rotation,
                     const Vector3& scale) {
    if (!Finite(SumOf(parent) + SumOf(position, rotation, scale))) {
        return glm::mat4x3(glm::mat4(parent) * LocalProduct(position, rotation, scale));
    }
    return FiniteInParent(parent, position, rotation, scale).ToMatrix();
}

}  // namespace

GameObject& Transform::Owner() const {
    return static_cast<GameObject&>(const_cast<Transform&>(*this));
}

void Transform::SetLocalPosition(const Vector3& position) {
    _localPosition = position;
    MarkWorldDirty();
    if (_reportsMovesToBranch) {
        MarkBranch();
    }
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
    // A moving unit would otherwise touch each of its scattered children every time, though
    // most of them (all but its hit box, which the collision world reads) were not read since
    // the last move.
    if (_cleanChildSlots != 0) {
        _markChildrenDirty();
    }
}

void Transform::_markChildrenDirty() {
    ForEachChildToMark([](GameObject& child) { child.GetTransform().MarkWorldDirty(); });
    _cleanChildSlots = 0;
}

void Transform::MarkBranch() const {
    // Up to the root every time, not only to the first ancestor marked already: a pass clears
    // the marks of the branches it walks but leaves those of hidden ones.
    for (const GameObject* node = &Owner(); node; node = node->Parent()) {
        node->GetTransform()._branchMarked = true;
    }
}

void Transform::_recompute() const {
    if (const GameObject* parent = Owner().Parent()) {
        const Transform& parentTransform = parent->GetTransform();
        _world = InParent(parentTransform.AffineWorldMatrix(), _localPosition, _localRotation, _localScale);
        _worldRotation = glm::normalize(parentTransform._worldRotation * _localRotation);
        parentTransform._cleanChildSlots |= static_cast<uint16_t>(1u << _slot);
    } else {
        _world = LocalMatrix(_localPosition, _localRotation, _localScale);
        _worldRotation = _localRotation;
    }
    _worldDirty = false;
}

glm::mat4 Transform::WorldMatrix() const {
    _clean();
    return glm::mat4(_world);
}

Vector3 Transform::LossyScale() const {
    _clean();
    return {glm::length(_world[0]), glm::length(_world[1]), glm::length(_world[2])};
}

void Transform::SetPosition(const Vector3& position) { SetLocalPosition(LocalPositionAt(position)); }

Vector3 Transform::LocalPositionAt(const Vector3& position) const {
    if (const GameObject* parent = Owner().Parent()) {
        return Vector3(InverseOf(parent->GetTransform().AffineWorldMatrix()) * Vector4(position, 1));
    }
    return position;
}

void Transform::SetRotation(const Quaternion& rotation) {
    if (const GameObject* parent = Owner().Parent()) {
        SetLocalRotation(InverseOf(parent->GetTransform().Rotation()) * rotation);
    } else {
        SetLocalRotation(rotation);
    }
}

Vector3 Transform::TransformPoint(const Vector3& local) const {
    // The sums of the 4x4 matrix times (local, 1), in their order, without the bottom row.
    const glm::mat4x3& m = AffineWorldMatrix();
    return (m[0] * local.x + m[1] * local.y) + (m[2] * local.z + m[3]);
}

Vector3 Transform::InverseTransformPoint(const Vector3& world) const {
    return Vector3(InverseOf(AffineWorldMatrix()) * Vector4(world, 1));
}

void Transform::LookAt(const Vector3& worldTarget, const Vector3& up) {
    SetRotation(LookRotation(worldTarget - Position(), up));
}

}  // namespace engine
