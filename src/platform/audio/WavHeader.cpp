/*
 * Walks the chunks of a RIFF/WAVE stream in file order until the data chunk, and answers with the
 * format or a text saying why there is none. The fmt chunk must come before the data chunk,
 * because the result is returned as soon as the data chunk's header is read. The samples
 * themselves are not read; their size is only measured against the rest of the stream.
 */
#include "platform/audio/WavHeader.h"

#include "platform/audio/LittleEndian.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <fstream>

namespace engine {
namespace {

constexpr uint32_t kMinFmtBytes = 16;

// A short read counts as failure, so the chunk loop also ends here at the end of the stream.
bool ReadBytes(std::istream& in, unsigned char* out, size_t count) {
    in.read(reinterpret_cast<char*>(out), static_cast<std::streamsize>(count));
    return static_cast<size_t>(in.gcount()) == count;
}

// Bytes left from the read position to the end of the stream.
uint64_t Remaining(std::istream& in) {
    const std::streampos here = in.tellg();
    in.seekg(0, std::ios::end);
    const std::streampos end = in.tellg();
    in.seekg(here);
    return end > here ? static_cast<uint64_t>(end - here) : 0;
}

// Fills the caller's `format` and also returns a copy of it; ReadWavHeader looks at the return
// value only for an error and goes on with the filled one. The byte rate must not be 0 because
// Seconds() divides by it.
std::variant<WavFormat, std::string> CheckFormat(const unsigned char* fmt, WavFormat& format) {
    format.formatTag = Le16(fmt);
    format.channels = Le16(fmt + 2);
    format.sampleRate = Le32(fmt + 4);
    format.byteRate = Le32(fmt + 8);
    format.blockAlign = Le16(fmt + 12);
    format.bitsPerSample = Le16(fmt + 14);
    if (format.formatTag != 1 && format.formatTag != 3 && format.formatTag != 0xFFFE) {
        return "unsupported WAV format tag " + std::to_string(format.formatTag) + " (PCM or float expected)";
    }
    if (format.channels == 0 || format.sampleRate == 0 || format.byteRate == 0) {
        return std::string("WAV format chunk with 0 channels, sample rate or byte rate");
    }
    return format;
}

}  // namespace

std::variant<WavFormat, std::string> ReadWavHeader(std::istream& in) {
    std::array<unsigned char, 12> riff{};
    if (!ReadBytes(in, riff.data(), riff.size()) || std::memcmp(riff.data(), "RIFF", 4) != 0 ||
        std::memcmp(riff.data() + 8, "WAVE", 4) != 0) {
        return std::string("not a RIFF/WAVE file");
    }
    WavFormat format;
    bool haveFormat = false;
    std::array<unsigned char, 8> header{};
    while (ReadBytes(in, header.data(), header.size())) {
        const uint32_t size = Le32(header.data() + 4);
        if (std::memcmp(header.data(), "fmt ", 4) == 0) {
            std::array<unsigned char, kMinFmtBytes> fmt{};
            if (size < kMinFmtBytes || !ReadBytes(in, fmt.data(), fmt.size())) {
                return std::string("WAV format chunk too short");
            }
            auto checked = CheckFormat(fmt.data(), format);
            if (std::holds_alternative<std::string>(checked)) {
                return checked;
            }
            haveFormat = true;
            // Skips what is left of the chunk and its pad byte: a size of 18 skips 2 bytes, and 17
            // also skips 2, one of them padding.
            in.seekg(size - kMinFmtBytes + (size & 1), std::ios::cur);
        } else if (std::memcmp(header.data(), "data", 4) == 0) {
            if (!haveFormat) {
                return std::string("WAV data chunk before the format chunk");
            }
            // A declared size of 0xFFFFFFFF with 1000 bytes left gives 1000. The result is at most
            // `size`, so it fits 32 bits.
            format.dataBytes = static_cast<uint32_t>(std::min<uint64_t>(size, Remaining(in)));
            return format;
        } else {
            // Widened before the pad is added, since 0xFFFFFFFF + 1 would wrap to 0 in 32 bits.
            in.seekg(static_cast<std::streamoff>(size) + (size & 1), std::ios::cur);
        }
        if (!in) {
            break;
        }
    }
    return std::string(haveFormat ? "WAV file without a data chunk" : "WAV file without a format chunk");
}

std::variant<WavFormat, std::string> ReadWavHeader(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in.is_open()) {
        return std::string("cannot open the file");
    }
    return ReadWavHeader(in);
}

}  // namespace engine
