/*
 * Builds integers from single bytes by shifting, so neither the host's byte order nor alignment
 * matters; the caller guarantees 2, 4 or 8 readable bytes.
 */
#pragma once
// Little-endian integers in the headers of sound files.

#include <cstdint>

namespace engine {

inline uint16_t Le16(const unsigned char* bytes) {
    return static_cast<uint16_t>(bytes[0] | bytes[1] << 8);
}

inline uint32_t Le32(const unsigned char* bytes) {
    // Each byte is widened before its shift, since 128 or more shifted by 24 would not fit a
    // signed int.
    return static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
           static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

inline uint64_t Le64(const unsigned char* bytes) {
    return static_cast<uint64_t>(Le32(bytes)) | static_cast<uint64_t>(Le32(bytes + 4)) << 32;
}

}  // namespace engine
