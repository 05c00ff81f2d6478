#pragma once
// The game's window: an SDL2 window held upright with an OpenGL 3.3 core context (through
// libepoxy), resizable, high-DPI aware, windowed or covering the desktop.
//
// Sizes: the window's size is in screen points (what the input events report and what the
// game takes as its screen size); the drawable's size is in pixels, larger than the window on a
// high-DPI display, and is what the renderers draw into.

#include <memory>
#include <string>

struct SDL_Window;

namespace engine {

struct WindowSettings {
    int width = 540;          ///< [screen points] > 0
    int height = 960;         ///< [screen points] > 0
    bool fullscreen = false;  ///< cover the desktop from the start
    bool hidden = false;      ///< never shown (tests that only draw)
    std::string title = "Armorfront";
};

class SdlWindow {
public:
    /// Opens SDL's video, the window and its GL context, and makes the context current.
    ///  [out] error  one line: no display, no window, or no OpenGL 3.3 core context, with SDL's
    ///               reason
    /// Returns null on failure, with `error` set; SDL's video is shut again then.
    static std::unique_ptr<SdlWindow> Open(const WindowSettings& settings, std::string& error);
    /// Destroys the context and the window and shuts SDL's video.
    ~SdlWindow();
    SdlWindow(const SdlWindow&) = delete;
    SdlWindow& operator=(const SdlWindow&) = delete;

    /// [screen points]
    int Width() const;
    int Height() const;
    /// [pixels]
    int DrawableWidth() const;
    int DrawableHeight() const;

    /// Switches between a window and covering the desktop (F11).
    void ToggleFullscreen();
    bool IsFullscreen() const;

    /// Lets the display dim and the screen saver start (false), or keeps them off (true).
    void SetKeepAwake(bool keepAwake);

    /// Shows the frame drawn since the last swap.
    void Swap();

    /// SDL's id of the window, as events carry it.
    unsigned Id() const;
    SDL_Window* Native() const { return _window; }

private:
    SdlWindow(SDL_Window* window, void* context, int width, int height);

    SDL_Window* _window;
    void* _context;  ///< SDL_GLContext
    bool _keepAwake = false;
    int _windowedWidth;  ///< [screen points] the size to go back to from full screen
    int _windowedHeight;
};

}  // namespace engine
