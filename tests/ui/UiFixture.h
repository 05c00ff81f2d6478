#pragma once
// A world with a screen of a given size and a canvas designed at 1242 × 2688, scaled to keep
// its width (the game's canvas): on a 1080 × 1920 phone the canvas is 1242 × 2208, on a
// 1536 × 2048 tablet 1242 × 1656.

#include "engine_interfaces/Application.h"
#include "engine_interfaces/GameObject.h"
#include "engine_interfaces/UI.h"
#include "platform/core/World.h"

#include <gtest/gtest.h>

#include <string>

namespace ui_test {

inline constexpr float kReferenceWidth = 1242;

/// Screen pixels per reference unit of the game's canvas on a screen `width` pixels wide.
inline float GameScale(int width) {
    return static_cast<float>(width) / kReferenceWidth;
}

inline engine::GameObject* MakeCanvas(int screenWidth, int screenHeight) {
    engine::Application::SetScreenSize(screenWidth, screenHeight);
    engine::GameObject* root = engine::GameObject::Create("Canvas");
    root->AddComponent<engine::Canvas>();
    auto* scaler = root->AddComponent<engine::CanvasScaler>();
    scaler->SetReferenceResolution({kReferenceWidth, 2688});
    scaler->SetMatch(0);
    return root;
}

/// A child widget object with a rectangle.
inline engine::LayoutRect* MakeRect(engine::GameObject* parent, const std::string& name,
                                    engine::Vector2 anchorMin, engine::Vector2 anchorMax,
                                    engine::Vector2 pivot, engine::Vector2 position,
                                    engine::Vector2 sizeDelta) {
    engine::GameObject* object = engine::GameObject::Create(name, parent);
    auto* rect = object->AddComponent<engine::LayoutRect>();
    rect->SetAnchors(anchorMin, anchorMax);
    rect->SetPivot(pivot);
    rect->SetAnchoredPosition(position);
    rect->SetSizeDelta(sizeDelta);
    return rect;
}

inline void ExpectNear(engine::Vector2 actual, engine::Vector2 expected, const std::string& what,
                       float tolerance = 1e-2f) {
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
}

inline void ExpectNear(const engine::Rect& actual, const engine::Rect& expected, const std::string& what,
                       float tolerance = 1e-2f) {
    ExpectNear(actual.min, expected.min, what + " (min)", tolerance);
    ExpectNear(actual.max, expected.max, what + " (max)", tolerance);
}

}  // namespace ui_test
