/*
 * Forwards the static gesture calls to the world's one recogniser and turns a gesture's screen
 * position into world points. Touches, wheel steps and fed inputs all end in Take, which shows
 * them to the watcher before recognising them. Scripts go to the recogniser's player, and stopping
 * one also cancels the touches it may have left down. Remove and a clearing WatchInputs look up an
 * existing recogniser rather than making one.
 */
#include "engine_interfaces/Gestures.h"

#include "engine_interfaces/Application.h"
#include "engine_interfaces/Camera.h"
#include "engine_interfaces/GameObject.h"
#include "engine_interfaces/Layers.h"
#include "engine_interfaces/Log.h"
#include "platform/core/SystemHost.h"
#include "platform/input/ButtonHitTest.h"
#include "platform/input/GestureRecognizer.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

GestureRecognizer& Recognizer() {
    return SystemHost<GestureRecognizer>::Get();
}

bool IsFinite(const Vector2& screen, const char* what) {
    if (std::isfinite(screen.x) && std::isfinite(screen.y)) {
        return true;
    }
    Log::Error(std::string("Gestures: ") + what + " at a non-finite screen position refused");
    return false;
}

}  // namespace

GameObject* Gesture::PickedObject() const {
    return pickedObject.Get();
}

// Uses the depth of `worldPoint` as the camera sees it, so an object dragged with the result keeps
// its distance from the camera. Without a main camera the result is InfinityVector, which callers
// have to test for.
Vector3 Gesture::TouchToWorldPoint(const Vector3& worldPoint) const {
    const Camera* camera = Camera::Main();
    return camera ? TouchToWorldPointAtDepth(camera->WorldToScreenPoint(worldPoint).z) : InfinityVector();
}

Vector3 Gesture::TouchToWorldPointAtDepth(float depth) const {
    const Camera* camera = Camera::Main();
    return camera ? camera->ScreenToWorldPoint({position.x, position.y, depth}) : InfinityVector();
}

float Gestures::MoveThreshold() {
    const float shorter =
        static_cast<float>(std::min(Application::ScreenWidth(), Application::ScreenHeight()));
    // One hundredth of the shorter side, but at least 8 pixels: a 1080 x 1920 screen gives 10.8,
    // while a 600 x 900 one would give 6 and gets 8.
    return std::max(8.0f, shorter * 0.01f);
}

int Gestures::Add(GestureEvent event, Handler handler, const Object* owner) {
    return Recognizer().Add(event, std::move(handler), owner);
}

void Gestures::Remove(int token) {
    if (GestureRecognizer* recognizer = SystemHost<GestureRecognizer>::Find()) {
        recognizer->Remove(token);
    }
}

int Gestures::HandlerCount(GestureEvent event) {
    return Recognizer().HandlerCount(event);
}

void Gestures::SetPickableLayers(const std::vector<std::string>& layerNames) {
    std::vector<int> layers;
    for (const std::string& name : layerNames) {
        const int layer = Layers::NameToLayer(name);
        if (layer < 0) {
            Log::Error("Gestures: no layer is named \"" + name + "\"; it cannot be picked");
            continue;
        }
        layers.push_back(layer);
    }
    // Replaces the earlier list. A list left empty by unknown names is still a list, unlike the
    // unset state in which every ray-castable layer counts.
    Recognizer().SetPickableLayers(std::move(layers));
}

GameObject* Gestures::Pick(const Vector2& screen, Vector3* point) {
    return Recognizer().Pick(screen, point);
}

Button* Gestures::ButtonAt(const Vector2& screen) {
    return FindButtonAt(screen);
}

void Gestures::TouchDown(int finger, const Vector2& screen) {
    if (IsFinite(screen, "touch down")) {
        Recognizer().Take({RawInput::Kind::TouchDown, {{finger, screen}}});
    }
}

void Gestures::TouchMove(int finger, const Vector2& screen) {
    TouchMoves({{finger, screen}});
}

void Gestures::TouchMoves(const std::vector<TouchPoint>& moves) {
    // Checks the whole batch before passing it on: one bad position drops all its moves, so the
    // recogniser never gets half of a step.
    for (const TouchPoint& move : moves) {
        if (!IsFinite(move.position, "touch move")) {
            return;
        }
    }
    Recognizer().Take({RawInput::Kind::TouchMoves, moves});
}

void Gestures::TouchUp(int finger, const Vector2& screen) {
    if (IsFinite(screen, "touch up")) {
        Recognizer().Take({RawInput::Kind::TouchUp, {{finger, screen}}});
    }
}

void Gestures::CancelTouches() {
    Recognizer().Take({RawInput::Kind::CancelTouches, {}});
}

void Gestures::Wheel(const Vector2& screen, float deltaPinch) {
    // The pinch step borrows the position check as an x with a zero y.
    if (!IsFinite(screen, "wheel") || !IsFinite({deltaPinch, 0}, "wheel step")) {
        return;
    }
    Recognizer().Take({RawInput::Kind::Wheel, {{0, screen}}, deltaPinch});
}

void Gestures::Tap(const Vector2& screen) {
    // An id no touch screen uses, so a tap by code never lifts a real finger.
    constexpr int kCodeFinger = -1;
    // Goes through the ordinary touch calls, so the watcher sees a touch down and a touch up, not
    // a tap.
    TouchDown(kCodeFinger, screen);
    TouchUp(kCodeFinger, screen);
}

int Gestures::TouchCount() {
    return Recognizer().TouchCount();
}

void Gestures::PlayScript(const InputScript& script) {
    // Play drops a running script but leaves its fingers down; stopping first cancels them.
    StopScript();
    Recognizer().ScriptPlayer().Play(script);
}

void Gestures::StopScript() {
    GestureRecognizer& recognizer = Recognizer();
    // Touches are cancelled only if a script was playing, because the cancel names no finger and
    // would end a real gesture too.
    if (recognizer.ScriptPlayer().IsPlaying()) {
        recognizer.ScriptPlayer().Stop();
        CancelTouches();
    }
}

bool Gestures::IsPlayingScript() {
    return Recognizer().ScriptPlayer().IsPlaying();
}

void Gestures::WatchInputs(InputWatcher watcher) {
    if (watcher) {
        Recognizer().WatchInputs(std::move(watcher));
    } else if (GestureRecognizer* recognizer = SystemHost<GestureRecognizer>::Find()) {
        recognizer->WatchInputs({});
    }
}

void Gestures::Feed(const RawInput& input) {
    Recognizer().Take(input);
}

void Gestures::FeedInNextFrame(std::vector<RawInput> inputs) {
    Recognizer().FeedInNextFrame(std::move(inputs));
}

}  // namespace engine
