/*
 * Plays a controller's states by moving time through the current clip and writing the sampled
 * values to the owner and the nodes below it. Each frame AnimationSystem calls Advance, which
 * moves the time, follows next links when a clip ends and then poses. Every change of state goes
 * through _enter, which picks the clip and drops the binding; _pose rebuilds it through _bind
 * before it writes. An animator joins the system's list in OnEnable and leaves it in OnDisable or
 * on destruction.
 */
#include "engine_interfaces/Animator.h"

#include "engine_interfaces/Log.h"
#include "engine_interfaces/Prefetch.h"
#include "engine_interfaces/Templates.h"
#include "platform/animation/AnimationSystem.h"
#include "platform/core/SystemHost.h"
#include "platform/presentation/ComponentProperties.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

using Host = SystemHost<AnimationSystem>;

bool HasEnded(const AnimationClip* clip, float time) {
    // A state without a clip counts as ended at once. A looping clip never ends, so Advance does
    // not follow the next link of a state that shows one.
    return !clip || (!clip->Loop() && time >= clip->Length());
}

void LoadOverrides(const ComponentProperties& reader, AnimatorOverrideController& overrides) {
    const nlohmann::json& list = reader.At("overrides");
    if (!list.is_object()) {
        reader.Error("overrides", "must be an object of slot names and clip paths");
        return;
    }
    for (const auto& [slot, clip] : list.items()) {
        if (!clip.is_string()) {
            reader.Error("overrides", "slot \"" + slot + "\" must name a clip path or \"\"");
            // A bad slot is reported and skipped; the others still apply.
            continue;
        }
        const std::string clipPath = clip.get<std::string>();
        overrides.SetClip(slot, clipPath.empty() ? nullptr : AnimationClip::Load(clipPath));
    }
}

}  // namespace

Animator::Animator() = default;

Animator::~Animator() {
    // Find may give no system, whereas Get makes one. Leaving the list here keeps it from holding
    // a pointer to a destroyed animator.
    if (AnimationSystem* system = Host::Find()) {
        system->Animators().Remove(this);
    }
}

void Animator::SetController(std::shared_ptr<const AnimatorController> controller) {
    SetOverrideController(AnimatorOverrideController(std::move(controller)));
}

void Animator::SetOverrideController(AnimatorOverrideController overrides) {
    _setController(std::move(overrides));
    _pose();
}

void Animator::_setController(AnimatorOverrideController overrides) {
    _controller = std::move(overrides);
    // Play reports each missing name once per controller, so a new controller starts with an empty
    // list.
    _reportedMissing.clear();
    const AnimatorController* controller = _controller.Controller().get();
    _enter(controller ? controller->DefaultState() : nullptr, 0);
}

const std::string& Animator::CurrentState() const {
    static const std::string none;
    return _state ? _state->name : none;
}

bool Animator::Play(std::string_view state) {
    const AnimatorController* controller = _controller.Controller().get();
    if (!controller) {
        return false;
    }
    const AnimatorState* found = controller->FindState(state);
    if (!found) {
        if (std::find(_reportedMissing.begin(), _reportedMissing.end(), state) == _reportedMissing.end()) {
            _reportedMissing.emplace_back(state);
            Log::Error("Animator \"" + Owner().Name() + "\": controller \"" + controller->Path() +
                       "\" has no state \"" + std::string(state) + "\"");
        }
        return false;
    }
    // Playing the current state again restarts it from 0.
    _enter(found, 0);
    _pose();
    return true;
}

bool Animator::IsPlaying() const {
    if (!_clip) {
        return false;
    }
    // Advance stops a one-shot clip's time exactly at its length, so this turns false at the end;
    // a looping clip of zero length does not count as playing.
    return _clip->Loop() ? _clip->Length() > 0 : _time < _clip->Length();
}

void Animator::SetSpeed(float speed) {
    // Negative speeds become 0, so speed can hold the time still but not turn it back.
    _speed = std::max(speed, 0.0f);
}

void Animator::OnEnable() {
    Host::Get().Animators().Add(this);
}

void Animator::OnDisable() {
    if (AnimationSystem* system = Host::Find()) {
        system->Animators().Remove(this);
    }
}

void Animator::Load(const nlohmann::json& properties) {
    const ComponentProperties reader(properties, "Animator", *this);
    float speed = _speed;
    if (reader.Read("speed", speed)) {
        SetSpeed(speed);
    }
    std::string controllerPath;
    reader.Read("controller", controllerPath);
    AnimatorOverrideController overrides(controllerPath.empty() ? nullptr
                                                                : AnimatorController::Load(controllerPath));
    if (reader.Has("overrides")) {
        LoadOverrides(reader, overrides);
    }
    // The nodes below are not built yet: the first pose waits for the first frame.
    _setController(std::move(overrides));
}

void Animator::Advance(float deltaTime) {
    if (!_state) {
        return;
    }
    _time += deltaTime * _speed * _state->speed;
    // A clip that ended hands its leftover time to the next state. A chain of empty states is
    // walked at most once round, so states that lead to each other cannot hold the frame.
    const AnimatorController& controller = *_controller.Controller();
    for (size_t hops = 0;
         hops < controller.States().size() && HasEnded(_clip.get(), _time) && !_state->next.empty(); ++hops) {
        // A clip of length 1 at time 1.2 starts the next state at 0.2; a state without a clip
        // passes on 0. The leftover is not rescaled to the next state's speed.
        const float leftover = _clip ? _time - _clip->Length() : 0.0f;
        // The lookup finds a state for any loaded controller, because CheckLinks refuses unknown
        // next names; the loop condition then reads _state without a null test.
        _enter(controller.FindState(_state->next), leftover);
    }
    if (_clip && _clip->Loop() && _clip->Length() > 0) {
        // Keeps the phase: length 2 and time 2.3 give 0.3. The zero-length test avoids fmod by 0,
        // which gives NaN.
        _time = std::fmod(_time, _clip->Length());
    } else if (_clip) {
        _time = std::min(_time, _clip->Length());
    }
    _pose();
}

void Animator::PrefetchState() const {
    PrefetchSpan(this, sizeof(Animator));
}

void Animator::_enter(const AnimatorState* state, float startTime) {
    _state = state;
    _clip = state ? _controller.GetClip(state->slot) : nullptr;
    _time = startTime;
    // The next _pose must bind anew, since the old bindings point into the previous clip's tracks.
    _bound = false;
}

void Animator::_bind() {
    _bound = true;
    _bindings.clear();
    if (!_clip) {
        return;
    }
    for (const AnimationTrack& track : _clip->Tracks()) {
        // An empty path means the owner itself. A track whose node is not found is left out
        // without a message until the next bind.
        GameObject* node = track.Path().empty() ? &Owner() : Owner().FindByPath(track.Path());
        if (node) {
            _bindings.push_back({&track, node});
        }
    }
}

void Animator::_pose() {
    if (!_bound) {
        _bind();
    }
    for (const Binding& binding : _bindings) {
        GameObject* node = binding.node.Get();
        // A bound node can be gone by now; its track is skipped and the others go on.
        if (!node) {
            continue;
        }
        const Vector3 value = binding.track->Evaluate(_time);
        Transform& transform = node->GetTransform();
        switch (binding.track->Property()) {
            case AnimatedProperty::Position:
                transform.SetLocalPosition(value);
                break;
            case AnimatedProperty::Rotation:
                transform.SetLocalEulerAngles(value);
                break;
            case AnimatedProperty::Scale:
                transform.SetLocalScale(value);
                break;
        }
    }
}

void RegisterAnimationComponents() {
    ComponentRegistry::Register<Animator>("Animator");
}

}  // namespace engine
