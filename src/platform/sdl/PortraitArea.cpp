/*
 * Caps the width at three quarters of the height: 800 x 600 gives 450, left at 175.
 */
#include "platform/sdl/PortraitArea.h"

namespace engine {

PortraitArea PortraitArea::Of(int width, int height) {
    const int widest = height * kWidthParts / kHeightParts;
    if (width <= widest) {
        return {0, width, height};
    }
    return {(width - widest) / 2, widest, height};
}

}  // namespace engine
