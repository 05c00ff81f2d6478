/*
 * Plays sounds through SDL_mixer by mapping the ids it hands out to chunks, sources and streams
 * onto the mixer's numbered channels. Open must succeed first; LoadChunk then decodes a sound, and
 * Play, PlayOneShot or PlayOnStream starts it by id. Sources and streams borrow their mixer
 * channels from one free list, which grows when it runs dry, and give them back silenced and
 * reset. Ended one-shots are not noticed by themselves: their channels are collected when the
 * source plays another one-shot or a chunk is freed.
 */
#include "platform/sdl/MixerAudioBackend.h"

#include "engine_interfaces/Log.h"
#include "platform/sdl/AlsaErrorLog.h"
#include "platform/sdl/PlaybackRate.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

constexpr int kFrequency = 44100;
constexpr int kOutputChannels = 2;
constexpr int kBufferFrames = 1024;  // about 23 ms: short sounds start without a felt delay
constexpr int kFirstMixerChannels = 16;
constexpr float kMinRate = 0.5f;
constexpr float kMaxRate = 2.0f;
constexpr int kRateSteps = 100;  // resampled copies are kept per 1/100 of rate

bool g_deviceOpen = false;  // SDL_mixer has one device per process

// Maps 0..1 to the mixer's 0..128 and clamps what lies outside: 0.5 gives 64, 1.7 gives 128.
int MixerVolume(float volume) {
    return static_cast<int>(std::lround(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME));
}

// Panning uses bytes, so full is 255 here, not 128; 0.5 gives 127.5, rounded to 128.
Uint8 PanVolume(float volume) {
    return static_cast<Uint8>(std::lround(std::clamp(volume, 0.0f, 1.0f) * 255.0f));
}

}  // namespace

std::unique_ptr<MixerAudioBackend> MixerAudioBackend::Open(std::string& error) {
    if (g_deviceOpen) {
        error = "the audio device is already open";
        return nullptr;
    }
    RouteAlsaErrorsToLog();  // without a device the game says so in one line of its own
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        error = std::string("no audio: ") + SDL_GetError();
        return nullptr;
    }
    // No format changes allowed: SDL converts, so every chunk is 16-bit stereo at kFrequency.
    if (Mix_OpenAudioDevice(kFrequency, AUDIO_S16SYS, kOutputChannels, kBufferFrames, nullptr, 0) != 0) {
        error = std::string("no audio device: ") + Mix_GetError();
        // Balances the SDL_InitSubSystem above, since no backend will exist whose destructor could
        // do it.
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    // Set only once the device is open, so Open can be tried again after a failure.
    g_deviceOpen = true;
    return std::unique_ptr<MixerAudioBackend>(new MixerAudioBackend(kFrequency, kOutputChannels));
}

MixerAudioBackend::MixerAudioBackend(int frequency, int channels)
    : _frequency(frequency), _outputChannels(channels) {
    // The channels the mixer opened with are the first to lend.
    _mixerChannels = Mix_AllocateChannels(-1);
    // Pushed highest first because lending takes from the back: with 8 channels, channel 0 is lent
    // first.
    for (int channel = _mixerChannels - 1; channel >= 0; --channel) {
        _freeMixerChannels.push_back(channel);
    }
}

MixerAudioBackend::~MixerAudioBackend() {
    // Nothing may still be playing when the chunks go, and the chunks are freed while the mixer is
    // still open. The subsystem closes last, in reverse order of Open.
    Mix_HaltChannel(-1);
    for (auto& [id, chunk] : _chunks) {
        _freeChunk(chunk);
    }
    Mix_CloseAudio();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    g_deviceOpen = false;
}

int MixerAudioBackend::LoadChunk(const std::filesystem::path& file, std::string_view bytes) {
    // The final 1 makes the mixer close the RWops, on failure too. The sound is decoded here in
    // full, so `bytes` need not outlive the call.
    Mix_Chunk* loaded = Mix_LoadWAV_RW(SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())), 1);
    if (!loaded) {
        Log::Error("audio: cannot load " + file.string() + ": " + Mix_GetError());
        return -1;
    }
    // One second takes 44100 x 2 x 2 = 176400 bytes, so a chunk of 88200 bytes lasts 0.5 s.
    const double bytesPerSecond = static_cast<double>(_frequency) * _outputChannels * sizeof(int16_t);
    const int id = _nextChunk++;
    _chunks[id] = Chunk{loaded, static_cast<float>(loaded->alen / bytesPerSecond), {}};
    return id;
}

void MixerAudioBackend::_freeChunk(Chunk& chunk) {
    // Mix_FreeChunk stops every channel still playing the chunk first.
    for (auto& [rate, copy] : chunk.rates) {
        Mix_FreeChunk(copy.chunk);
    }
    // The copies' samples live in this map, so it is cleared only after the chunks that point into
    // them are freed.
    chunk.rates.clear();
    Mix_FreeChunk(chunk.chunk);
    chunk.chunk = nullptr;
}

void MixerAudioBackend::FreeChunk(int chunk) {
    auto found = _chunks.find(chunk);
    if (found == _chunks.end()) {
        return;
    }
    _freeChunk(found->second);
    _chunks.erase(found);
    // Freeing the chunk may have silenced one-shots of any source, so every source is swept for
    // channels to give back.
    for (auto& [id, source] : _sources) {
        _dropEndedOneShots(source);
    }
}

float MixerAudioBackend::ChunkLength(int chunk) const {
    const Chunk* found = _findChunk(chunk);
    return found ? found->length : 0.0f;
}

MixerAudioBackend::Chunk* MixerAudioBackend::_findChunk(int chunk) {
    auto found = _chunks.find(chunk);
    return found == _chunks.end() ? nullptr : &found->second;
}

const MixerAudioBackend::Chunk* MixerAudioBackend::_findChunk(int chunk) const {
    auto found = _chunks.find(chunk);
    return found == _chunks.end() ? nullptr : &found->second;
}

Mix_Chunk* MixerAudioBackend::_chunkAtRate(Chunk& chunk, float rate) {
    // Rounding to whole steps limits the copies to one per step from 50 to 200: 1.004 becomes 100
    // and plays the chunk itself, 1.5 becomes 150, and 3.0 is clamped to 200.
    const int step = static_cast<int>(std::lround(std::clamp(rate, kMinRate, kMaxRate) * kRateSteps));
    if (step == kRateSteps) {
        return chunk.chunk;
    }
    auto cached = chunk.rates.find(step);
    if (cached != chunk.rates.end()) {
        return cached->second.chunk;
    }
    // A std::map doesn't move its entries when others are added, so the sample buffer stays where
    // the mixer reads it.
    Chunk::Resampled& copy = chunk.rates[step];
    copy.samples = ResampleForRate(reinterpret_cast<const int16_t*>(chunk.chunk->abuf),
                                   chunk.chunk->alen / sizeof(int16_t), _outputChannels,
                                   static_cast<float>(step) / kRateSteps);
    // QuickLoad borrows the samples (they stay in `copy`); freeing the chunk leaves them alone.
    copy.chunk = Mix_QuickLoad_RAW(reinterpret_cast<Uint8*>(copy.samples.data()),
                                   static_cast<Uint32>(copy.samples.size() * sizeof(int16_t)));
    // Falls back to the sound at its normal rate. The entry is erased so that a later call tries
    // again instead of finding a null chunk.
    if (!copy.chunk) {
        chunk.rates.erase(step);
        return chunk.chunk;
    }
    return copy.chunk;
}

int MixerAudioBackend::_borrowMixerChannel() {
    if (_freeMixerChannels.empty()) {
        // At least doubles the count, and goes straight to 16 from anything smaller: 8 becomes 16,
        // then 32. Only the new numbers join the free list, as the old ones are all lent.
        const int grown = std::max(kFirstMixerChannels, _mixerChannels * 2);
        Mix_AllocateChannels(grown);
        for (int channel = grown - 1; channel >= _mixerChannels; --channel) {
            _freeMixerChannels.push_back(channel);
        }
        _mixerChannels = grown;
    }
    const int channel = _freeMixerChannels.back();
    _freeMixerChannels.pop_back();
    return channel;
}

// Volume and panning belong to the mixer channel and outlast a sound. PlayOneShot sets no panning,
// so without this reset it could inherit that of a stream which had the channel before.
void MixerAudioBackend::_returnMixerChannel(int mixerChannel) {
    Mix_HaltChannel(mixerChannel);
    Mix_Volume(mixerChannel, MIX_MAX_VOLUME);
    Mix_SetPanning(mixerChannel, 255, 255);  // both at full: the panning effect is removed
    _freeMixerChannels.push_back(mixerChannel);
}

int MixerAudioBackend::OpenChannel() {
    const int id = _nextSource++;
    // The source keeps this channel until CloseChannel, even while silent, so starting its clip
    // never needs to borrow one.
    _sources[id].clipChannel = _borrowMixerChannel();
    return id;
}

void MixerAudioBackend::CloseChannel(int channel) {
    auto found = _sources.find(channel);
    if (found == _sources.end()) {
        return;
    }
    _haltOneShots(found->second);
    _returnMixerChannel(found->second.clipChannel);
    _sources.erase(found);
}

void MixerAudioBackend::_dropEndedOneShots(Source& source) {
    // The predicate also gives the channel back; each entry is visited once, so no channel enters
    // the free list twice.
    std::erase_if(source.oneShots, [this](int mixerChannel) {
        if (Mix_Playing(mixerChannel)) {
            return false;
        }
        _returnMixerChannel(mixerChannel);
        return true;
    });
}

void MixerAudioBackend::_haltOneShots(Source& source) {
    for (int mixerChannel : source.oneShots) {
        _returnMixerChannel(mixerChannel);
    }
    source.oneShots.clear();
}

void MixerAudioBackend::Play(int channel, int chunk, bool loop, float volume) {
    auto found = _sources.find(channel);
    const Chunk* sound = _findChunk(chunk);
    if (found == _sources.end() || !sound) {
        return;
    }
    // Starting the clip cuts off the source's one-shots as well. A clip already playing is
    // replaced, since it uses the same mixer channel.
    _haltOneShots(found->second);
    const int mixerChannel = found->second.clipChannel;
    Mix_Volume(mixerChannel, MixerVolume(volume));
    if (Mix_PlayChannel(mixerChannel, sound->chunk, loop ? -1 : 0) < 0) {
        Log::Error(std::string("audio: a clip could not start: ") + Mix_GetError());
    }
}

void MixerAudioBackend::PlayOneShot(int channel, int chunk, float volume) {
    auto found = _sources.find(channel);
    const Chunk* sound = _findChunk(chunk);
    if (found == _sources.end() || !sound) {
        return;
    }
    // Collecting ended one-shots first lets their channels be lent again at once, instead of
    // growing the pool.
    _dropEndedOneShots(found->second);
    const int mixerChannel = _borrowMixerChannel();
    Mix_Volume(mixerChannel, MixerVolume(volume));
    if (Mix_PlayChannel(mixerChannel, sound->chunk, 0) < 0) {
        Log::Error(std::string("audio: a one-shot could not start: ") + Mix_GetError());
        // Not yet listed in oneShots, so the channel has to be given back here or it would be lost
        // to the pool.
        _returnMixerChannel(mixerChannel);
        return;
    }
    found->second.oneShots.push_back(mixerChannel);
}

void MixerAudioBackend::SetVolume(int channel, float volume) {
    auto found = _sources.find(channel);
    if (found != _sources.end()) {
        // Reaches only the clip; one-shots keep the volume they started with.
        Mix_Volume(found->second.clipChannel, MixerVolume(volume));
    }
}

void MixerAudioBackend::Stop(int channel) {
    auto found = _sources.find(channel);
    if (found == _sources.end()) {
        return;
    }
    Mix_HaltChannel(found->second.clipChannel);
    _haltOneShots(found->second);
}

bool MixerAudioBackend::IsBusy(int channel) const {
    auto found = _sources.find(channel);
    if (found == _sources.end()) {
        return false;
    }
    const Source& source = found->second;
    return Mix_Playing(source.clipChannel) ||
           std::any_of(source.oneShots.begin(), source.oneShots.end(),
                       [](int mixerChannel) { return Mix_Playing(mixerChannel) != 0; });
}

bool MixerAudioBackend::OpenStreamPool(int streams) {
    // An open pool is refused rather than resized, so its streams keep their channels;
    // CloseStreamPool must come first.
    if (!_streams.empty() || streams < 1) {
        return false;
    }
    _streams.resize(static_cast<size_t>(streams));
    for (Stream& stream : _streams) {
        stream.mixerChannel = _borrowMixerChannel();
    }
    return true;
}

void MixerAudioBackend::CloseStreamPool() {
    for (const Stream& stream : _streams) {
        _returnMixerChannel(stream.mixerChannel);
    }
    _streams.clear();
}

// The first silent slot wins. Otherwise the candidate is the lowest priority, and the oldest among
// equals: with priorities 5, 3, 3 started in that order, slot 1 is chosen. A new sound of priority
// 3 replaces it, because equal priority is enough; one of priority 2 gets -1.
int MixerAudioBackend::_streamSlotFor(int priority) const {
    int lowest = -1;
    for (size_t slot = 0; slot < _streams.size(); ++slot) {
        const Stream& stream = _streams[slot];
        if (!Mix_Playing(stream.mixerChannel)) {
            return static_cast<int>(slot);
        }
        if (lowest < 0) {
            lowest = static_cast<int>(slot);
            continue;
        }
        const Stream& best = _streams[static_cast<size_t>(lowest)];
        if (stream.priority < best.priority ||
            (stream.priority == best.priority && stream.started < best.started)) {
            lowest = static_cast<int>(slot);
        }
    }
    if (lowest >= 0 && _streams[static_cast<size_t>(lowest)].priority > priority) {
        return -1;
    }
    return lowest;
}

int MixerAudioBackend::PlayOnStream(int chunk, float leftVolume, float rightVolume, int priority, int loops,
                                    float rate) {
    Chunk* sound = _findChunk(chunk);
    if (_streams.empty() || !sound) {
        return -1;
    }
    const int slot = _streamSlotFor(priority);
    if (slot < 0) {
        return -1;
    }
    Stream& stream = _streams[static_cast<size_t>(slot)];
    Mix_HaltChannel(stream.mixerChannel);
    // Loudness is carried by the left and right panning values alone, so the channel's own volume
    // stays at full.
    Mix_Volume(stream.mixerChannel, MIX_MAX_VOLUME);
    Mix_SetPanning(stream.mixerChannel, PanVolume(leftVolume), PanVolume(rightVolume));
    // -1 loops without end, and lower values are treated the same.
    if (Mix_PlayChannel(stream.mixerChannel, _chunkAtRate(*sound, rate), std::max(loops, -1)) < 0) {
        Log::Error(std::string("audio: a short sound could not start: ") + Mix_GetError());
        return -1;
    }
    // Each start gets a fresh id, so the id of a sound whose slot was taken over no longer matches
    // any stream.
    stream.id = _nextStream++;
    stream.priority = priority;
    stream.started = ++_streamStarts;
    return stream.id;
}

bool MixerAudioBackend::IsStreamPlaying(int stream) const {
    return std::any_of(_streams.begin(), _streams.end(), [stream](const Stream& slot) {
        return slot.id == stream && Mix_Playing(slot.mixerChannel) != 0;
    });
}

}  // namespace engine
