#pragma once
// Reads the header of a RIFF/WAVE file without decoding its samples: enough to know how long
// the file plays. Tolerates what real files carry (extra chunks, odd-sized chunks padded to
// even, a data size larger than the file when it was cut short or written as a stream).

#include <cstdint>
#include <filesystem>
#include <istream>
#include <string>
#include <variant>

namespace engine {

struct WavFormat {
    uint16_t formatTag = 0;      ///< 1 PCM, 3 float, 0xFFFE extensible
    uint16_t channels = 0;
    uint32_t sampleRate = 0;     ///< [Hz]
    uint32_t byteRate = 0;       ///< [bytes/s]
    uint16_t blockAlign = 0;     ///< [bytes] one frame of all channels
    uint16_t bitsPerSample = 0;
    uint32_t dataBytes = 0;      ///< sample bytes present in the file

    /// [s] dataBytes / byteRate.
    double Seconds() const { return static_cast<double>(dataBytes) / byteRate; }
};

/// The format of the WAV file read from `in`, or the reason it is not a usable WAV file.
std::variant<WavFormat, std::string> ReadWavHeader(std::istream& in);
std::variant<WavFormat, std::string> ReadWavHeader(const std::filesystem::path& file);

}  // namespace engine
