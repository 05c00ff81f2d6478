#pragma once
// Frame services of the running application: frame rate, screen, sleep, quitting, and the
// per-frame and fixed-step systems that engine services hook into the frame loop.

#include <functional>
#include <string>

namespace engine {

/// An engine service ticked by the frame loop (behaviour trees, tweens, crowd, triggers...).
class FrameSystem {
public:
    virtual ~FrameSystem() = default;
    /// Per-frame work, after the components' Update and the routines; `deltaTime` scaled.
    virtual void FrameUpdate(float /*deltaTime*/) {}
    /// Fixed-step work, after the components' FixedUpdate.
    virtual void FixedUpdate(float /*fixedDeltaTime*/) {}
};

/// Keys the game may bind to commands, reported by the window backend as they go down (not
/// their repeats). Escape is also a phone's back key.
enum class Key { Escape, Space, P };

class Application {
public:
    /// Frames per second the loop aims at (60 by default); in the headless backend it also
    /// sets the virtual frame time.
    static int TargetFrameRate();
    static void SetTargetFrameRate(int framesPerSecond);

    /// [pixels] size of the screen (the window, or the headless virtual screen).
    static int ScreenWidth();
    static int ScreenHeight();
    static void SetScreenSize(int width, int height);

    /// Keeps the display awake (true) or lets the system dim it.
    static void SetNeverSleep(bool neverSleep);
    static bool NeverSleep();

    /// Asks the frame loop to end after this frame.
    static void Quit();
    static bool IsQuitting();

    /// Registers a system; `order` sorts systems (lower first). The caller keeps ownership and
    /// must unregister before destroying it.
    static void AddSystem(FrameSystem* system, int order);
    static void RemoveSystem(FrameSystem* system);

    /// Hooks the frame loop calls when the application is paused/resumed (the window hidden
    /// or minimised, and shown again), loses or gains the focus, quits, or a key goes down.
    /// Listeners run on the main thread, between frames.
    static int AddPauseListener(std::function<void(bool paused)> listener);
    static int AddQuitListener(std::function<void()> listener);
    static int AddFocusListener(std::function<void(bool focused)> listener);
    static int AddKeyListener(std::function<void(Key key)> listener);
    static void RemoveListener(int token);
};

}  // namespace engine
