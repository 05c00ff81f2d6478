/*
 * Builds the faster or slower copy by stepping `rate` source frames per output frame and blending
 * the two frames around each position, channel by channel.
 */
#include "platform/sdl/PlaybackRate.h"

#include <algorithm>
#include <cmath>

namespace engine {

std::vector<int16_t> ResampleForRate(const int16_t* samples, std::size_t sampleCount, int channels,
                                     float rate) {
    if (channels < 1 || !(rate > 0)) {
        return {};
    }
    const size_t width = static_cast<size_t>(channels);
    const size_t frames = sampleCount / width;
    if (frames == 0) {
        return {};
    }
    // 100 frames at rate 1.5 give 66; a single frame at rate 2 would floor to 0, so at least one
    // is kept.
    const auto outFrames = static_cast<size_t>(std::max(1.0, std::floor(static_cast<double>(frames) / rate)));
    std::vector<int16_t> out(outFrames * width);
    for (size_t frame = 0; frame < outFrames; ++frame) {
        const double source = static_cast<double>(frame) * rate;
        const size_t before = std::min(static_cast<size_t>(source), frames - 1);
        // At rate 0.5 two frames become four; the last falls at 1.5, where the clamp repeats frame
        // 1 instead of reading past the end.
        const size_t after = std::min(before + 1, frames - 1);
        const double weight = source - static_cast<double>(before);
        for (size_t channel = 0; channel < width; ++channel) {
            const double a = samples[before * width + channel];
            const double b = samples[after * width + channel];
            out[frame * width + channel] = static_cast<int16_t>(std::lround(a + (b - a) * weight));
        }
    }
    return out;
}

}  // namespace engine
