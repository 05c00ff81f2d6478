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

#include <memory>
#include <string>
#include <string_view>
#include <vector>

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
    /// A refilled slot, by its place in the controller's slots (units keep one override per
    /// visual part, so this stays a short list rather than a map keyed by names).
    struct Override {
        size_t slot;
        std::shared_ptr<const AnimationClip> clip;  ///< null: the slot is emptied
    };
    /// The place of `slot` among the controller's slots, or the slot count.
    size_t _slotIndex(std::string_view slot) const;

    std::shared_ptr<const AnimatorController> _controller;
    std::vector<Override> _overrides;
};

}  // namespace engine
