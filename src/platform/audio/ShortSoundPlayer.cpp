/*
 * Plays short sounds through the audio backend's stream pool and keeps the ids of the chunks it
 * loaded, so that it can check and free them. CreatePool comes first, then Load, whose id Play and
 * Unload take. The pool and the ids belong to the backend generation noted in CreatePool. Once
 * Audio::Generation() differs, HasPool is false and nothing is freed through the new backend.
 */
#include "engine_interfaces/ShortSoundPlayer.h"

#include "engine_interfaces/Audio.h"
#include "engine_interfaces/Log.h"
#include "engine_interfaces/Resources.h"

#include <algorithm>
#include <string>

namespace engine {

ShortSoundPlayer::~ShortSoundPlayer() { Release(); }

bool ShortSoundPlayer::CreatePool(int streams) {
    if (HasPool()) {
        Log::Error("short sounds: a pool exists already");
        return false;
    }
    if (!Audio::Backend().OpenStreamPool(streams)) {
        Log::Error("short sounds: the audio backend refused a pool of " + std::to_string(streams) + " streams");
        return false;
    }
    // Set only after the backend agreed, so a refused pool leaves the player without one and
    // CreatePool can be tried again.
    _pool = true;
    _backendGeneration = Audio::Generation();
    return true;
}

bool ShortSoundPlayer::HasPool() const { return _pool && _backendIsCurrent(); }

int ShortSoundPlayer::Load(std::string_view path) {
    if (!HasPool()) {
        Log::Error("short sounds: \"" + std::string(path) + "\" loaded before the pool was created");
        return -1;
    }
    const std::optional<ResourceFile> file = Resources::Shared().Load(path, ResourceKind::File);
    if (!file) {
        Log::Error("short sounds: \"" + std::string(path) + "\" not found");
        return -1;
    }
    const int id = Audio::Backend().LoadChunk(file->Path, file->Bytes);
    // Only positive ids count as loaded; another result goes back to the caller unrecorded, and
    // Play will refuse it.
    if (id > 0) {
        _files.push_back(id);
    }
    return id;
}

bool ShortSoundPlayer::Unload(int fileId) {
    auto found = std::find(_files.begin(), _files.end(), fileId);
    if (found == _files.end() || !_backendIsCurrent()) {
        return false;
    }
    // Forgotten here so that Release does not free the same chunk a second time.
    _files.erase(found);
    Audio::Backend().FreeChunk(fileId);
    return true;
}

int ShortSoundPlayer::Play(int fileId, float leftVolume, float rightVolume, int priority, int loop, float rate) {
    if (!HasPool() || std::find(_files.begin(), _files.end(), fileId) == _files.end()) {
        return -1;
    }
    return Audio::Backend().PlayOnStream(fileId, leftVolume, rightVolume, priority, loop, rate);
}

void ShortSoundPlayer::Release() {
    // Ids from an earlier backend could name other chunks in the current one, so they are dropped
    // without being freed.
    if (_backendIsCurrent()) {
        for (int id : _files) {
            Audio::Backend().FreeChunk(id);
        }
        if (_pool) {
            Audio::Backend().CloseStreamPool();
        }
    }
    _files.clear();
    _pool = false;
}

bool ShortSoundPlayer::_backendIsCurrent() const { return _backendGeneration == Audio::Generation(); }

}  // namespace engine
