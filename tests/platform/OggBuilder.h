#pragma once
// Ogg Vorbis files for audio tests: real page framing and identification header, with zero
// bytes for the sound packets (nothing in the game decodes them headless). The fields a
// header reader looks at are settable, so damaged files can be made too.

#include "platform/WavBuilder.h"

#include <cstdint>
#include <string>
#include <vector>

namespace testing_support {

struct OggSpec {
    uint32_t sampleRate = 44100;
    uint8_t channels = 2;
    std::string codec = "\x01vorbis";  ///< how the first packet starts
    std::vector<uint64_t> granules{};  ///< the sound pages after the header page
    uint32_t serial = 7;
};

constexpr uint64_t kOggNoGranule = ~uint64_t{0};

/// One page: header, lacing table (the body in one packet) and body.
inline std::string OggPage(uint64_t granule, uint32_t serial, uint32_t sequence, const std::string& body) {
    std::string page("OggS\0\0", 6);
    PutLe(page, static_cast<uint32_t>(granule), 4);
    PutLe(page, static_cast<uint32_t>(granule >> 32), 4);
    PutLe(page, serial, 4);
    PutLe(page, sequence, 4);
    PutLe(page, 0, 4);  // checksum: not checked by a header reader
    std::string lacing(body.size() / 255, '\xff');
    lacing += static_cast<char>(body.size() % 255);
    page += static_cast<char>(lacing.size());
    return page + lacing + body;
}

inline std::string OggBytes(const OggSpec& spec) {
    std::string id = spec.codec;
    PutLe(id, 0, 4);  // Vorbis version
    id += static_cast<char>(spec.channels);
    PutLe(id, spec.sampleRate, 4);
    id += std::string(12, '\0') + "\xb8\x01";  // bit rates, block sizes, framing bit
    std::string file = OggPage(0, spec.serial, 0, id);
    uint32_t sequence = 1;
    for (uint64_t granule : spec.granules) {
        file += OggPage(granule, spec.serial, sequence++, std::string(600, '\0'));
    }
    return file;
}

/// A stereo 44.1 kHz file that plays `seconds`.
inline std::string OggOfSeconds(double seconds) {
    return OggBytes({.granules = {static_cast<uint64_t>(seconds * 44100 + 0.5)}});
}

}  // namespace testing_support
