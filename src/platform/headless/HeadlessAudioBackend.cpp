/*
 * Simulates playback by arithmetic on end times instead of producing sound. Loading a chunk keeps
 * just its file and the length read from its header; starting a sound stores the clock's time plus
 * that length, and the busy queries compare the stored end with the clock. No callback marks a
 * sound as finished, so ended one-shots and streams stay listed until a later call prunes them.
 * Chunk ids tie the chunk table to the channels and streams, which is why freeing a chunk has to
 * visit all three.
 */
#include "platform/headless/HeadlessAudioBackend.h"

#include "engine_interfaces/Log.h"
#include "platform/audio/OggVorbisHeader.h"
#include "platform/audio/WavHeader.h"
#include "platform/core/World.h"

#include <algorithm>
#include <limits>
#include <sstream>
#include <variant>

namespace engine {
namespace {

constexpr double kForever = std::numeric_limits<double>::infinity();
constexpr float kMinRate = 0.5f;
constexpr float kMaxRate = 2.0f;

// Without a current world the time reads 0, so a sound started then does not end until a world
// supplies a later time.
double Now() {
    World* world = World::CurrentOrNull();
    return world ? world->GetClock().realTime : 0.0;
}

float Volume01(float volume) { return std::clamp(volume, 0.0f, 1.0f); }

// [s] the length a header gives, or the reason it was refused.
template <typename Format>
std::variant<float, std::string> Seconds(const std::variant<Format, std::string>& header) {
    // A refusal reason is passed on unchanged, so the caller needs to handle only one variant type
    // whatever the header format.
    if (const auto* reason = std::get_if<std::string>(&header)) {
        return *reason;
    }
    return static_cast<float>(std::get<Format>(header).Seconds());
}

// [s] the length of the WAV or Ogg Vorbis sound in `bytes`, or why it cannot be played.
std::variant<float, std::string> ReadLength(std::string_view bytes) {
    // The format check below needs four bytes. Everything that does not start with "OggS" goes to
    // the WAV reader, whose refusal then becomes the reason.
    if (bytes.size() < 4) {
        return std::string("too short for a sound file");
    }
    std::istringstream in{std::string(bytes)};
    if (bytes.substr(0, 4) == "OggS") {
        return Seconds(ReadOggVorbisHeader(in));
    }
    return Seconds(ReadWavHeader(in));
}

// The end itself no longer counts as sounding: a sound ending at 12 s is over at 12 s. A default
// Sounding, whose end is 0, is therefore silent at any clock time from 0 on.
bool Sounds(double end, double now) { return now < end; }

}  // namespace

// Returns the new chunk's id, or -1 after logging why the header was refused. A refused file uses
// up no id. Ids start at 1, so the 0 in a default Sounding matches no loaded chunk.
int HeadlessAudioBackend::LoadChunk(const std::filesystem::path& file, std::string_view bytes) {
    auto length = ReadLength(bytes);
    if (const auto* reason = std::get_if<std::string>(&length)) {
        Log::Error("audio: cannot load " + file.string() + ": " + *reason);
        return -1;
    }
    const int id = _nextChunk++;
    _chunks.emplace(id, Chunk{file, std::get<float>(length)});
    return id;
}

// Silences every use of the chunk as well. The busy checks look only at end times, so a looping
// clip left behind would keep its channel busy with a sound that is gone. Freeing an unknown id
// changes nothing, and no Stop event is recorded.
void HeadlessAudioBackend::FreeChunk(int chunk) {
    if (_chunks.erase(chunk) == 0) {
        return;
    }
    for (auto& [id, channel] : _channels) {
        if (channel.clip.chunk == chunk) {
            channel.clip = {};
        }
        std::erase_if(channel.oneShots, [chunk](const Sounding& shot) { return shot.chunk == chunk; });
    }
    std::erase_if(_streams, [chunk](const Stream& stream) { return stream.sound.chunk == chunk; });
}

float HeadlessAudioBackend::ChunkLength(int chunk) const {
    const Chunk* found = _findChunk(chunk);
    return found ? found->length : 0.0f;
}

// The pointer leads into the map and holds until that chunk is freed; adding other chunks does not
// move it.
const HeadlessAudioBackend::Chunk* HeadlessAudioBackend::_findChunk(int chunk) const {
    auto found = _chunks.find(chunk);
    return found == _chunks.end() ? nullptr : &found->second;
}

int HeadlessAudioBackend::OpenChannel() {
    const int id = _nextChannel++;
    _channels.emplace(id, Channel{});
    return id;
}

void HeadlessAudioBackend::CloseChannel(int channel) { _channels.erase(channel); }

AudioEvent HeadlessAudioBackend::_channelEvent(AudioEvent::Kind kind, int channel, const Chunk* chunk) const {
    AudioEvent event;
    event.kind = kind;
    event.channel = channel;
    event.time = Now();
    if (chunk) {
        event.file = chunk->file;
    }
    return event;
}

// Replaces the channel's clip and also cuts off its one-shots. An unknown channel or chunk leaves
// everything as it was. A 2 s clip started at 10 s ends at 12 s; a looping one stays busy until it
// is stopped, replaced or freed, or its channel is closed.
void HeadlessAudioBackend::Play(int channel, int chunk, bool loop, float volume) {
    auto found = _channels.find(channel);
    const Chunk* sound = _findChunk(chunk);
    if (found == _channels.end() || !sound) {
        return;
    }
    const double now = Now();
    found->second.clip = {chunk, loop ? kForever : now + sound->length};
    found->second.oneShots.clear();
    found->second.volume = Volume01(volume);
    if (_recording) {
        AudioEvent event = _channelEvent(AudioEvent::Kind::Play, channel, sound);
        event.loop = loop;
        event.volume = found->second.volume;
        _events.push_back(std::move(event));
    }
}

// Adds a sound beside the clip and the other one-shots without cutting them off. The volume goes
// only into the event; the channel's own volume stays unchanged.
void HeadlessAudioBackend::PlayOneShot(int channel, int chunk, float volume) {
    auto found = _channels.find(channel);
    const Chunk* sound = _findChunk(chunk);
    if (found == _channels.end() || !sound) {
        return;
    }
    const double now = Now();
    // Ended one-shots are pruned here, so a channel that plays many short sounds does not pile up
    // old entries.
    std::erase_if(found->second.oneShots, [now](const Sounding& shot) { return !Sounds(shot.end, now); });
    found->second.oneShots.push_back({chunk, now + sound->length});
    if (_recording) {
        AudioEvent event = _channelEvent(AudioEvent::Kind::OneShot, channel, sound);
        event.volume = Volume01(volume);
        _events.push_back(std::move(event));
    }
}

void HeadlessAudioBackend::SetVolume(int channel, float volume) {
    auto found = _channels.find(channel);
    if (found != _channels.end()) {
        found->second.volume = Volume01(volume);
    }
}

// Records a Stop event even if the channel was already silent. The channel stays open and keeps
// its volume.
void HeadlessAudioBackend::Stop(int channel) {
    auto found = _channels.find(channel);
    if (found == _channels.end()) {
        return;
    }
    found->second.clip = {};
    found->second.oneShots.clear();
    if (_recording) {
        _events.push_back(_channelEvent(AudioEvent::Kind::Stop, channel, nullptr));
    }
}

bool HeadlessAudioBackend::IsBusy(int channel) const {
    auto found = _channels.find(channel);
    if (found == _channels.end()) {
        return false;
    }
    // One time is read for the clip and all one-shots. Ended one-shots may still be listed, so
    // each end is compared rather than testing whether the list is empty.
    const double now = Now();
    const Channel& state = found->second;
    return Sounds(state.clip.end, now) ||
           std::any_of(state.oneShots.begin(), state.oneShots.end(),
                       [now](const Sounding& shot) { return Sounds(shot.end, now); });
}

// Only one pool can be open at a time: a second call fails until CloseStreamPool resets the size
// to 0.
bool HeadlessAudioBackend::OpenStreamPool(int streams) {
    if (_poolSize > 0 || streams < 1) {
        return false;
    }
    _poolSize = streams;
    return true;
}

// Cuts off all streams but leaves the id counter running, so a later pool does not hand out the
// old ids again.
void HeadlessAudioBackend::CloseStreamPool() {
    _poolSize = 0;
    _streams.clear();
}

int HeadlessAudioBackend::BusyStreams() const {
    if (_poolSize == 0) {
        return -1;
    }
    const double now = Now();
    return static_cast<int>(std::count_if(_streams.begin(), _streams.end(),
                                          [now](const Stream& stream) { return Sounds(stream.sound.end, now); }));
}

void HeadlessAudioBackend::_dropEndedStreams() {
    const double now = Now();
    std::erase_if(_streams, [now](const Stream& stream) { return !Sounds(stream.sound.end, now); });
}

// Picks the lowest priority, which may equal the new one but not exceed it. With priorities 3, 1,
// 1 a new stream of priority 1 takes index 1, the older of the two, while one of priority 0 gets
// -1. Relies on _streams being ordered oldest first.
int HeadlessAudioBackend::_streamToTake(int priority) const {
    int lowest = -1;
    for (size_t i = 0; i < _streams.size(); ++i) {
        // Strictly lower only: among equals the oldest (first) stays the choice.
        if (lowest < 0 || _streams[i].priority < _streams[static_cast<size_t>(lowest)].priority) {
            lowest = static_cast<int>(i);
        }
    }
    if (lowest >= 0 && _streams[static_cast<size_t>(lowest)].priority > priority) {
        return -1;
    }
    return lowest;
}

int HeadlessAudioBackend::PlayOnStream(int chunk, float leftVolume, float rightVolume, int priority, int loops,
                                       float rate) {
    const Chunk* sound = _findChunk(chunk);
    if (_poolSize == 0 || !sound) {
        return -1;
    }
    // Ended streams must go before the size is compared with the pool, or a finished sound could
    // cost a sounding one its place.
    _dropEndedStreams();
    if (static_cast<int>(_streams.size()) >= _poolSize) {
        const int taken = _streamToTake(priority);
        if (taken < 0) {
            return -1;
        }
        _streams.erase(_streams.begin() + taken);
    }
    const float clampedRate = std::clamp(rate, kMinRate, kMaxRate);
    const double now = Now();
    // `loops` counts the repeats after the first pass, and a faster rate shortens the whole. A 1.5
    // s sound with 2 loops at rate 2 lasts 1.5 * 3 / 2 = 2.25 s. Adding 1.0 makes the sum a
    // double, so a huge loop count cannot overflow int.
    const double end = loops < 0 ? kForever : now + sound->length * (loops + 1.0) / clampedRate;
    const int id = _nextStream++;
    // Appending keeps the oldest-first order that _streamToTake depends on.
    _streams.push_back({id, priority, {chunk, end}});
    if (!_recording) {
        return id;
    }
    AudioEvent event;
    event.kind = AudioEvent::Kind::Stream;
    event.file = sound->file;
    event.stream = id;
    event.time = now;
    event.loop = loops != 0;
    event.volume = Volume01(leftVolume);
    event.rightVolume = Volume01(rightVolume);
    event.priority = priority;
    event.loops = loops;
    event.rate = clampedRate;
    _events.push_back(std::move(event));
    return id;
}

}  // namespace engine
