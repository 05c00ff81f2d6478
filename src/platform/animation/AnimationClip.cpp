/*
 * Reads animation clips from JSON and samples their tracks. Load asks a program-wide cache, which
 * is given ReadClip as its reader; ReadClip checks the clip's own fields and passes each track to
 * ReadTrack, which passes the key list to ReadKeys. The two lower readers return nothing and fill
 * a problem text, which ReadClip logs with the path and track number, so one bad track refuses the
 * whole clip. Evaluate relies on what ReadKeys enforces: at least one key, in time order.
 */
#include "engine_interfaces/AnimationClip.h"

#include "platform/animation/AssetCache.h"
#include "platform/animation/AssetFile.h"
#include "platform/presentation/ComponentProperties.h"

#include <algorithm>
#include <optional>

namespace engine {
namespace {

constexpr const char* kWhat = "animation clip";

AssetCache<AnimationClip>& Cache() {
    static AssetCache<AnimationClip> cache;
    return cache;
}

// A missing property arrives as JSON null, equals none of the names and is refused like an unknown
// one.
std::optional<AnimatedProperty> PropertyByName(const nlohmann::ordered_json& value) {
    if (value == "position") {
        return AnimatedProperty::Position;
    }
    if (value == "rotation") {
        return AnimatedProperty::Rotation;
    }
    if (value == "scale") {
        return AnimatedProperty::Scale;
    }
    return std::nullopt;
}

// The keys of one track, or none with `problem` set.
std::optional<std::vector<AnimationKey>> ReadKeys(const nlohmann::ordered_json& list, std::string& problem) {
    if (!list.is_array() || list.empty()) {
        problem = "\"keys\" must be a non-empty array";
        return std::nullopt;
    }
    std::vector<AnimationKey> keys;
    for (const auto& entry : list) {
        std::optional<Vector3> value;
        // The tests run left to right, so the elements are read only once the entry is known to be
        // a pair.
        if (entry.is_array() && entry.size() == 2 && entry[0].is_number()) {
            value = JsonVector3(entry[1]);
        }
        if (!value) {
            problem = "a key must be [time, [x, y, z]]";
            return std::nullopt;
        }
        const float time = entry[0].get<float>();
        // Equal times pass, which lets a track jump: with keys at 0, 1 and 1, Evaluate at time 1
        // gives the last key's value.
        if (time < 0 || (!keys.empty() && time < keys.back().time)) {
            problem = "key times must be 0 or more and must not fall";
            return std::nullopt;
        }
        keys.push_back({time, *value});
    }
    return keys;
}

std::optional<AnimationTrack> ReadTrack(const nlohmann::ordered_json& entry, std::string& problem) {
    if (!entry.is_object()) {
        problem = "must be an object";
        return std::nullopt;
    }
    // A missing path becomes "", which Animator binds to its own object.
    const nlohmann::ordered_json path = entry.value("path", nlohmann::ordered_json(""));
    if (!path.is_string()) {
        problem = "\"path\" must be a string";
        return std::nullopt;
    }
    const std::optional<AnimatedProperty> property =
        PropertyByName(entry.value("property", nlohmann::ordered_json()));
    if (!property) {
        problem = "\"property\" must be \"position\", \"rotation\" or \"scale\"";
        return std::nullopt;
    }
    std::optional<std::vector<AnimationKey>> keys =
        ReadKeys(entry.value("keys", nlohmann::ordered_json()), problem);
    if (!keys) {
        return std::nullopt;
    }
    return AnimationTrack(path.get<std::string>(), *property, std::move(*keys));
}

std::shared_ptr<const AnimationClip> ReadClip(const std::string& path) {
    const std::optional<nlohmann::ordered_json> document = ReadAssetJson(path, ResourceKind::Clip, kWhat);
    if (!document) {
        return nullptr;
    }
    const nlohmann::ordered_json length = document->value("length", nlohmann::ordered_json());
    // A missing length is null and fails here. Zero is allowed, and key times are not compared
    // with the length.
    if (!length.is_number() || length.get<float>() < 0) {
        LogBadAsset(kWhat, path, "\"length\" must be a number of seconds, 0 or more");
        return nullptr;
    }
    const nlohmann::ordered_json loop = document->value("loop", nlohmann::ordered_json(false));
    if (!loop.is_boolean()) {
        LogBadAsset(kWhat, path, "\"loop\" must be true or false");
        return nullptr;
    }
    const nlohmann::ordered_json list = document->value("tracks", nlohmann::ordered_json::array());
    if (!list.is_array()) {
        LogBadAsset(kWhat, path, "\"tracks\" must be an array");
        return nullptr;
    }
    std::vector<AnimationTrack> tracks;
    for (size_t i = 0; i < list.size(); ++i) {
        std::string problem;
        std::optional<AnimationTrack> track = ReadTrack(list[i], problem);
        if (!track) {
            LogBadAsset(kWhat, path, "track " + std::to_string(i) + ": " + problem);
            return nullptr;
        }
        tracks.push_back(std::move(*track));
    }
    return std::make_shared<const AnimationClip>(path, length.get<float>(), loop.get<bool>(),
                                                 std::move(tracks));
}

}  // namespace

Vector3 AnimationTrack::Evaluate(float time) const {
    // The first key later than `time`; the value lies between it and the one before.
    const auto after = std::upper_bound(_keys.begin(), _keys.end(), time,
                                        [](float t, const AnimationKey& key) { return t < key.time; });
    // Times before the first key hold its value, and times at or past the last key hold the last
    // one; nothing is extrapolated.
    if (after == _keys.begin()) {
        return _keys.front().value;
    }
    if (after == _keys.end()) {
        return _keys.back().value;
    }
    const AnimationKey& before = *(after - 1);
    // The divisor is above zero because after->time > time >= before.time. Keys at 0 and 2 sampled
    // at 0.5 give a fraction of 0.25, so an x going from 0 to 10 gives 2.5.
    const float fraction = (time - before.time) / (after->time - before.time);
    // Each component is blended by itself, rotations too: angles of 350 and 10 meet at 180
    // halfway, not at 0.
    return before.value + (after->value - before.value) * fraction;
}

std::shared_ptr<const AnimationClip> AnimationClip::Load(std::string_view path) {
    return Cache().Get(path, ReadClip);
}

void AnimationClip::ClearCache() {
    Cache().Clear();
}

}  // namespace engine
