/*
 * Forwards static calls to the settings, frame systems and listeners of the current World, so
 * nothing is stored here and a value belongs to whichever world is current at the call. The two
 * removals tolerate having no world and then do nothing, which lets owners clean up after it is
 * gone.
 */
#include "engine_interfaces/Application.h"

#include "platform/core/World.h"

#include <algorithm>

namespace engine {

int Application::TargetFrameRate() { return World::Current().App().targetFrameRate; }
void Application::SetTargetFrameRate(int framesPerSecond) {
    // Out-of-range rates are pulled in, not refused: 0 is stored as 1 and 5000 as 1000.
    World::Current().App().targetFrameRate = std::clamp(framesPerSecond, 1, 1000);
}
int Application::ScreenWidth() { return World::Current().App().screenWidth; }
int Application::ScreenHeight() { return World::Current().App().screenHeight; }
void Application::SetScreenSize(int width, int height) {
    // At least one pixel each way, since the camera divides by both sizes.
    World::Current().App().screenWidth = std::max(1, width);
    World::Current().App().screenHeight = std::max(1, height);
}
void Application::SetNeverSleep(bool neverSleep) { World::Current().App().neverSleep = neverSleep; }
bool Application::NeverSleep() { return World::Current().App().neverSleep; }
// Only raises a flag; the caller carries on.
void Application::Quit() { World::Current().App().quitting = true; }
bool Application::IsQuitting() { return World::Current().App().quitting; }
void Application::AddSystem(FrameSystem* system, int order) { World::Current().AddSystem(system, order); }
void Application::RemoveSystem(FrameSystem* system) {
    if (World* world = World::CurrentOrNull()) {
        world->RemoveSystem(system);
    }
}
int Application::AddPauseListener(std::function<void(bool)> listener) {
    // Each of these adders sets one callback of the listener and leaves the rest at their
    // defaults; the token returned is what RemoveListener takes.
    return World::Current().AddListener({.pause = std::move(listener)});
}
int Application::AddQuitListener(std::function<void()> listener) {
    return World::Current().AddListener({.quit = std::move(listener)});
}
int Application::AddFocusListener(std::function<void(bool)> listener) {
    return World::Current().AddListener({.focus = std::move(listener)});
}
int Application::AddKeyListener(std::function<void(Key)> listener) {
    return World::Current().AddListener({.key = std::move(listener)});
}
void Application::RemoveListener(int token) {
    if (World* world = World::CurrentOrNull()) {
        world->RemoveListener(token);
    }
}

}  // namespace engine
