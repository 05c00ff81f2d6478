#pragma once
// A controller with some of its clip slots refilled: the states stay those of the base
// controller, the clips come from the overrides where a slot has one.
//
//   engine::AnimatorOverrideController overrides(engine::AnimatorController::Load(path));
//   overrides.SetClip("Dead", engine::AnimationClip::Load("Prefabs/Running/Clips/Turret_Death"));
//   animator->SetOverrideController(std::move(overrides));
//
// A plain value: copy it freely; animators keep their own copy.

#include "engine_interfaces/AnimationClip.h"
#include "engine_interfaces/AnimatorController.h"

#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace engine {

class AnimatorOverrideController {
public:
    AnimatorOverrideController() = default;
    /// Overrides of `controller`; null makes an override that plays nothing.
    explicit AnimatorOverrideController(std::shared_ptr<const AnimatorController> controller)
        : _controller(std::move(controller)) {}

    const std::shared_ptr<const AnimatorController>& Controller() const { return _controller; }

    /// Puts `clip` into `slot`; a null clip empties the slot (its states then show nothing).
    /// False, and logged, when the controller has no slot of that name; false without a word
    /// when there is no controller (its failed load was logged already).
    bool SetClip(std::string_view slot, std::shared_ptr<const AnimationClip> clip);
    /// The clip `slot` plays: the override when one was set, else the controller's default;
    /// null when empty or unknown.
    std::shared_ptr<const AnimationClip> GetClip(std::string_view slot) const;
    /// [s] length of that clip; 0 when the slot is empty or unknown.
    float GetClipLength(std::string_view slot) const;

private:
    std::shared_ptr<const AnimatorController> _controller;
    std::map<std::string, std::shared_ptr<const AnimationClip>, std::less<>> _overrides;
};

}  // namespace engine
