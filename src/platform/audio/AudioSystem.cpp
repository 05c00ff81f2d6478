/*
 * Holds the process-wide audio backend, its clip cache and a generation counter, and forwards the
 * static Audio functions to them. A headless backend is installed at the start, and again when a
 * null one is set, so Backend() has an object to refer to. Replacing the backend also empties the
 * cache and raises the generation.
 */
#include "platform/audio/AudioSystem.h"

#include "engine_interfaces/Audio.h"
#include "engine_interfaces/Templates.h"
#include "platform/headless/HeadlessAudioBackend.h"

namespace engine {

AudioSystem::AudioSystem() : _backend(std::make_unique<HeadlessAudioBackend>()) {}

AudioSystem& AudioSystem::Shared() {
    static AudioSystem shared;
    return shared;
}

void AudioSystem::SetBackend(std::unique_ptr<AudioBackend> backend) {
    // Cached clips hold chunk ids of the old backend, which mean nothing to the new one.
    _clips.clear();
    _backend = backend ? std::move(backend) : std::make_unique<HeadlessAudioBackend>();
    // Holders of channel numbers compare this with the value they stored: a source that opened its
    // channel under 1 finds 2 here and opens a new one for its next sound.
    ++_generation;
}

std::pair<std::shared_ptr<const AudioClip>, bool> AudioSystem::FindClip(const std::string& key) const {
    auto found = _clips.find(key);
    return found == _clips.end() ? std::pair<std::shared_ptr<const AudioClip>, bool>{nullptr, false}
                                 : std::pair{found->second, true};
}

void AudioSystem::StoreClip(const std::string& key, std::shared_ptr<const AudioClip> clip) {
    _clips[key] = std::move(clip);
}

AudioBackend& Audio::Backend() { return AudioSystem::Shared().Backend(); }
void Audio::SetBackend(std::unique_ptr<AudioBackend> backend) { AudioSystem::Shared().SetBackend(std::move(backend)); }
unsigned Audio::Generation() { return AudioSystem::Shared().Generation(); }

void RegisterAudioComponents() { ComponentRegistry::Register<AudioSource>("AudioSource"); }

}  // namespace engine
