/*
 * Copies the GL back buffer into memory, turns the rows over and has SDL_image write them as a
 * PNG. The picture has to be taken after the frame is drawn and before the swap, because a swap
 * leaves the back buffer's contents undefined. Failures return through `error`, and the target is
 * only replaced once a complete file stands beside it.
 */
#include "platform/sdl/Screenshot.h"

#include <SDL.h>
#include <SDL_image.h>
#include <epoxy/gl.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <system_error>
#include <vector>

namespace engine {
namespace {

constexpr int kBytesPerPixel = 3;

// GL rows run bottom to top; a picture file's run top to bottom.
void FlipRows(std::vector<uint8_t>& pixels, int width, int height) {
    const size_t row = static_cast<size_t>(width) * kBytesPerPixel;
    std::vector<uint8_t> scratch(row);
    // An odd height leaves its middle row alone: with 5 rows, 0 and 4 swap, then 1 and 3, and row
    // 2 stays.
    for (int top = 0, bottom = height - 1; top < bottom; ++top, --bottom) {
        uint8_t* upper = pixels.data() + static_cast<size_t>(top) * row;
        uint8_t* lower = pixels.data() + static_cast<size_t>(bottom) * row;
        std::memcpy(scratch.data(), upper, row);
        std::memcpy(upper, lower, row);
        std::memcpy(lower, scratch.data(), row);
    }
}

}  // namespace

std::vector<uint8_t> ReadBackBuffer(int width, int height) {
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * kBytesPerPixel);
    // Bound first, since GL_BACK names a buffer of the default framebuffer only; the binding stays
    // after the call.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    glReadBuffer(GL_BACK);
    // The default alignment of 4 would pad rows: 5 pixels take 15 bytes but would be written as
    // 16, past the vector's end.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    FlipRows(pixels, width, height);
    return pixels;
}

bool SaveScreenshot(const std::filesystem::path& file, int widthPixels, int heightPixels,
                    std::string& error) {
    if (widthPixels < 1 || heightPixels < 1) {
        error = "screenshot: the drawable has no pixels (" + std::to_string(widthPixels) + " x " +
                std::to_string(heightPixels) + ")";
        return false;
    }
    std::vector<uint8_t> pixels = ReadBackBuffer(widthPixels, heightPixels);
    // The surface borrows the pixels without copying, so `pixels` is declared first and outlives
    // it.
    std::unique_ptr<SDL_Surface, decltype(&SDL_FreeSurface)> surface(
        SDL_CreateRGBSurfaceWithFormatFrom(pixels.data(), widthPixels, heightPixels, 24,
                                           widthPixels * kBytesPerPixel, SDL_PIXELFORMAT_RGB24),
        SDL_FreeSurface);
    if (!surface) {
        error = std::string("screenshot: ") + SDL_GetError();
        return false;
    }
    // Written beside the target and renamed, so a reader never sees half a picture.
    std::filesystem::path partial = file;
    // Appended to the whole name (a.png.partial), so the rename stays within one directory.
    partial += ".partial";
    if (IMG_SavePNG(surface.get(), partial.c_str()) != 0) {
        error = "screenshot: cannot write " + file.string() + ": " + IMG_GetError();
        std::error_code ignored;
        std::filesystem::remove(partial, ignored);
        return false;
    }
    std::error_code renamed;
    std::filesystem::rename(partial, file, renamed);
    if (renamed) {
        error = "screenshot: cannot write " + file.string() + ": " + renamed.message();
        // The message has been taken by now, so the error code can be reused.
        std::filesystem::remove(partial, renamed);
        return false;
    }
    return true;
}

}  // namespace engine
