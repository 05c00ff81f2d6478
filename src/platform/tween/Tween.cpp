/*
 * Turns the handles that game code holds into work for the world's TweenSystem. A handle carries
 * only an id, and each call looks it up afresh, so a setter on an ended tween does nothing. The
 * makers build a PropertyTween or an empty SequenceTween, give it to the system and return its
 * handle for chained settings. Building a sequence moves tweens out of the system's list into the
 * sequence, which works only while neither has started. Lookups and kills use Host::Find and
 * accept that there is no system yet; makers use Host::Get.
 */
#include "engine_interfaces/Tween.h"

#include "engine_interfaces/GameObject.h"
#include "engine_interfaces/Log.h"
#include "engine_interfaces/Material.h"
#include "platform/core/SystemHost.h"
#include "platform/tween/PropertyTween.h"
#include "platform/tween/SequenceTween.h"
#include "platform/tween/TweenSystem.h"

namespace engine {
namespace {

using Host = SystemHost<TweenSystem>;
using Channel = PropertyTween::Channel;

// Gives null for a missing system, an outdated generation or a tween already marked killed. The
// pointer is good only until the system next frees ended tweens, so look it up for each call and
// don't store it.
TweenCore* Resolve(TweenId id) {
    TweenSystem* system = Host::Find();
    return system ? system->Find(id) : nullptr;
}

// Ownership passes to the system here. A tween made while the system is walking its list gets its
// first advance in the next frame.
Tween Start(std::unique_ptr<TweenCore> tween) {
    return Tween(Host::Get().Add(std::move(tween)));
}

// The sequence of `id` while it can still be built; null when it is gone or plays already.
SequenceTween* Editable(TweenId id) {
    // The cast also gives null, without a log line, when the id belongs to a plain tween or to a
    // sequence already taken into another one.
    auto* sequence = dynamic_cast<SequenceTween*>(Resolve(id));
    // HasStarted stays false through the delay, so a sequence still waiting can be extended.
    if (sequence && sequence->HasStarted()) {
        Log::Error("tween sequence: it plays already and can no longer be changed");
        return nullptr;
    }
    return sequence;
}

// Taking the tween retires its id, so the caller's handle goes dead: ease, loops, delay and
// callback must be set before the tween is added. When the system refuses the tween, it logs the
// reason and the sequence stays as it was.
void AddTween(SequenceTween& sequence, TweenId sequenceId, const Tween& tween, double at) {
    if (std::unique_ptr<TweenCore> taken = Host::Get().TakeForSequence(tween.Id(), sequenceId)) {
        sequence.AddTween(std::move(taken), at);
    }
}

}  // namespace

// --- handles ---

bool Tween::IsActive() const {
    return Resolve(_id) != nullptr;
}

Tween& Tween::SetEase(Ease ease) {
    if (TweenCore* tween = Resolve(_id)) {
        tween->ease = ease;
    }
    return *this;
}

Tween& Tween::SetLoops(int loops, LoopType type) {
    if (TweenCore* tween = Resolve(_id)) {
        // Every negative count becomes -1, the endless mark. Zero is stored as given, but
        // EffectiveLoops plays it once.
        tween->loops = loops < 0 ? -1 : loops;
        tween->loopType = type;
    }
    return *this;
}

Tween& Tween::SetDelay(float seconds) {
    if (TweenCore* tween = Resolve(_id)) {
        // The delay is read on every advance, so changing it during play shifts the position: at 3
        // s elapsed, going from a delay of 1 to 2 moves the tween from 2 s back to 1 s. Negative
        // values and NaN become 0.
        tween->delay = seconds > 0 ? seconds : 0;
    }
    return *this;
}

Tween& Tween::SetUnscaled(bool unscaled) {
    if (TweenCore* tween = Resolve(_id)) {
        tween->unscaled = unscaled;
    }
    return *this;
}

Tween& Tween::SetTarget(const Object& object) {
    if (TweenCore* tween = Resolve(_id)) {
        // Once the linked object is gone, the next frame update ends the tween without its
        // completion callback. A second call replaces the first link.
        tween->Link(object);
    }
    return *this;
}

Tween& Tween::OnComplete(std::function<void()> callback) {
    if (TweenCore* tween = Resolve(_id)) {
        // Holds one callback; a later call replaces it. Kill without `complete` never runs it.
        tween->onComplete = std::move(callback);
    }
    return *this;
}

void Tween::Kill(bool complete) {
    if (TweenSystem* system = Host::Find()) {
        // With `complete`, the end value is shown and the callback runs before this returns. A
        // tween killed from inside tween code is only marked and is freed later, so it may end
        // itself.
        system->End(_id, complete);
    }
}

void Tween::Complete() {
    Kill(true);
}

Sequence& Sequence::Append(const Tween& tween) {
    if (SequenceTween* sequence = Editable(_id)) {
        // End() is read before the tween goes in. With no delays, appending A of 2 s and then B
        // puts B at 2 s.
        AddTween(*sequence, _id, tween, sequence->End());
    }
    return *this;
}

Sequence& Sequence::Join(const Tween& tween) {
    if (SequenceTween* sequence = Editable(_id)) {
        // Starts with the item added last, whichever call added it: after A of 2 s and an appended
        // B, a joined C starts at 2 s beside B, not at 0 with A.
        AddTween(*sequence, _id, tween, sequence->LastStart());
    }
    return *this;
}

Sequence& Sequence::Insert(float atSeconds, const Tween& tween) {
    if (SequenceTween* sequence = Editable(_id)) {
        AddTween(*sequence, _id, tween, atSeconds);
    }
    return *this;
}

Sequence& Sequence::AppendInterval(float seconds) {
    if (SequenceTween* sequence = Editable(_id)) {
        sequence->AddInterval(seconds);
    }
    return *this;
}

Sequence& Sequence::AppendCallback(std::function<void()> callback) {
    if (SequenceTween* sequence = Editable(_id)) {
        sequence->AddCallback(std::move(callback), sequence->End());
    }
    return *this;
}

Sequence& Sequence::InsertCallback(float atSeconds, std::function<void()> callback) {
    if (SequenceTween* sequence = Editable(_id)) {
        sequence->AddCallback(std::move(callback), atSeconds);
    }
    return *this;
}

// --- makers ---

Tween Tweens::Move(GameObject& object, const Vector3& position, float duration) {
    return Start(PropertyTween::OnObject(Channel::Position, object, position, PropertyTween::kXYZ, duration));
}

Tween Tweens::MoveLocal(GameObject& object, const Vector3& localPosition, float duration) {
    return Start(PropertyTween::OnObject(Channel::LocalPosition, object, localPosition, PropertyTween::kXYZ,
                                         duration));
}

Tween Tweens::MoveLocalY(GameObject& object, float y, float duration) {
    // The zeros for x and z are fillers; the kY mask picks the one component to tween.
    return Start(
        PropertyTween::OnObject(Channel::LocalPosition, object, {0, y, 0}, PropertyTween::kY, duration));
}

Tween Tweens::Rotate(GameObject& object, const Quaternion& rotation, float duration) {
    return Start(PropertyTween::OnRotation(Channel::Rotation, object, rotation, duration));
}

Tween Tweens::RotateLocal(GameObject& object, const Quaternion& rotation, float duration) {
    return Start(PropertyTween::OnRotation(Channel::LocalRotation, object, rotation, duration));
}

Tween Tweens::RotateAtSpeed(GameObject& object, const Quaternion& rotation, float degreesPerSecond) {
    // Written as a negated test so that NaN is refused along with zero and negative speeds.
    if (!(degreesPerSecond > 0)) {
        Log::Error("RotateAtSpeed on " + object.Name() + ": the speed must be above 0 degrees per second");
        return {};
    }
    // The angle is measured now, not when the tween starts: 90 degrees at 45 per second fixes the
    // duration at 2 s, even if a delay lets the object turn in the meantime. An angle of 0 gives
    // an empty tween that ends on its first advance after the delay.
    const float degrees = AngleBetween(object.GetTransform().Rotation(), rotation);
    return Rotate(object, rotation, degrees / degreesPerSecond);
}

// Takes degrees to turn by, not a rotation to reach: 360 on one axis asks for a full turn, which a
// target quaternion could not tell from standing still.
Tween Tweens::RotateLocalBy(GameObject& object, const Vector3& degrees, float duration) {
    return Start(
        PropertyTween::OnObject(Channel::LocalEulerBy, object, degrees, PropertyTween::kXYZ, duration));
}

Tween Tweens::ScaleLocal(GameObject& object, const Vector3& scale, float duration) {
    return Start(PropertyTween::OnObject(Channel::LocalScale, object, scale, PropertyTween::kXYZ, duration));
}

Tween Tweens::Color(const std::shared_ptr<Material>& material, std::string property, const Vector4& color,
                    float duration) {
    // Without a material no tween is made, and the caller gets an empty handle.
    if (!material) {
        return {};
    }
    return Start(
        PropertyTween::OnMaterial(material, std::move(property), color, PropertyTween::kXYZW, duration));
}

Tween Tweens::Fade(const std::shared_ptr<Material>& material, std::string property, float alpha,
                   float duration) {
    if (!material) {
        return {};
    }
    // Alpha travels in the fourth component, and the kW mask leaves the colour's other three out
    // of the tween.
    return Start(PropertyTween::OnMaterial(material, std::move(property), {0, 0, 0, alpha}, PropertyTween::kW,
                                           duration));
}

Tween Tweens::Color(ColorTarget& target, const Object& lifetime, const Vector4& color, float duration) {
    return Start(PropertyTween::OnWidget(target, lifetime, color, PropertyTween::kXYZW, duration));
}

Tween Tweens::Fade(ColorTarget& target, const Object& lifetime, float alpha, float duration) {
    return Start(PropertyTween::OnWidget(target, lifetime, {0, 0, 0, alpha}, PropertyTween::kW, duration));
}

// The sequence is in the playing list from this moment, so add its items before its first advance
// past the delay; after it starts, Editable refuses changes.
Sequence Tweens::NewSequence() {
    return Sequence(Host::Get().Add(std::make_unique<SequenceTween>()));
}

// Matches tweens in the system's list and returns how many it ended. A tween held by a sequence
// has left that list, and a sequence answers only for the object given to its SetTarget, so link
// the sequence if this call should end it.
int Tweens::Kill(const Object& target, bool complete) {
    TweenSystem* system = Host::Find();
    return system ? system->EndTargeting(&target, complete) : 0;
}

int Tweens::Kill(const Material& material, bool complete) {
    TweenSystem* system = Host::Find();
    return system ? system->EndTargeting(&material, complete) : 0;
}

bool Tweens::IsTweening(const Object& target) {
    TweenSystem* system = Host::Find();
    return system && system->IsTweening(&target);
}

}  // namespace engine
