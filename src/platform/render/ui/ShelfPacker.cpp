/*
 * Hands out spots in a square page from a cursor that moves right along a shelf and then down to a
 * new one; earlier shelves are not revisited.
 */
#include "platform/render/ui/ShelfPacker.h"

#include <algorithm>

namespace engine {

ShelfPacker::ShelfPacker(int side, int padding) : _side(side), _padding(padding) {}

std::optional<ShelfPacker::Spot> ShelfPacker::Place(int width, int height) {
    if (width <= 0 || height <= 0 || width > _side || height > _side) {
        return std::nullopt;
    }
    const int paddedWidth = width + _padding;
    const int paddedHeight = height + _padding;
    // The bare width is tested, so an entry may touch the page's edge without padding: with side
    // 256 and the cursor at 246, width 10 still fits.
    if (_cursor + width > _side) {
        _shelfTop += _shelfHeight;
        _shelfHeight = 0;
        _cursor = 0;
    }
    if (_shelfTop + height > _side) {
        return std::nullopt;
    }
    const Spot spot{_cursor, _shelfTop};
    _cursor += paddedWidth;
    _shelfHeight = std::max(_shelfHeight, paddedHeight);
    return spot;
}

void ShelfPacker::Reset() {
    _shelfTop = 0;
    _shelfHeight = 0;
    _cursor = 0;
}

}  // namespace engine
