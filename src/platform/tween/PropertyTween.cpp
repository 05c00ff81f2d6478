/*
 * Moves one property of one target from the value it has when the tween begins to a goal. The
 * factories store the goal and a way to find the target again; _begin then reads the starting
 * value, and _show writes the value for each eased amount, so _begin has to succeed before _show
 * means anything. Both look the target up afresh, and a target that is gone is neither read nor
 * written. Vector and colour channels blend by component, while rotations turn by an angle about
 * an axis. The memory of ended tweens is recycled through a list for each thread.
 */
#include "platform/tween/PropertyTween.h"

#include "engine_interfaces/PortableMath.h"
#include "engine_interfaces/Prefetch.h"

#include <algorithm>
#include <vector>

namespace engine {
namespace {

/// Blocks of ended tweens of this thread, each sizeof(PropertyTween) bytes.
struct SpareBlocks {
    // Owned as raw memory: the vector frees only its own array, so the blocks have to go through
    // ReleaseBlocks.
    std::vector<void*> blocks;
    ~SpareBlocks();
};
// One list for each thread needs no lock; a block joins the list of the thread that deletes the
// tween, whichever thread allocated it.
thread_local SpareBlocks spareBlocks;
// Set once the list is gone at thread end: tweens freed after that (by a world outliving the
// thread's own objects) go straight back.
thread_local bool spareBlocksGone = false;

void ReleaseBlocks(std::vector<void*>& blocks) {
    for (void* block : blocks) {
        ::operator delete(block);
    }
    // Without this the freed pointers would stay listed and be handed out again.
    blocks.clear();
}

SpareBlocks::~SpareBlocks() {
    ReleaseBlocks(blocks);
    spareBlocksGone = true;
}

}  // namespace

void* PropertyTween::operator new(size_t size) {
    // The flag is tested first so that a destroyed list is never touched. Blocks in the list have
    // exactly one size, so a request of another size goes to the global heap.
    if (spareBlocksGone || size != sizeof(PropertyTween) || spareBlocks.blocks.empty()) {
        return ::operator new(size);
    }
    void* block = spareBlocks.blocks.back();
    spareBlocks.blocks.pop_back();
    return block;
}

void PropertyTween::operator delete(void* block, size_t size) {
    if (spareBlocksGone || size != sizeof(PropertyTween)) {
        ::operator delete(block);
        return;
    }
    // The destructor has already run, so this is bare memory, ready for the next tween built on
    // this thread.
    spareBlocks.blocks.push_back(block);
}

void PropertyTween::ReleaseSpareMemory() {
    // Only the calling thread's list is emptied. Tweens still alive are not in it, and later ones
    // can fill it again.
    if (!spareBlocksGone) {
        ReleaseBlocks(spareBlocks.blocks);
        spareBlocks.blocks.shrink_to_fit();
    }
}

PropertyTween::PropertyTween(Channel channel, const void* key, float duration)
    : TweenCore(duration, kDefaultEase), _channel(channel), _key(key) {}

std::unique_ptr<PropertyTween> PropertyTween::OnObject(Channel channel, GameObject& object,
                                                       const Vector3& goal, unsigned components,
                                                       float duration) {
    // The private constructor rules out make_unique; plain new still goes through the class's
    // operator new and its spare blocks.
    std::unique_ptr<PropertyTween> tween(new PropertyTween(channel, &object, duration));
    tween->_objectId = object.Id();
    tween->_goal = Vector4(goal, 0);
    tween->_components = components;
    return tween;
}

std::unique_ptr<PropertyTween> PropertyTween::OnRotation(Channel channel, GameObject& object,
                                                         const Quaternion& goal, float duration) {
    std::unique_ptr<PropertyTween> tween(new PropertyTween(channel, &object, duration));
    tween->_objectId = object.Id();
    // _beginTurn reads w as the cosine of half the angle, which holds only for unit quaternions.
    tween->_goalRotation = glm::normalize(goal);
    return tween;
}

std::unique_ptr<PropertyTween> PropertyTween::OnMaterial(const std::shared_ptr<Material>& material,
                                                         std::string property, const Vector4& goal,
                                                         unsigned components, float duration) {
    std::unique_ptr<PropertyTween> tween(new PropertyTween(Channel::MaterialColor, material.get(), duration));
    // Held weakly, so a running tween does not keep its material alive.
    tween->_material = material;
    tween->_property = std::move(property);
    tween->_goal = goal;
    tween->_components = components;
    return tween;
}

std::unique_ptr<PropertyTween> PropertyTween::OnWidget(ColorTarget& widget, const Object& lifetime,
                                                       const Vector4& goal, unsigned components,
                                                       float duration) {
    std::unique_ptr<PropertyTween> tween(new PropertyTween(Channel::WidgetColor, &lifetime, duration));
    tween->_objectId = lifetime.Id();
    // A plain pointer that cannot tell whether the widget still exists. It is used only after the
    // id of `lifetime` has been found, so the widget must live at least as long as that object.
    tween->_widget = &widget;
    tween->_goal = goal;
    tween->_components = components;
    return tween;
}

bool PropertyTween::_begin() {
    if (_channel == Channel::MaterialColor) {
        const std::shared_ptr<Material> material = _material.lock();
        if (material) {
            _start = material->GetColor(_property);
        }
        return material != nullptr;
    }
    if (_channel == Channel::WidgetColor) {
        if (Object::Find(_objectId)) {
            _start = _widget->GetColor();
            return true;
        }
        return false;
    }
    GameObject* object = _object();
    if (!object) {
        return false;
    }
    const Transform& transform = object->GetTransform();
    switch (_channel) {
        case Channel::Position:
            _start = Vector4(transform.Position(), 0);
            break;
        case Channel::LocalPosition:
            _start = Vector4(transform.LocalPosition(), 0);
            break;
        case Channel::LocalScale:
            _start = Vector4(transform.LocalScale(), 0);
            break;
        case Channel::LocalEulerBy:
            _start = Vector4(transform.LocalEulerAngles(), 0);
            break;
        case Channel::Rotation:
            _startRotation = transform.Rotation();
            // Needs _startRotation, so it comes after the line that sets it.
            _beginTurn();
            break;
        default:
            _startRotation = transform.LocalRotation();
            _beginTurn();
            break;
    }
    return true;
}

void PropertyTween::_show(int loop, float eased, bool /*forward*/) {
    // Incremental loops carry on from where the last one ended: in loop 2 at eased 0.25 the amount
    // is 2.25, so a move from 0 to 10 shows 22.5.
    const float amount = eased + (loopType == LoopType::Incremental ? static_cast<float>(loop) : 0.0f);
    if (_channel == Channel::MaterialColor) {
        if (const std::shared_ptr<Material> material = _material.lock()) {
            // The current colour is read back so that components outside the mask keep what others
            // have set, such as a second tween fading only alpha.
            material->SetColor(_property, _mix(material->GetColor(_property), amount));
        }
        return;
    }
    if (_channel == Channel::WidgetColor) {
        if (Object::Find(_objectId)) {
            _widget->SetColor(_mix(_widget->GetColor(), amount));
        }
        return;
    }
    GameObject* object = _object();
    if (!object) {
        return;
    }
    Transform& transform = object->GetTransform();
    switch (_channel) {
        case Channel::Position:
            transform.SetPosition(Vector3(_mix(Vector4(transform.Position(), 0), amount)));
            break;
        case Channel::LocalPosition:
            transform.SetLocalPosition(Vector3(_mix(Vector4(transform.LocalPosition(), 0), amount)));
            break;
        case Channel::LocalScale:
            transform.SetLocalScale(Vector3(_mix(Vector4(transform.LocalScale(), 0), amount)));
            break;
        case Channel::LocalEulerBy:
            // Here the goal is an offset, not an end value: from 30 degrees with a goal of 90,
            // amount 0.5 gives 75. The component mask plays no part.
            transform.SetLocalEulerAngles(Vector3(_start + _goal * amount));
            break;
        case Channel::Rotation:
            transform.SetRotation(_turned(amount));
            break;
        default:
            transform.SetLocalRotation(_turned(amount));
            break;
    }
}

void PropertyTween::Prefetch() const {
    PrefetchSpan(this, sizeof(PropertyTween));
    // For materials and widgets the key is not the address of a GameObject, so only the tween
    // itself is fetched.
    if (_channel != Channel::MaterialColor && _channel != Channel::WidgetColor) {
        // The key is the object moved (gone or not, asking for its memory does no harm): its
        // generation, read by the check that it lives, then its placement.
        PrefetchSpan(_key, sizeof(Object) + sizeof(Transform));
    }
}

bool PropertyTween::_ownTargetAlive() const {
    if (_channel == Channel::MaterialColor) {
        return !_material.expired();
    }
    return Object::Find(_objectId) != nullptr;
}

GameObject* PropertyTween::_object() const {
    // The cast relies on the id coming from OnObject or OnRotation. A widget's id may belong to
    // another kind of object, so callers deal with that channel first.
    return static_cast<GameObject*>(Object::Find(_objectId));
}

// The rotation from start to goal as an angle about an axis, so that any amount (beyond 1 for
// overshooting eases and incremental loops) turns further the same way.
void PropertyTween::_beginTurn() {
    // The turn is expressed in the start's own frame, start * delta = goal, which is why _turned
    // multiplies on the right.
    Quaternion delta = glm::inverse(_startRotation) * _goalRotation;
    // A quaternion and its negative are the same rotation. With w = -0.5 the turn would be 240
    // degrees; negated, it is 120 the other way.
    if (delta.w < 0) {
        delta = -delta;  // the short way round
    }
    // Rounding can push w just past 1, where the arc cosine has no value.
    const float half = portable::Acos(std::clamp(delta.w, -1.0f, 1.0f));
    const float sine = portable::Sin(half);
    _turnDegrees = glm::degrees(2 * half);
    // The vector part is the axis times the sine of the half angle, so dividing gives a unit axis.
    // For almost no turn that would divide by nearly zero, and an arbitrary axis does as well.
    _turnAxis = sine > 1e-6f ? Vector3(delta.x, delta.y, delta.z) / sine : Vector3(0, 1, 0);
}

Quaternion PropertyTween::_turned(float amount) const {
    // Scaling the angle keeps the axis fixed: a 90 degree turn at amount 1.1 gives 99 degrees.
    return _startRotation * AngleAxis(glm::radians(_turnDegrees * amount), _turnAxis);
}

Vector4 PropertyTween::_mix(const Vector4& current, float amount) const {
    const Vector4 value = _start + (_goal - _start) * amount;
    Vector4 mixed = current;
    for (int i = 0; i < 4; ++i) {
        // Bit i stands for component i: a mask of 5 (kX | kZ) writes x and z and leaves y and w as
        // in `current`.
        if (_components & (1u << i)) {
            mixed[i] = value[i];
        }
    }
    return mixed;
}

}  // namespace engine
