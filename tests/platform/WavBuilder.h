#pragma once
// WAV files for audio tests: a RIFF header, a format chunk, optional chunks in between and a
// data chunk of silence, with every field settable so damaged headers can be made too.

#include <cstdint>
#include <string>

namespace testing_support {

struct WavSpec {
    double seconds = 1;
    uint32_t sampleRate = 22050;
    uint16_t channels = 1;
    uint16_t bitsPerSample = 16;
    uint16_t formatTag = 1;           ///< 1 PCM
    std::string chunksBeforeData{};   ///< raw chunks placed between "fmt " and "data"
    int64_t declaredDataBytes = -1;   ///< >= 0: the data header claims this size
    bool byteRateZero = false;
};

inline void PutLe(std::string& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        out += static_cast<char>((value >> (8 * i)) & 0xFF);
    }
}

/// A raw chunk: id, size, body, and the pad byte of an odd size.
inline std::string WavChunk(const std::string& id, const std::string& body) {
    std::string chunk = id;
    PutLe(chunk, static_cast<uint32_t>(body.size()), 4);
    chunk += body;
    if (body.size() % 2 == 1) {
        chunk += '\0';
    }
    return chunk;
}

inline std::string WavBytes(const WavSpec& spec) {
    const uint16_t blockAlign = static_cast<uint16_t>(spec.channels * spec.bitsPerSample / 8);
    const uint32_t byteRate = spec.byteRateZero ? 0 : spec.sampleRate * blockAlign;
    const auto frames = static_cast<uint32_t>(spec.seconds * spec.sampleRate + 0.5);
    const std::string samples(static_cast<size_t>(frames) * blockAlign, '\0');

    std::string fmt;
    PutLe(fmt, spec.formatTag, 2);
    PutLe(fmt, spec.channels, 2);
    PutLe(fmt, spec.sampleRate, 4);
    PutLe(fmt, byteRate, 4);
    PutLe(fmt, blockAlign, 2);
    PutLe(fmt, spec.bitsPerSample, 2);

    std::string data = "data";
    PutLe(data, spec.declaredDataBytes >= 0 ? static_cast<uint32_t>(spec.declaredDataBytes)
                                            : static_cast<uint32_t>(samples.size()),
          4);
    data += samples;

    const std::string body = "WAVE" + WavChunk("fmt ", fmt) + spec.chunksBeforeData + data;
    std::string file = "RIFF";
    PutLe(file, static_cast<uint32_t>(body.size()), 4);
    return file + body;
}

/// A plain 16-bit mono PCM file of `seconds`.
inline std::string WavOfSeconds(double seconds) { return WavBytes(WavSpec{.seconds = seconds}); }

}  // namespace testing_support
