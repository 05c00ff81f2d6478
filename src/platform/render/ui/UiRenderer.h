#pragma once
// Draws every widget tree of a World in screen space with OpenGL 3.3 core: images (PNG sprites,
// tint, the grey material, horizontal/vertical/radial fills), texts (colour-tagged runs through
// a glyph atlas of a CJK font), and the bars that scroll bars and layout rectangles make of
// their images. It only reads the widgets (layout reads bring rectangles up to date as usual).
//
// Order: canvases by Canvas::Order (equal orders in tree order), then each canvas's tree depth
// first, a parent before its children and later siblings over earlier ones. Only objects active
// in the hierarchy with enabled widgets are drawn. Widgets of one texture are drawn with one
// draw call wherever nothing of another texture overlaps between them (QuadBatch.h), so what is
// on top stays on top.
//
// Coordinates: widget rectangles are screen pixels with the origin at the bottom-left
// (LayoutRect::ScreenRect) over the World's screen size (Application::ScreenWidth/Height); they
// are stretched over the viewport (SetViewport).
//
// Threading and context: create, draw and destroy on the thread whose GL context is current;
// the renderer owns its GL objects and frees them in its destructor (the context must still be
// current then).

#include <filesystem>
#include <memory>
#include <string>

namespace engine {

class World;

class UiRenderer {
public:
    struct Options {
        /// Fontconfig pattern of the face that draws every text (it must cover Chinese).
        std::string fontFamily = "WenQuanYi Micro Hei";
        /// [opt] A font file to use instead of a fontconfig match (tests, bundled fonts).
        std::filesystem::path fontFile;
        /// [pixels] side of each square glyph atlas page.
        int atlasSize = 1024;
    };

    /// What the last Draw did, for tests and benchmarks.
    struct FrameStats {
        int drawCalls = 0;  ///< glDrawElements calls
        int quads = 0;      ///< quads (glyphs, images, fill pieces) sent
        int widgets = 0;    ///< Text and Image widgets drawn
    };

    /// Makes a renderer on the GL 3.3 core context current on this thread.
    /// Returns null and sets `error` to a one-line reason when no installed font draws Chinese
    /// (FontLocator.h: the message names the family and the package fonts-wqy-microhei), when
    /// the font file cannot be opened, or when the shaders do not build: the caller reports it
    /// at start-up and stops.
    static std::unique_ptr<UiRenderer> Create(std::string& error, const Options& options);
    static std::unique_ptr<UiRenderer> Create(std::string& error) { return Create(error, Options{}); }

    ~UiRenderer();
    UiRenderer(const UiRenderer&) = delete;
    UiRenderer& operator=(const UiRenderer&) = delete;

    /// [pixels] the part of the default framebuffer drawn into: `widthPixels` x
    /// `heightPixels` from `leftPixels` along its bottom edge (the game's part of the window's
    /// drawable, larger than the screen size on a high-DPI window: the widgets' screen pixels
    /// are then scaled to it). Until set, the World's Application screen size is used. Sizes
    /// < 1 and a negative left are refused (logged).
    void SetViewport(int widthPixels, int heightPixels, int leftPixels = 0);

    /// Draws every canvas of `world` over what the framebuffer holds (alpha blended, no depth
    /// test); leaves blending, depth test and the bound program as it found them enabled or not.
    void Draw(World& world);

    const FrameStats& LastFrameStats() const;

    /// Forgets the GL textures of sprites (asset reloads); they are loaded again when drawn.
    void ClearSpriteTextures();

private:
    struct State;
    explicit UiRenderer(std::unique_ptr<State> state);
    std::unique_ptr<State> _state;
};

}  // namespace engine
