#pragma once
// The animator: plays the states of a controller (with its clip overrides) on the object it sits
// on and the nodes below it.
//
//   engine::AnimatorOverrideController overrides(engine::AnimatorController::Load(
//       "AnimatorController/TroopTankAC01"));
//   overrides.SetClip("Attack", engine::AnimationClip::Load("Prefabs/Running/Clips/Turret_Recoil_S"));
//   animator->SetOverrideController(std::move(overrides));
//   animator->Play("Attack");   // restarts the state, then the controller moves on to "Blank"
//
// Template properties: "controller" (resource path, kind Animator), "speed" (number, 1),
// "overrides" ({ slot: clip resource path }).
//
// Time: clips advance once per frame by the scaled frame time (they stand still while the game
// is paused), after the tweens, while the animator is enabled and its object active. Play()
// shows the state's first pose at once. A track whose node is missing below the animator is
// skipped; the rest of the clip plays.

#include "engine_interfaces/AnimationClip.h"
#include "engine_interfaces/AnimatorController.h"
#include "engine_interfaces/AnimatorOverrideController.h"
#include "engine_interfaces/Component.h"
#include "engine_interfaces/GameObject.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Animator : public Component {
public:
    Animator();
    ~Animator() override;

    /// Uses `controller` with its default clips and enters its default state. Null: no states.
    void SetController(std::shared_ptr<const AnimatorController> controller);
    /// Uses the controller and clips of `overrides` and enters the controller's default state.
    void SetOverrideController(AnimatorOverrideController overrides);
    /// The controller and overrides in use.
    const AnimatorOverrideController& RuntimeController() const { return _controller; }

    /// Starts the state named `state` from its beginning, also when it is the current one.
    /// False when there is no such state (logged once per animator and name) or no controller;
    /// the current state then goes on.
    bool Play(std::string_view state);
    /// Name of the state playing; "" with no controller.
    const std::string& CurrentState() const;
    /// [s] time into the current state's clip (looping clips wrap).
    float StateTime() const { return _time; }
    /// True while the current clip runs: a looping clip, or one not yet at its end. False for
    /// an empty slot and for a state that holds its last pose.
    bool IsPlaying() const;

    /// The clip in `slot` (override or default); null when empty or unknown.
    std::shared_ptr<const AnimationClip> GetClip(std::string_view slot) const {
        return _controller.GetClip(slot);
    }
    /// [s] length of the clip in `slot`; 0 when empty or unknown.
    float GetClipLength(std::string_view slot) const { return _controller.GetClipLength(slot); }

    /// Factor on the frame time for every state (>= 0).
    float Speed() const { return _speed; }
    void SetSpeed(float speed);

    void OnEnable() override;
    void OnDisable() override;
    void Load(const nlohmann::json& properties) override;

    /// Advances the current state by `deltaTime` scaled seconds and poses the nodes (the
    /// animation system calls it each frame).
    void Advance(float deltaTime);
    /// Asks the processor for what Advance reads of the animator itself (the animation system
    /// calls it a few animators ahead: they lie spread over the heap).
    void PrefetchState() const;

private:
    struct Binding {
        const AnimationTrack* track;
        Handle<GameObject> node;
    };

    void _setController(AnimatorOverrideController overrides);
    void _enter(const AnimatorState* state, float startTime);
    /// Finds the nodes of the current clip's tracks (at the first pose of a state).
    void _bind();
    void _pose();

    AnimatorOverrideController _controller;
    const AnimatorState* _state = nullptr;
    std::shared_ptr<const AnimationClip> _clip;  ///< clip of the current state, null when empty
    std::vector<Binding> _bindings;
    bool _bound = false;
    std::vector<std::string> _reportedMissing;  ///< state names already logged as unknown
    float _time = 0;
    float _speed = 1;
};

/// Registers "Animator" for templates.
void RegisterAnimationComponents();

}  // namespace engine
