#pragma once
// Physics queries: colliders on game objects, ray casts against sets of layers, and trigger
// volumes that tell their object about colliders entering them.
//
// Colliders. A BoxCollider, SphereCollider or CapsuleCollider sits on a game object and lives on
// that object's layer (GameObject::Layer(), read at each query and each step, so a layer change
// counts from the next query on). It follows its object's world position, rotation and scale:
// placements are brought up to date at every fixed step and before every query, so a query made
// right after a move sees the new place. A disabled collider, a collider on an inactive object
// and one whose object is being destroyed (GameObject::Destroy already called) take part in
// nothing. Scale: a box takes the object's scale per axis; a sphere's radius takes the largest
// axis scale; a capsule's height takes the scale of its axis and its radius the larger of the two
// others. Sizes below 1 mm count as 1 mm.
//
// Layer sets are masks (bit n = layer n) made with Layers::MaskOf(names) or
// Layers::MaskOfLayers(numbers). Examples of the game's sets:
//   all ray-castable layers:          Physics::kDefaultRaycastLayers
//   tap picking:                      Layers::MaskOf({"SelectBox", "MapBottom"})
//   line of sight to a unit:          Layers::MaskOf({hitVolumeLayerName, "Wall"})
//
// Ray casts hit trigger colliders as well as solid ones (a unit's hit volume is a trigger and
// line-of-sight rays look for it). A ray that starts inside or on a collider does not hit that
// collider. Cost: a query made after some collider's object (or a parent of it) moved first looks
// at the world matrix of every collider on the query's layers to catch the moves (a few
// nanoseconds per collider; every collider after a layer change); moves of objects without
// colliders (a turret turning) cost nothing. Then it tests only the colliders near the ray.
//
// Triggers. At every fixed step, after the components' FixedUpdate and after frame systems of
// a lower order than kTriggerSystemOrder, every pair of touching colliders of which at least one
// is a trigger, on two different objects, on layers that collide (see IgnoreLayerCollision), is
// noted. When a pair starts touching, each trigger of the pair tells the components on its own
// object (not on its parents) that implement TriggerListener and are enabled and active:
// OnTriggerEnter(the other collider). That happens once per entering collider; nothing more is
// said while the pair keeps touching. Leaving (moving apart, disabling, a layer change to a layer
// that does not collide, destruction) and coming back reports again. Calls within one step come
// in the order the colliders were enabled. A collider destroyed or disabled before its call, even
// by an earlier call of the same step, is never reported.
//
// Ownership: colliders are components owned by their object. The physics state of an engine
// World is made with its first collider and goes with its last one, so a fresh World is empty.

#include "engine_interfaces/Component.h"
#include "engine_interfaces/Layers.h"
#include "engine_interfaces/Math.h"
#include "engine_interfaces/Object.h"

#include <nlohmann/json_fwd.hpp>

#include <limits>
#include <string>

namespace engine {

class GameObject;
struct ColliderBody;

enum class ColliderShape { Box, Sphere, Capsule };

/// Base of the three collider shapes. Position, rotation and scale come from the owner object;
/// `Center` is an offset in the object's local space.
class Collider : public Component {
public:
    ~Collider() override;

    ColliderShape Shape() const { return _shape; }

    /// A trigger reports colliders entering it; it is still hit by ray casts.
    bool IsTrigger() const { return _isTrigger; }
    void SetIsTrigger(bool isTrigger);

    /// [local units (x, y, z)] centre of the shape in the object's local space.
    const Vector3& Center() const { return _center; }
    void SetCenter(const Vector3& center);

    /// Reads "center" ([x, y, z]) and "isTrigger" (bool), and the shape's own keys.
    void Load(const nlohmann::json& properties) override;

    void OnEnable() override;
    void OnDisable() override;

protected:
    explicit Collider(ColliderShape shape) : _shape(shape) {}
    /// Tells the physics state that the local geometry or the trigger flag changed.
    void _settingsChanged();
    /// The shape's own keys; bad values are logged and leave the field as it was.
    virtual void _loadShape(const nlohmann::json& properties) = 0;
    /// `BoxCollider on "<object name>"` and the like, for messages about bad values.
    std::string _describe() const;

private:
    friend class CollisionWorld;
    ColliderShape _shape;
    Vector3 _center{0, 0, 0};
    bool _isTrigger = false;
    ColliderBody* _body = nullptr;  ///< its record in the physics state while enabled
};

/// JSON: {"type": "BoxCollider", "center": [x, y, z], "size": [x, y, z], "isTrigger": false}
class BoxCollider : public Collider {
public:
    BoxCollider() : Collider(ColliderShape::Box) {}

    /// [local units (x, y, z)] full edge lengths, each >= 0; (1, 1, 1) by default.
    const Vector3& Size() const { return _size; }
    /// Negative lengths are refused (logged).
    void SetSize(const Vector3& size);

private:
    void _loadShape(const nlohmann::json& properties) override;
    Vector3 _size{1, 1, 1};
};

/// JSON: {"type": "SphereCollider", "center": [x, y, z], "radius": r, "isTrigger": false}
class SphereCollider : public Collider {
public:
    SphereCollider() : Collider(ColliderShape::Sphere) {}

    /// [local units] radius >= 0; 0.5 by default.
    float Radius() const { return _radius; }
    /// A negative radius is refused (logged).
    void SetRadius(float radius);

private:
    void _loadShape(const nlohmann::json& properties) override;
    float _radius = 0.5f;
};

/// JSON: {"type": "CapsuleCollider", "center": [x, y, z], "radius": r, "height": h,
///        "direction": 1, "isTrigger": false}
class CapsuleCollider : public Collider {
public:
    CapsuleCollider() : Collider(ColliderShape::Capsule) {}

    /// [local units] radius of the round ends and the body, >= 0; 0.5 by default.
    float Radius() const { return _radius; }
    /// [local units] full length from tip to tip, caps included, >= 0; 2 by default. A height
    /// below twice the radius makes a sphere.
    float Height() const { return _height; }
    /// Local axis of the capsule: 0 x, 1 y (default), 2 z.
    int Direction() const { return _direction; }
    /// Negative values and directions outside 0..2 are refused (logged).
    void SetRadius(float radius);
    void SetHeight(float height);
    void SetDirection(int direction);

private:
    void _loadShape(const nlohmann::json& properties) override;
    float _radius = 0.5f;
    float _height = 2.0f;
    int _direction = 1;
};

/// Result of a ray cast.
struct RaycastHit {
    Vector3 point =
        InfinityVector();  ///< [world (x, y, z)] where the ray met the collider; InfinityVector() on a miss
    Vector3 normal{0, 0, 0};  ///< unit surface normal at `point`, world space; zero on a miss
    float distance = std::numeric_limits<float>::infinity();  ///< [world units] from the origin to `point`
    Handle<Collider> collider;  ///< the collider hit; none on a miss or once it is destroyed

    /// The object that carries the collider, or null.
    GameObject* Object() const;
};

/// Implemented by components that want to hear about colliders entering a trigger collider on
/// their own object.
class TriggerListener {
public:
    virtual ~TriggerListener() = default;
    /// `other` has started touching a trigger collider of this object (once per entry).
    virtual void OnTriggerEnter(Collider& other) = 0;
};

class Physics {
public:
    /// Layer skipped by ray casts made with kDefaultRaycastLayers.
    static constexpr int kIgnoreRaycastLayer = 2;
    /// "All ray-castable layers": every layer but kIgnoreRaycastLayer.
    static constexpr LayerMask kDefaultRaycastLayers = Layers::kAll & ~(1u << kIgnoreRaycastLayer);
    /// Order of the frame system that checks triggers; systems that move objects in the fixed
    /// step should use a lower order.
    static constexpr int kTriggerSystemOrder = 1000;

    /// Casts a ray and reports the nearest collider on one of the layers of `layerMask`.
    ///  [in] origin       [world (x, y, z)] start point
    ///  [in] direction    world direction; any length but zero
    ///  [in] maxDistance  [world units] longest distance from `origin` counted; +infinity allowed;
    ///                    0 or less hits nothing
    ///  [in] layerMask    layers that can be hit (bit n = layer n)
    ///  [out] hit         the nearest hit; reset to RaycastHit{} on a miss
    /// Returns true on a hit. A non-finite origin or direction, a NaN distance or a zero
    /// direction hits nothing and is logged.
    static bool Raycast(const Vector3& origin, const Vector3& direction, float maxDistance,
                        LayerMask layerMask, RaycastHit& hit);

    /// Layer collision matrix for trigger contacts (not for ray casts): with `ignore` true,
    /// colliders on `layer1` and `layer2` never touch; false lets them touch again. All layers
    /// touch all layers by default. Process-wide project setting, set at start-up; layers outside
    /// 0..31 are refused (logged).
    static void IgnoreLayerCollision(int layer1, int layer2, bool ignore = true);
    /// True when the two layers never touch; false for layers outside 0..31.
    static bool GetIgnoreLayerCollision(int layer1, int layer2);
};

/// Registers "BoxCollider", "SphereCollider" and "CapsuleCollider" for templates.
void RegisterPhysicsComponents();

}  // namespace engine
