/*
 * Finds the channel count, sample rate and length of an Ogg Vorbis stream without decoding sound.
 * The first page gives the format and the stream's serial number; the length comes from the last
 * whole page with that serial, searched backwards from the end of the file. Failures are returned
 * as text in the variant. The stream must be seekable, and its read position is changed.
 */
#include "platform/audio/OggVorbisHeader.h"

#include "platform/audio/LittleEndian.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <optional>
#include <vector>

namespace engine {
namespace {

constexpr size_t kPageHeaderBytes = 27;  // up to the lacing table
constexpr size_t kMaxLacing = 255;
// The largest possible page: 27 + 255 + 255 * 255 = 65307 bytes.
constexpr size_t kMaxPageBytes = kPageHeaderBytes + kMaxLacing + kMaxLacing * 255;
constexpr size_t kIdHeaderBytes = 16;          // packet type, "vorbis", version, channels, rate
constexpr uint64_t kNoGranule = ~uint64_t{0};  // no packet ends on the page

struct Page {
    uint64_t granule = 0;
    uint32_t serial = 0;
    size_t headerBytes = 0;  ///< with the lacing table
    size_t bodyBytes = 0;
};

// The page starting at `bytes`, when its header and lacing table are within `available`.
std::optional<Page> ParsePage(const unsigned char* bytes, size_t available) {
    if (available < kPageHeaderBytes || std::memcmp(bytes, "OggS", 4) != 0 || bytes[4] != 0) {
        return std::nullopt;
    }
    const size_t segments = bytes[26];
    if (available < kPageHeaderBytes + segments) {
        return std::nullopt;
    }
    Page page{Le64(bytes + 6), Le32(bytes + 14), kPageHeaderBytes + segments, 0};
    // The body length is the sum of the lacing values: three segments of 255, 255 and 10 give a
    // 30-byte header and a 520-byte body.
    for (size_t i = 0; i < segments; ++i) {
        page.bodyBytes += bytes[kPageHeaderBytes + i];
    }
    return page;
}

std::vector<unsigned char> ReadAt(std::istream& in, std::streamoff offset, size_t count) {
    std::vector<unsigned char> bytes(count);
    // An earlier read that hit the end leaves the stream failed, and seeking would then fail too.
    // Reading past the end is normal here: the result is just shorter, so callers check its size.
    in.clear();
    in.seekg(offset);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(count));
    bytes.resize(static_cast<size_t>(std::max<std::streamsize>(0, in.gcount())));
    return bytes;
}

// The granule position of the last whole page of stream `serial` that ends a packet.
std::optional<uint64_t> LastGranule(std::istream& in, uint32_t serial) {
    in.clear();
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    // The last whole page lies within two page lengths of the end, even behind a cut one.
    const std::streamoff start =
        std::max<std::streamoff>(0, size - static_cast<std::streamoff>(2 * kMaxPageBytes));
    const std::vector<unsigned char> tail = ReadAt(in, start, static_cast<size_t>(size - start));
    // Tries every byte offset from the end, so the first match is the last page. The length check
    // passes over a page cut off by the end of the file, and the serial check passes over pages of
    // other streams.
    for (size_t i = tail.size(); i-- > 0;) {
        const std::optional<Page> page = ParsePage(tail.data() + i, tail.size() - i);
        if (page && page->serial == serial && page->granule != kNoGranule &&
            i + page->headerBytes + page->bodyBytes <= tail.size()) {
            return page->granule;
        }
    }
    return std::nullopt;
}

}  // namespace

std::variant<OggVorbisFormat, std::string> ReadOggVorbisHeader(std::istream& in) {
    // Enough for the longest lacing table, 298 bytes in all; a shorter file gives fewer.
    const std::vector<unsigned char> head = ReadAt(in, 0, kPageHeaderBytes + kMaxLacing + kIdHeaderBytes);
    if (head.size() < 4 || std::memcmp(head.data(), "OggS", 4) != 0) {
        return std::string("not an Ogg file");
    }
    const std::optional<Page> first = ParsePage(head.data(), head.size());
    if (!first) {
        return std::string("damaged first Ogg page");
    }
    const unsigned char* id = head.data() + first->headerBytes;
    // The size is compared first so that id is not read beyond head. With one segment the packet
    // starts at byte 28 and 44 bytes are needed.
    if (head.size() < first->headerBytes + kIdHeaderBytes || id[0] != 1 ||
        std::memcmp(id + 1, "vorbis", 6) != 0) {
        return std::string("not an Ogg Vorbis stream");
    }
    OggVorbisFormat format;
    // The type byte, the six letters and a four-byte version come first, which puts the channels
    // at 11 and the rate at 12.
    format.channels = id[11];
    format.sampleRate = Le32(id + 12);
    if (format.channels == 0 || format.sampleRate == 0) {
        return std::string("Vorbis header with 0 channels or sample rate");
    }
    const std::optional<uint64_t> granule = LastGranule(in, first->serial);
    if (!granule) {
        return std::string("Ogg Vorbis stream without a whole page of sound");
    }
    // In Vorbis the granule position counts samples per channel, so it is not multiplied by the
    // channel count.
    format.samples = *granule;
    return format;
}

std::variant<OggVorbisFormat, std::string> ReadOggVorbisHeader(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in.is_open()) {
        return std::string("cannot open the file");
    }
    return ReadOggVorbisHeader(in);
}

}  // namespace engine
