/*
 * Plays clips for a game object on a backend channel that is opened for the first sound and then
 * reused. The channel number is stored with the backend generation it came from, and _hasChannel
 * compares that with the current one, so a number from a replaced backend is treated as no
 * channel. Disabling the source stops its sound but keeps the channel; destroying it closes the
 * channel.
 */
#include "engine_interfaces/AudioSource.h"

#include "engine_interfaces/Audio.h"
#include "engine_interfaces/GameObject.h"
#include "engine_interfaces/Log.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace engine {
namespace {

void LogBadProperty(const Component& source, const char* key, const char* expected) {
    Log::Error("AudioSource on \"" + source.Owner().Name() + "\": \"" + key + "\" must be " + expected +
               "; default kept");
}

}  // namespace

void AudioSource::SetVolume(float volume) {
    _volume = std::clamp(volume, 0.0f, 1.0f);
    // Without a channel the value is just remembered; Play passes it on when it starts the clip.
    if (_hasChannel()) {
        Audio::Backend().SetVolume(_channel, _volume);
    }
}

void AudioSource::Play() {
    // Playing without a clip silences whatever the channel was playing.
    if (!_clip) {
        Stop();
        return;
    }
    if (!IsActiveAndEnabled()) {
        return;  // a switched-off source stays silent
    }
    Audio::Backend().Play(_ensureChannel(), _clip->Chunk(), _loop, _volume);
}

void AudioSource::Stop() {
    if (_hasChannel()) {
        Audio::Backend().Stop(_channel);
    }
}

void AudioSource::PlayOneShot(const std::shared_ptr<const AudioClip>& clip, float volumeScale) {
    if (!clip || !IsActiveAndEnabled()) {
        return;
    }
    // The two volumes multiply: a source at 0.5 and a scale of 0.5 play at 0.25.
    Audio::Backend().PlayOneShot(_ensureChannel(), clip->Chunk(), _volume * volumeScale);
}

bool AudioSource::IsPlaying() const { return _hasChannel() && Audio::Backend().IsBusy(_channel); }

int AudioSource::Channel() const { return _hasChannel() ? _channel : -1; }

void AudioSource::OnDisable() { Stop(); }

void AudioSource::OnDestroy() {
    if (_hasChannel()) {
        Audio::Backend().CloseChannel(_channel);
    }
    _channel = -1;
}

// The keys are optional and checked separately: one that is absent or of the wrong type leaves its
// setting alone, and the others are still read.
void AudioSource::Load(const nlohmann::json& properties) {
    if (auto clip = properties.find("clip"); clip != properties.end()) {
        if (clip->is_string()) {
            SetClip(AudioClip::Load(clip->get<std::string>()));
        } else {
            LogBadProperty(*this, "clip", "a resource path");
        }
    }
    if (auto loop = properties.find("loop"); loop != properties.end()) {
        if (loop->is_boolean()) {
            SetLoop(loop->get<bool>());
        } else {
            LogBadProperty(*this, "loop", "true or false");
        }
    }
    if (auto volume = properties.find("volume"); volume != properties.end()) {
        if (volume->is_number()) {
            SetVolume(volume->get<float>());
        } else {
            LogBadProperty(*this, "volume", "a number from 0 to 1");
        }
    }
}

int AudioSource::_ensureChannel() {
    if (!_hasChannel()) {
        // A result of zero or less does not count as a channel in _hasChannel, so the next sound
        // asks the backend again.
        _channel = Audio::Backend().OpenChannel();
        _backendGeneration = Audio::Generation();
    }
    return _channel;
}

bool AudioSource::_hasChannel() const { return _channel > 0 && _backendGeneration == Audio::Generation(); }

}  // namespace engine
