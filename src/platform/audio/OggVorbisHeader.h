#pragma once
// Reads how long an Ogg Vorbis file plays without decoding it: the channels and the sample
// rate from the identification header that opens the stream, the number of samples from the
// granule position of the stream's last page. A file cut short counts up to its last whole
// page, as a decoder would play it.

#include <cstdint>
#include <filesystem>
#include <istream>
#include <string>
#include <variant>

namespace engine {

struct OggVorbisFormat {
    uint8_t channels = 0;
    uint32_t sampleRate = 0;  ///< [Hz]
    uint64_t samples = 0;     ///< per channel

    /// [s] samples / sampleRate.
    double Seconds() const { return static_cast<double>(samples) / sampleRate; }
};

/// The format of the Ogg Vorbis file read from `in`, or the reason it is not a usable one.
std::variant<OggVorbisFormat, std::string> ReadOggVorbisHeader(std::istream& in);
std::variant<OggVorbisFormat, std::string> ReadOggVorbisHeader(const std::filesystem::path& file);

}  // namespace engine
