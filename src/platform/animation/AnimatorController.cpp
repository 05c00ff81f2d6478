/*
 * Reads animator controllers from JSON: named slots that hold default clips, and states that show
 * a slot and may lead on to another state. Load goes through a program-wide cache with
 * ReadController as its reader. That reader takes the slots, then the states, builds the
 * controller and only then lets CheckLinks use its lookups to test the names against each other. A
 * bad slot list, state or link is logged with the path and gives no controller, so Animator can
 * follow links without checking them again.
 */
#include "engine_interfaces/AnimatorController.h"

#include "platform/animation/AssetCache.h"
#include "platform/animation/AssetFile.h"

#include <algorithm>
#include <optional>

namespace engine {
namespace {

constexpr const char* kWhat = "animator controller";

AssetCache<AnimatorController>& Cache() {
    static AssetCache<AnimatorController> cache;
    return cache;
}

// The slots with their default clips, or none with `problem` set.
std::optional<std::vector<AnimatorController::Slot>> ReadSlots(const nlohmann::ordered_json& list,
                                                               std::string& problem) {
    if (!list.is_object() || list.empty()) {
        problem = "\"slots\" must be an object of slot names and clip paths";
        return std::nullopt;
    }
    std::vector<AnimatorController::Slot> slots;
    for (const auto& [name, clip] : list.items()) {
        if (!clip.is_string()) {
            problem = "slot \"" + name + "\" must name a clip path or \"\"";
            return std::nullopt;
        }
        const std::string clipPath = clip.get<std::string>();
        // An empty path makes a slot without a clip, which still counts as a slot. The result of
        // Load is not checked, so a clip that cannot be read does not refuse the controller.
        slots.emplace_back(name, clipPath.empty() ? nullptr : AnimationClip::Load(clipPath));
    }
    return slots;
}

std::optional<AnimatorState> ReadState(const nlohmann::ordered_json& entry, std::string& problem) {
    // Each contains test comes before the subscript because reading a missing key of a const JSON
    // object is undefined.
    if (!entry.is_object() || !entry.contains("name") || !entry["name"].is_string() ||
        !entry.contains("slot") || !entry["slot"].is_string()) {
        problem = "needs a \"name\" and a \"slot\" string";
        return std::nullopt;
    }
    AnimatorState state{entry["name"].get<std::string>(), entry["slot"].get<std::string>(), "", 1};
    // Without "next" the state has no follower; without "speed" it runs at 1.
    const nlohmann::ordered_json next = entry.value("next", nlohmann::ordered_json(""));
    const nlohmann::ordered_json speed = entry.value("speed", nlohmann::ordered_json(1));
    // The type test on speed must come before get<float>, which throws on a non-number. A speed of
    // 0 is accepted and holds the state's time still.
    if (state.name.empty() || !next.is_string() || !speed.is_number() || speed.get<float>() < 0) {
        problem = "needs a non-empty name, a \"next\" string and a \"speed\" of 0 or more";
        return std::nullopt;
    }
    state.next = next.get<std::string>();
    state.speed = speed.get<float>();
    return state;
}

// A problem with how the states refer to slots and to each other, or "" when they fit.
std::string CheckLinks(const AnimatorController& controller) {
    for (size_t i = 0; i < controller.States().size(); ++i) {
        const AnimatorState& state = controller.States()[i];
        // FindState returns the first match, so for idle, run, idle the third state gets the
        // address of the first and is reported as a duplicate.
        if (controller.FindState(state.name) != &state) {
            return "state \"" + state.name + "\" appears twice";
        }
        if (!controller.HasSlot(state.slot)) {
            return "state \"" + state.name + "\" shows unknown slot \"" + state.slot + "\"";
        }
        // States may lead to themselves or round in a circle; Animator::Advance bounds how many it
        // walks in a frame.
        if (!state.next.empty() && !controller.FindState(state.next)) {
            return "state \"" + state.name + "\" moves on to unknown state \"" + state.next + "\"";
        }
    }
    if (!controller.DefaultState()) {
        return "the default state is not one of the states";
    }
    return "";
}

std::shared_ptr<const AnimatorController> ReadController(const std::string& path) {
    const std::optional<nlohmann::ordered_json> document = ReadAssetJson(path, ResourceKind::Animator, kWhat);
    if (!document) {
        return nullptr;
    }
    std::string problem;
    std::optional<std::vector<AnimatorController::Slot>> slots =
        ReadSlots(document->value("slots", nlohmann::ordered_json()), problem);
    if (!slots) {
        LogBadAsset(kWhat, path, problem);
        return nullptr;
    }
    const nlohmann::ordered_json list = document->value("states", nlohmann::ordered_json());
    if (!list.is_array() || list.empty()) {
        LogBadAsset(kWhat, path, "\"states\" must be a non-empty array");
        return nullptr;
    }
    std::vector<AnimatorState> states;
    for (size_t i = 0; i < list.size(); ++i) {
        std::optional<AnimatorState> state = ReadState(list[i], problem);
        if (!state) {
            LogBadAsset(kWhat, path, "state " + std::to_string(i) + ": " + problem);
            return nullptr;
        }
        states.push_back(std::move(*state));
    }
    // Without "default" the first state's name is used. That fallback is evaluated even when
    // "default" is present, so this has to follow the loop above, where ReadState has proved that
    // the name exists.
    const nlohmann::ordered_json defaultState = document->value("default", list[0]["name"]);
    if (!defaultState.is_string()) {
        LogBadAsset(kWhat, path, "\"default\" must name a state");
        return nullptr;
    }
    // The vectors are moved into the controller, so the checks below have to read them through it.
    auto controller = std::make_shared<const AnimatorController>(path, std::move(*slots), std::move(states),
                                                                 defaultState.get<std::string>());
    problem = CheckLinks(*controller);
    if (!problem.empty()) {
        LogBadAsset(kWhat, path, problem);
        return nullptr;
    }
    return controller;
}

}  // namespace

bool AnimatorController::HasSlot(std::string_view slot) const {
    return std::any_of(_slots.begin(), _slots.end(), [&](const Slot& entry) { return entry.first == slot; });
}

std::shared_ptr<const AnimationClip> AnimatorController::DefaultClip(std::string_view slot) const {
    for (const Slot& entry : _slots) {
        if (entry.first == slot) {
            return entry.second;
        }
    }
    // Null also stands for a slot without a clip; HasSlot tells the two apart.
    return nullptr;
}

const AnimatorState* AnimatorController::FindState(std::string_view name) const {
    for (const AnimatorState& state : _states) {
        if (state.name == name) {
            // The pointer leads into the controller's own list, so it is valid only while the
            // controller lives.
            return &state;
        }
    }
    return nullptr;
}

std::shared_ptr<const AnimatorController> AnimatorController::Load(std::string_view path) {
    return Cache().Get(path, ReadController);
}

void AnimatorController::ClearCache() {
    // Shared pointers held elsewhere keep their controllers alive.
    Cache().Clear();
}

}  // namespace engine
