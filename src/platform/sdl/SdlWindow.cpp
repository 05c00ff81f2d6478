#include "platform/sdl/SdlWindow.h"

#include <SDL.h>

#include <string>

namespace engine {
namespace {

// OpenGL 3.3 core on the desktop; in the browser OpenGL ES 3.0, which is WebGL 2.
void RequestCoreContext() {
#ifdef __EMSCRIPTEN__
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
#else
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
#endif
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
}

bool IsSet(const char* variable) {
    const char* value = SDL_getenv(variable);
    return value && *value;
}

// With no display named, SDL's probing only finds drivers that draw where nobody sees it (and
// the probes write their own complaints); a driver named in SDL_VIDEODRIVER is always tried.
// The browser's page is always a display.
bool NoDisplayNamed() {
#ifdef __EMSCRIPTEN__
    return false;
#else
    return !IsSet("SDL_VIDEODRIVER") && !IsSet("DISPLAY") && !IsSet("WAYLAND_DISPLAY");
#endif
}

// Without a display SDL falls back on drivers that show nothing. A player would wait before an
// invisible game; only someone who names such a driver in SDL_VIDEODRIVER gets it.
bool ShowsNothing(const char* driver) {
    const std::string name = driver ? driver : "";
    const bool invisible = name == "offscreen" || name == "dummy" || name == "evdev";
    return invisible && !IsSet("SDL_VIDEODRIVER");
}

Uint32 WindowFlags(const WindowSettings& settings) {
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI;
    flags |= settings.hidden ? SDL_WINDOW_HIDDEN : SDL_WINDOW_SHOWN;
    if (settings.fullscreen) {
        flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    }
    return flags;
}

}  // namespace

std::unique_ptr<SdlWindow> SdlWindow::Open(const WindowSettings& settings, std::string& error) {
    if (settings.width < 1 || settings.height < 1) {
        error = "the window needs a positive size, not " + std::to_string(settings.width) + " x " +
                std::to_string(settings.height);
        return nullptr;
    }
    // Whether the display may sleep is the game's choice (SetKeepAwake), not SDL's default.
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    // A touch that brings the window to the front is a touch like any other (SDL would drop a
    // click that comes within moments of the focus).
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    // The mouse is a finger of its own; touch copies SDL could make of its clicks would count
    // twice (SdlInput likewise skips the mouse copies of touches).
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    if (NoDisplayNamed()) {
        error = "no display to open a window on (neither DISPLAY nor WAYLAND_DISPLAY is set)";
        return nullptr;
    }
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        error = std::string("no display to open a window on (") + SDL_GetError() + ")";
        return nullptr;
    }
    if (ShowsNothing(SDL_GetCurrentVideoDriver())) {
        error = "no display to open a window on (neither DISPLAY nor WAYLAND_DISPLAY leads to one)";
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    RequestCoreContext();
    SDL_Window* window =
        SDL_CreateWindow(settings.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                         settings.width, settings.height, WindowFlags(settings));
    if (!window) {
        error = std::string("the window could not be opened (") + SDL_GetError() + ")";
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    SDL_GLContext context = SDL_GL_CreateContext(window);
    if (!context) {
        error = std::string("no OpenGL 3.3 core or WebGL 2 context (") + SDL_GetError() + ")";
        SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return nullptr;
    }
    // Wait for the display's refresh where there is one; the frame loop paces itself anyway.
    SDL_GL_SetSwapInterval(1);
    return std::unique_ptr<SdlWindow>(new SdlWindow(window, context, settings.width, settings.height));
}

SdlWindow::SdlWindow(SDL_Window* window, void* context, int width, int height)
    : _window(window), _context(context), _windowedWidth(width), _windowedHeight(height) {
    SDL_EnableScreenSaver();
}

SdlWindow::~SdlWindow() {
    SDL_GL_DeleteContext(_context);
    SDL_DestroyWindow(_window);
    SDL_EnableScreenSaver();
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

int SdlWindow::Width() const {
    int width = 0;
    SDL_GetWindowSize(_window, &width, nullptr);
    return width;
}

int SdlWindow::Height() const {
    int height = 0;
    SDL_GetWindowSize(_window, nullptr, &height);
    return height;
}

int SdlWindow::DrawableWidth() const {
    int width = 0;
    SDL_GL_GetDrawableSize(_window, &width, nullptr);
    return width;
}

int SdlWindow::DrawableHeight() const {
    int height = 0;
    SDL_GL_GetDrawableSize(_window, nullptr, &height);
    return height;
}

void SdlWindow::ToggleFullscreen() {
    if (!IsFullscreen()) {
        SDL_GetWindowSize(_window, &_windowedWidth, &_windowedHeight);
        SDL_SetWindowFullscreen(_window, SDL_WINDOW_FULLSCREEN_DESKTOP);
        return;
    }
    SDL_SetWindowFullscreen(_window, 0);
    // Without a window manager to put it back, the window would keep the display's size.
    SDL_SetWindowSize(_window, _windowedWidth, _windowedHeight);
}

bool SdlWindow::IsFullscreen() const {
    return (SDL_GetWindowFlags(_window) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
}

void SdlWindow::SetKeepAwake(bool keepAwake) {
    if (keepAwake == _keepAwake) {
        return;
    }
    _keepAwake = keepAwake;
    if (keepAwake) {
        SDL_DisableScreenSaver();
    } else {
        SDL_EnableScreenSaver();
    }
}

void SdlWindow::Swap() {
    SDL_GL_SwapWindow(_window);
}

unsigned SdlWindow::Id() const {
    return SDL_GetWindowID(_window);
}

}  // namespace engine
