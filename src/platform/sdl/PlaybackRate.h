#pragma once
// Playback at another speed for a mixer that has no per-channel rate: the sound is resampled
// once to a new buffer that plays `rate` times as fast (and pitched up or down with it).

#include <cstddef>
#include <cstdint>
#include <vector>

namespace engine {

/// Interleaved 16-bit samples of `channels` channels played `rate` times as fast: about
/// frames / rate frames, each interpolated linearly between its two neighbours.
///  [in] samples   interleaved frames; a trailing partial frame is ignored
///  [in] channels  >= 1
///  [in] rate      > 0 (callers clamp it to their range)
/// Returns an empty buffer for empty input, channels < 1 or rate <= 0.
std::vector<int16_t> ResampleForRate(const int16_t* samples, std::size_t sampleCount, int channels,
                                     float rate);

}  // namespace engine
