#pragma once
// Tweens: values of objects, materials and widgets driven from where they are to a goal over
// time, with easing, loops, sequences, completion callbacks and kill.
//
//   engine::Tweens::Rotate(unit, goal, angle / turnSpeed)
//       .OnComplete([this, target] { _seekAPathPrepare(target); });
//
//   engine::Sequence rise = engine::Tweens::NewSequence();
//   rise.AppendInterval(1)
//       .Append(engine::Tweens::MoveLocalY(tip, -400, 0.5f).SetEase(engine::Ease::InCubic))
//       .Join(engine::Tweens::Fade(*content, 0, 0.5f).SetEase(engine::Ease::InCubic))
//       .Join(engine::Tweens::Fade(*background, 0, 0.5f));
//   rise.OnComplete([handle = engine::Handle<engine::GameObject>(&tip)] {
//       engine::GameObject::Destroy(handle.Get());
//   });
//
// Set-up: none. The tween system of the current world is made on first use and is destroyed
// with that world.
//
// Time: tweens advance once per frame, after the behaviour trees, by the scaled frame time (so
// they stand still at time scale 0) or, with SetUnscaled(), by the real frame time. A tween
// takes its start value from its target when it starts playing: at its first frame after the
// delay, or, inside a sequence, when the sequence reaches it.
//
// Lifetime: the tween system of the current world owns every tween; a Tween is a handle to
// one, and every call through a handle whose tween has finished or was killed does nothing.
// A tween whose target is destroyed (an object, the object owning a widget, a dropped
// material) stops silently, without its completion callback.
//
// Loops: SetLoops(n) plays n times in all (-1: without end). Restart jumps back to the start
// value, Yoyo plays back and forth (an even count ends at the start value), Incremental starts
// each loop from the end of the last (a spin of 5 degrees per loop keeps turning).
//
// Sequences: Append puts a tween after everything so far, Join starts it with the item added
// last (tween, interval or callback), Insert at a time; AppendInterval adds a pause,
// AppendCallback/InsertCallback a call. A sequence is built before it starts playing (changes
// after that are refused and logged). Tweens inside a sequence belong to it: their handles go
// dead, a sequence cannot hold an endless tween (it plays once), and Kill(target) reaches them
// only through the sequence's own target (SetTarget). A sequence with tweens on targets stops
// silently once all of those targets are gone. Incremental loops apply to single tweens; a
// sequence restarts instead.

#include "engine_interfaces/ColorTarget.h"
#include "engine_interfaces/Math.h"
#include "engine_interfaces/Object.h"

#include <concepts>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace engine {

class GameObject;
class Material;

/// Easing curves by their usual names (Robert Penner's equations).
enum class Ease {
    Linear,
    InSine,
    OutSine,
    InOutSine,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InQuart,
    OutQuart,
    InOutQuart,
    InQuint,
    OutQuint,
    InOutQuint,
    InExpo,
    OutExpo,
    InOutExpo,
    InCirc,
    OutCirc,
    InOutCirc,
    InBack,
    OutBack,
    InOutBack,
    InElastic,
    OutElastic,
    InOutElastic,
    InBounce,
    OutBounce,
    InOutBounce,
};

/// Easing of a tween that sets none. Sequences play their own time linearly by default.
inline constexpr Ease kDefaultEase = Ease::OutQuad;

/// The eased fraction at `t` (clamped to 0..1): 0 at 0 and 1 at 1; Back and Elastic go beyond
/// 0..1 on the way.
float EaseValue(Ease ease, float t);

enum class LoopType { Restart, Yoyo, Incremental };

struct TweenId {
    uint32_t index = 0;
    uint32_t generation = 0;  ///< 0 never names a tween
    bool operator==(const TweenId&) const = default;
};

/// Handle to a tween or a sequence. The setters return the handle for chaining; they are meant
/// for a tween that has not started playing (ease and loops may also change while it plays).
class Tween {
public:
    Tween() = default;
    explicit Tween(TweenId id) : _id(id) {}

    /// True while the tween exists: waiting out its delay or playing.
    bool IsActive() const;
    TweenId Id() const { return _id; }

    Tween& SetEase(Ease ease);
    /// `loops` plays in all, -1 without end; 0 counts as 1.
    Tween& SetLoops(int loops, LoopType type = LoopType::Restart);
    /// [s] wait before it starts playing.
    Tween& SetDelay(float seconds);
    /// Advances by unscaled real time instead of scaled game time.
    Tween& SetUnscaled(bool unscaled = true);
    /// Links the tween to `object` as well: it stops silently once the object is destroyed, and
    /// Tweens::Kill(object) reaches it (the way to make a sequence killable by target).
    Tween& SetTarget(const Object& object);
    /// Runs once when the tween has played to its end, or when it is completed by Complete() or
    /// a kill with completion; never after a plain kill or a lost target.
    Tween& OnComplete(std::function<void()> callback);

    /// Ends the tween where it is; with `complete`, as Complete() does.
    void Kill(bool complete = false);
    /// Jumps to the end (an endless tween to the end of its current loop), runs the completion
    /// callback and ends the tween.
    void Complete();

protected:
    TweenId _id;
};

class Sequence : public Tween {
public:
    Sequence() = default;
    explicit Sequence(TweenId id) : Tween(id) {}

    /// Plays `tween` after everything added so far.
    Sequence& Append(const Tween& tween);
    /// Plays `tween` from the start of the item added last (tween, interval or callback).
    Sequence& Join(const Tween& tween);
    /// Plays `tween` from `atSeconds` of the sequence.
    Sequence& Insert(float atSeconds, const Tween& tween);
    /// [s] a pause after everything added so far.
    Sequence& AppendInterval(float seconds);
    /// Calls `callback` after everything added so far.
    Sequence& AppendCallback(std::function<void()> callback);
    /// Calls `callback` when the sequence reaches `atSeconds`.
    Sequence& InsertCallback(float atSeconds, std::function<void()> callback);
};

/// Makes tweens. Durations are seconds; a duration of 0 or less reaches the goal at the first
/// frame. Positions are world units, rotations world or local as named, angles degrees.
class Tweens {
public:
    /// World position.
    static Tween Move(GameObject& object, const Vector3& position, float duration);
    static Tween MoveLocal(GameObject& object, const Vector3& localPosition, float duration);
    /// Local y only (widgets placed by their transform).
    static Tween MoveLocalY(GameObject& object, float y, float duration);
    /// World rotation, the short way round.
    static Tween Rotate(GameObject& object, const Quaternion& rotation, float duration);
    static Tween RotateLocal(GameObject& object, const Quaternion& rotation, float duration);
    /// World rotation at `degreesPerSecond`: the duration is the angle from the object's
    /// rotation now to `rotation`, divided by the speed. A speed of 0 or less is refused
    /// (logged; the handle is dead).
    static Tween RotateAtSpeed(GameObject& object, const Quaternion& rotation, float degreesPerSecond);
    /// Adds `degrees` to the local Euler angles (z, x, y order) over the duration; full turns
    /// and more are kept.
    static Tween RotateLocalBy(GameObject& object, const Vector3& degrees, float duration);
    static Tween ScaleLocal(GameObject& object, const Vector3& scale, float duration);

    /// Colour property `property` of `material` ("_Color").
    static Tween Color(const std::shared_ptr<Material>& material, std::string property, const Vector4& color,
                       float duration);
    /// Only the alpha of colour property `property`.
    static Tween Fade(const std::shared_ptr<Material>& material, std::string property, float alpha,
                      float duration);
    /// Colour or alpha of a widget; `lifetime` is the object whose destruction ends the tween
    /// (the widget itself when it is a component: see the forms below).
    static Tween Color(ColorTarget& target, const Object& lifetime, const Vector4& color, float duration);
    static Tween Fade(ColorTarget& target, const Object& lifetime, float alpha, float duration);
    template <class Widget>
    requires std::derived_from<Widget, Object> && std::derived_from<Widget, ColorTarget>
    static Tween Color(Widget& widget, const Vector4& color, float duration) {
        return Color(static_cast<ColorTarget&>(widget), static_cast<const Object&>(widget), color, duration);
    }
    template <class Widget>
    requires std::derived_from<Widget, Object> && std::derived_from<Widget, ColorTarget>
    static Tween Fade(Widget& widget, float alpha, float duration) {
        return Fade(static_cast<ColorTarget&>(widget), static_cast<const Object&>(widget), alpha, duration);
    }

    static Sequence NewSequence();

    /// Ends every tween on `target` (an object, or the lifetime object of widget tweens) and
    /// every tween linked to it by SetTarget; with `complete`, each first jumps to its end and
    /// runs its completion callback. Returns how many were ended.
    static int Kill(const Object& target, bool complete = false);
    static int Kill(const Material& material, bool complete = false);
    /// True while a tween on `target` (or linked to it) exists.
    static bool IsTweening(const Object& target);
};

}  // namespace engine
