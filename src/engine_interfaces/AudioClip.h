#pragma once
// A sound file loaded for audio sources: found by resource path (kind Audio: ".wav", then
// ".ogg"), decoded once by the audio backend, shared by every source that plays it.

#include <memory>
#include <string>
#include <string_view>

namespace engine {

class AudioClip {
public:
    /// The clip at resource path `path` ("Prefabs/Running/Audio/bgm_home"), loaded on first
    /// use and cached per asset root and backend. Null when the resource is missing, refused
    /// or cannot be decoded; that is logged once and the miss is cached too.
    static std::shared_ptr<const AudioClip> Load(std::string_view path);

    AudioClip(std::string path, int chunk, float length)
        : _path(std::move(path)), _chunk(chunk), _length(length) {}

    /// The resource path it was loaded from.
    const std::string& Path() const { return _path; }
    /// [s] playing time at normal rate.
    float Length() const { return _length; }
    /// The backend's chunk id (> 0).
    int Chunk() const { return _chunk; }

private:
    std::string _path;
    int _chunk;
    float _length;
};

}  // namespace engine
