/*
 * Resolves slot names to indices in the controller and keeps replacement clips under those
 * indices, so a lookup returns the replacement when there is one and the controller's default clip
 * otherwise.
 */
#include "engine_interfaces/AnimatorOverrideController.h"

#include "engine_interfaces/Log.h"

namespace engine {

bool AnimatorOverrideController::SetClip(std::string_view slot, std::shared_ptr<const AnimationClip> clip) {
    if (!_controller) {
        return false;
    }
    const size_t index = _slotIndex(slot);
    if (index == _controller->Slots().size()) {
        Log::Error("animator controller \"" + _controller->Path() + "\" has no clip slot \"" +
                   std::string(slot) + "\"");
        return false;
    }
    for (Override& entry : _overrides) {
        if (entry.slot == index) {
            // A null clip is kept as an override as well: GetClip then returns null for this slot,
            // not the default clip.
            entry.clip = std::move(clip);
            return true;
        }
    }
    // An existing entry is replaced in place above, so there is one entry per slot and room for
    // the slot count is enough.
    _overrides.reserve(_controller->Slots().size());
    _overrides.push_back({index, std::move(clip)});
    return true;
}

// An unknown name yields the slot count, which SetClip tests for to reject the name.
size_t AnimatorOverrideController::_slotIndex(std::string_view slot) const {
    const auto& slots = _controller->Slots();
    size_t index = 0;
    while (index < slots.size() && slots[index].first != slot) {
        ++index;
    }
    return index;
}

std::shared_ptr<const AnimationClip> AnimatorOverrideController::GetClip(std::string_view slot) const {
    if (!_controller) {
        return nullptr;
    }
    const size_t index = _slotIndex(slot);
    for (const Override& entry : _overrides) {
        if (entry.slot == index) {
            return entry.clip;
        }
    }
    return _controller->DefaultClip(slot);
}

float AnimatorOverrideController::GetClipLength(std::string_view slot) const {
    const std::shared_ptr<const AnimationClip> clip = GetClip(slot);
    return clip ? clip->Length() : 0.0f;
}

}  // namespace engine
