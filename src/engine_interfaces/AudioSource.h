#pragma once
// A component that plays audio clips at its object: one clip of its own (optionally looping)
// plus any number of one-shots on top. Busy while any of them still sounds; playing time runs
// on the real (unscaled) clock, so pausing the game does not hold sounds.
//
// Template properties: "clip" (resource path, kind Audio), "loop" (bool), "volume" (0..1).

#include "engine_interfaces/AudioClip.h"
#include "engine_interfaces/Component.h"

#include <memory>

namespace engine {

class AudioSource : public Component {
public:
    const std::shared_ptr<const AudioClip>& Clip() const { return _clip; }
    /// Sets the clip Play() starts; what is sounding now goes on until Play() or Stop().
    void SetClip(std::shared_ptr<const AudioClip> clip) { _clip = std::move(clip); }

    bool Loop() const { return _loop; }
    /// Whether Play() repeats the clip until stopped; takes effect at the next Play().
    void SetLoop(bool loop) { _loop = loop; }

    /// [0, 1] volume of the clip and the scale of every one-shot.
    float Volume() const { return _volume; }
    void SetVolume(float volume);

    /// Plays the clip from its start, cutting off everything this source plays. With no clip
    /// it only cuts off.
    void Play();
    /// Silences the clip and every one-shot.
    void Stop();
    /// Plays `clip` once on top of what this source plays, at Volume() * `volumeScale`.
    /// A null clip plays nothing.
    void PlayOneShot(const std::shared_ptr<const AudioClip>& clip, float volumeScale = 1);
    /// True while the clip (looping: until stopped) or a one-shot still sounds.
    bool IsPlaying() const;

    /// The backend channel this source plays on; -1 before it first plays.
    int Channel() const;

    void OnDisable() override;
    void OnDestroy() override;
    void Load(const nlohmann::json& properties) override;

private:
    /// The channel on the current backend, opened on first use.
    int _ensureChannel();
    bool _hasChannel() const;

    std::shared_ptr<const AudioClip> _clip;
    bool _loop = false;
    float _volume = 1;
    int _channel = -1;
    unsigned _backendGeneration = 0;  ///< backend the channel belongs to
};

}  // namespace engine
