#pragma once
// A single tween of one property: a game object's position, rotation or scale, a material's
// colour property or a widget's colour.

#include "engine_interfaces/ColorTarget.h"
#include "engine_interfaces/GameObject.h"
#include "engine_interfaces/Material.h"
#include "platform/tween/TweenCore.h"

#include <cstddef>
#include <memory>
#include <string>

namespace engine {

class PropertyTween final : public TweenCore {
public:
    enum class Channel {
        Position,
        LocalPosition,
        LocalScale,
        Rotation,
        LocalRotation,
        LocalEulerBy,
        MaterialColor,
        WidgetColor,
    };
    /// Components of a vector value that are written (x, y, z, w = r, g, b, a).
    enum Components : unsigned { kX = 1, kY = 2, kZ = 4, kW = 8, kXYZ = 7, kXYZW = 15 };

    /// Position, local position or local scale toward `goal`; LocalEulerBy by `goal` degrees.
    static std::unique_ptr<PropertyTween> OnObject(Channel channel, GameObject& object, const Vector3& goal,
                                                   unsigned components, float duration);
    /// Rotation or local rotation toward `goal`.
    static std::unique_ptr<PropertyTween> OnRotation(Channel channel, GameObject& object,
                                                     const Quaternion& goal, float duration);
    static std::unique_ptr<PropertyTween> OnMaterial(const std::shared_ptr<Material>& material,
                                                     std::string property, const Vector4& goal,
                                                     unsigned components, float duration);
    static std::unique_ptr<PropertyTween> OnWidget(ColorTarget& widget, const Object& lifetime,
                                                   const Vector4& goal, unsigned components, float duration);

    bool HasTarget() const override { return true; }
    void Prefetch() const override;

    // Units start turns many times a second: the memory of ended tweens is kept on this thread
    // for the next ones, until ReleaseSpareMemory().
    static void* operator new(size_t size);
    static void operator delete(void* block, size_t size);
    /// Hands the kept memory back (the tween system does when its world ends).
    static void ReleaseSpareMemory();

private:
    PropertyTween(Channel channel, const void* key, float duration);

    bool _begin() override;
    void _show(int loop, float eased, bool forward) override;
    bool _ownTargetAlive() const override;
    bool _ownTargets(const void* key) const override { return key == _key; }

    GameObject* _object() const;
    void _beginTurn();
    Quaternion _turned(float amount) const;
    Vector4 _mix(const Vector4& current, float amount) const;

    Channel _channel;
    const void* _key;    ///< what Kill(target) compares with
    ObjectId _objectId;  ///< the object, or the widget's lifetime object
    std::weak_ptr<Material> _material;
    ColorTarget* _widget = nullptr;
    std::string _property;
    unsigned _components = kXYZW;
    Vector4 _start{0};
    Vector4 _goal{0};  ///< LocalEulerBy: the degrees added
    Quaternion _startRotation{1, 0, 0, 0};
    Quaternion _goalRotation{1, 0, 0, 0};
    Vector3 _turnAxis{0, 1, 0};
    float _turnDegrees = 0;  ///< from the start to the goal rotation, the short way
};

}  // namespace engine
