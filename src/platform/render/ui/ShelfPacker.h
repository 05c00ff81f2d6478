#pragma once
// Packs small rectangles (glyph bitmaps) into a square page in shelves: rows as high as their
// tallest entry, filled left to right, a new shelf started below when a row is full. Glyphs of
// one size have nearly one height, so shelves waste little.

#include <optional>

namespace engine {

class ShelfPacker {
public:
    struct Spot {
        int x = 0;  ///< [texels] left column
        int y = 0;  ///< [texels] top row
    };

    /// A page of `side` × `side` texels, with `padding` empty texels kept right of and below
    /// every entry (so linear filtering never blends in a neighbour).
    ShelfPacker(int side, int padding);

    /// A free spot of `width` × `height` texels, or none when the page has no room left (or the
    /// size is not positive or larger than the page).
    std::optional<Spot> Place(int width, int height);
    /// Empties the page.
    void Reset();

private:
    int _side;
    int _padding;
    int _shelfTop = 0;
    int _shelfHeight = 0;
    int _cursor = 0;
};

}  // namespace engine
