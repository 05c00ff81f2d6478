#pragma once
// Where the game shows in its window. The game is laid out upright; a window wider than a
// 3 : 4 tablet (a desktop window held sideways, 800 x 600) shows it in an upright column of
// that shape in the middle, with black bars at the sides, instead of stretching the screens
// across. The column is the game's screen: its size is Application's screen size, drawing
// fills it and input is counted from its corner. An upright window is the column itself.
//
// The same rule serves screen points (input, screen size) and drawable pixels (drawing); on a
// high-DPI window both scale alike, so the two columns cover the same part of the window.

namespace engine {

struct PortraitArea {
    /// Widest width / height the game is shown at, the 3 : 4 of a tablet held upright.
    static constexpr int kWidthParts = 3;
    static constexpr int kHeightParts = 4;

    int left = 0;    ///< from the window's left edge
    int width = 0;   ///< the game's screen width
    int height = 0;  ///< the window's height, all of which the game uses

    /// The column of a window `width` x `height` (points or pixels): the whole window unless
    /// it is wider than kWidthParts : kHeightParts, then centred in it.
    static PortraitArea Of(int width, int height);

    bool operator==(const PortraitArea&) const = default;
};

}  // namespace engine
