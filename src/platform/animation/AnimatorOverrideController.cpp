#include "engine_interfaces/AnimatorOverrideController.h"

#include "engine_interfaces/Log.h"

namespace engine {

bool AnimatorOverrideController::SetClip(std::string_view slot, std::shared_ptr<const AnimationClip> clip) {
    if (!_controller) {
        return false;
    }
    if (!_controller->HasSlot(slot)) {
        Log::Error("animator controller \"" + _controller->Path() + "\" has no clip slot \"" +
                   std::string(slot) + "\"");
        return false;
    }
    _overrides.insert_or_assign(std::string(slot), std::move(clip));
    return true;
}

std::shared_ptr<const AnimationClip> AnimatorOverrideController::GetClip(std::string_view slot) const {
    if (!_controller) {
        return nullptr;
    }
    if (auto found = _overrides.find(slot); found != _overrides.end()) {
        return found->second;
    }
    return _controller->DefaultClip(slot);
}

float AnimatorOverrideController::GetClipLength(std::string_view slot) const {
    const std::shared_ptr<const AnimationClip> clip = GetClip(slot);
    return clip ? clip->Length() : 0.0f;
}

}  // namespace engine
