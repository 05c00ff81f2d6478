#pragma once
// The audio state of the process behind engine::Audio: the installed backend and the clip
// cache that belongs to it.

#include "engine_interfaces/AudioBackend.h"
#include "engine_interfaces/AudioClip.h"

#include <map>
#include <memory>
#include <string>

namespace engine {

class AudioSystem {
public:
    static AudioSystem& Shared();

    AudioBackend& Backend() { return *_backend; }
    void SetBackend(std::unique_ptr<AudioBackend> backend);
    unsigned Generation() const { return _generation; }

    /// The cached clip for `key`, and whether the key was found (a cached miss is null).
    std::pair<std::shared_ptr<const AudioClip>, bool> FindClip(const std::string& key) const;
    void StoreClip(const std::string& key, std::shared_ptr<const AudioClip> clip);

private:
    AudioSystem();

    std::unique_ptr<AudioBackend> _backend;
    unsigned _generation = 1;
    std::map<std::string, std::shared_ptr<const AudioClip>> _clips;  ///< by asset root + path
};

}  // namespace engine
