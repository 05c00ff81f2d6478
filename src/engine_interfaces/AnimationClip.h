#pragma once
// An animation clip: keyframed local transforms of named nodes below an animated object.
//
// Asset: "Prefabs/Running/Clips/<name>" (kind Clip, ".clip.json"):
//
//   { "length": 0.4, "loop": false,
//     "tracks": [ { "path": "Body/Barrel", "property": "position",
//                   "keys": [[0, [0, 0.9, 1.2]], [0.06, [0, 0.9, 0.9]], [0.4, [0, 0.9, 1.2]]] } ] }
//
// - "length" [s] >= 0: how long the clip plays; a state moves on or holds when it is over.
// - "loop": whether it starts again at its end (idle clips) or stops there (attack, death).
// - a track drives one property of one node: "path" is a '/'-separated list of child names
//   below the animator's object ("" is that object itself); "property" is "position" (local,
//   world units), "rotation" (local Euler angles, degrees) or "scale" (local factors).
// - "keys" are [time in seconds, [x, y, z]] with rising times. Between two keys the value is
//   interpolated linearly (rotations per Euler angle, so a key pair may turn more than half a
//   circle); before the first key the first value holds, after the last key the last.

#include "engine_interfaces/Math.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class AnimatedProperty { Position, Rotation, Scale };

struct AnimationKey {
    float time = 0;  ///< [s] from the start of the clip
    Vector3 value{0, 0, 0};
};

class AnimationTrack {
public:
    AnimationTrack(std::string path, AnimatedProperty property, std::vector<AnimationKey> keys)
        : _path(std::move(path)), _property(property), _keys(std::move(keys)) {}

    /// Child path below the animated object; "" for the object itself.
    const std::string& Path() const { return _path; }
    AnimatedProperty Property() const { return _property; }
    /// At least one key, times rising.
    const std::vector<AnimationKey>& Keys() const { return _keys; }

    /// The value at `time` seconds (linear between keys, held before the first and after the last).
    Vector3 Evaluate(float time) const;

private:
    std::string _path;
    AnimatedProperty _property;
    std::vector<AnimationKey> _keys;
};

class AnimationClip {
public:
    /// The clip at resource path `path` ("Prefabs/Running/Clips/Turret_Recoil_S"), read on first
    /// use and cached per asset root. Null when the file is missing or malformed; that is logged
    /// once with the path and the reason, and the miss is cached too.
    static std::shared_ptr<const AnimationClip> Load(std::string_view path);
    /// Drops the cache (tests, asset reloads).
    static void ClearCache();

    AnimationClip(std::string path, float length, bool loop, std::vector<AnimationTrack> tracks)
        : _path(std::move(path)), _length(length), _loop(loop), _tracks(std::move(tracks)) {}

    /// The resource path it was loaded from (or the name it was made under).
    const std::string& Path() const { return _path; }
    /// [s] playing time, >= 0.
    float Length() const { return _length; }
    bool Loop() const { return _loop; }
    const std::vector<AnimationTrack>& Tracks() const { return _tracks; }

private:
    std::string _path;
    float _length;
    bool _loop;
    std::vector<AnimationTrack> _tracks;
};

}  // namespace engine
