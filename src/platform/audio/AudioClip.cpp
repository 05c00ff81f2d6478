/*
 * Turns a resource path into a shared sound clip, going through the cache in AudioSystem first. On
 * a miss the file's bytes go to the audio backend, and the chunk number it returns is wrapped in a
 * clip together with its length.
 */
#include "engine_interfaces/AudioClip.h"

#include "engine_interfaces/Log.h"
#include "engine_interfaces/Resources.h"
#include "platform/audio/AudioSystem.h"

namespace engine {
namespace {

std::shared_ptr<const AudioClip> LoadUncached(std::string_view path) {
    const std::optional<ResourceFile> file = Resources::Shared().Load(path, ResourceKind::Audio);
    if (!file) {
        Log::Error("audio clip \"" + std::string(path) + "\" not found (.wav or .ogg)");
        return nullptr;
    }
    AudioBackend& backend = AudioSystem::Shared().Backend();
    const int chunk = backend.LoadChunk(file->Path, file->Bytes);
    if (chunk < 0) {
        return nullptr;  // the backend has logged why
    }
    return std::make_shared<const AudioClip>(std::string(path), chunk, backend.ChunkLength(chunk));
}

}  // namespace

std::shared_ptr<const AudioClip> AudioClip::Load(std::string_view path) {
    AudioSystem& audio = AudioSystem::Shared();
    // The same path under another asset root is another file.
    const std::string key = Resources::Shared().Root().string() + '\n' + std::string(path);
    // The test is on found, not on clip: a path that failed before is cached as null and returned
    // without reading the file or logging again.
    if (auto [clip, found] = audio.FindClip(key); found) {
        return clip;
    }
    std::shared_ptr<const AudioClip> clip = LoadUncached(path);
    audio.StoreClip(key, clip);
    return clip;
}

}  // namespace engine
