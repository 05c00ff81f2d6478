/*
 * Gives gesture tests a ready scene and turns what the recogniser reports into data they can
 * compare. The constructor defines the layers, builds the camera and the boxes, then adds a
 * handler for each listed event that stores the gesture in `events` in order of arrival. A test
 * aims with ScreenOf, feeds in touches and reads the result through Kinds or Count, clearing
 * `events` between steps.
 */
#pragma once
// A world seen by a main camera straight down from 100 units up (screen up is world +z): open
// ground on "MapBottom" (80 x 120, top at y 0), a unit's selection box on "SelectBox" at
// (10, 1, 0) and a selection box sunk under the ground at (-10, -5, 0); and a recorder of every
// gesture event.

#include "engine_interfaces/Camera.h"
#include "engine_interfaces/GameObject.h"
#include "engine_interfaces/Gestures.h"
#include "engine_interfaces/Layers.h"
#include "engine_interfaces/Physics.h"
#include "platform/core/World.h"

#include <gtest/gtest.h>

#include <vector>

namespace gesture_test {

// An event left out of this list is not recorded, and a test that expects no events would not
// notice it.
constexpr engine::GestureEvent kAllEvents[] = {
    engine::GestureEvent::SimpleTap, engine::GestureEvent::DragStart,  engine::GestureEvent::Drag,
    engine::GestureEvent::DragEnd,   engine::GestureEvent::SwipeStart, engine::GestureEvent::Swipe,
    engine::GestureEvent::SwipeEnd,  engine::GestureEvent::Pinch,      engine::GestureEvent::TwoFingerTouchUp,
};

const engine::Vector3 kUnitBox(10, 1, 0);
// With edges of 2 the box reaches up to y -4, below the ground slab, so a ray from above meets the
// ground first.
const engine::Vector3 kSunkenBox(-10, -5, 0);
const engine::Vector3 kOpenGround(0, 0, 20);

class GestureFixture : public ::testing::Test {
protected:
    GestureFixture() {
        engine::Layers::Define(14, "MapBottom");
        engine::Layers::Define(16, "SelectBox");
        engine::GameObject* eye = engine::GameObject::Create("MainCamera");
        eye->GetTransform().SetPosition({0, 100, 0});
        eye->GetTransform().SetEulerAngles({90, 0, 0});
        camera = eye->AddComponent<engine::Camera>();
        camera->SetMain(true);
        // Sizes are full edge lengths: centred at y -0.5 and 1 high, the slab has its top at 0. It
        // reaches 40 to either side in x and 60 in z.
        ground = Box("Ground", 14, {0, -0.5f, 0}, {80, 1, 120});
        unitBox = Box("Box", 16, kUnitBox, {2, 2, 2});
        sunkenBox = Box("Sunken", 16, kSunkenBox, {2, 2, 2});
        for (engine::GestureEvent event : kAllEvents) {
            // The handlers hold `this`, so they must not run once the fixture is gone.
            engine::Gestures::Add(event,
                                  [this](const engine::Gesture& gesture) { events.push_back(gesture); });
        }
    }

    static engine::GameObject* Box(const char* name, int layer, const engine::Vector3& position,
                                   const engine::Vector3& size) {
        engine::GameObject* object = engine::GameObject::Create(name);
        object->SetLayer(layer);
        object->GetTransform().SetPosition(position);
        object->AddComponent<engine::BoxCollider>()->SetSize(size);
        return object;
    }

    /// [pixels] where a world point shows.
    engine::Vector2 ScreenOf(const engine::Vector3& world) const {
        // Drops the depth, so it suits points in front of the camera. On the 1080 x 1920 screen,
        // kOpenGround shows at about (540, 1292.6): 960 + 960 x 20 / 57.735.
        const engine::Vector3 screen = camera->WorldToScreenPoint(world);
        return {screen.x, screen.y};
    }

    std::vector<engine::GestureEvent> Kinds() const {
        std::vector<engine::GestureEvent> kinds;
        for (const engine::Gesture& gesture : events) {
            kinds.push_back(gesture.event);
        }
        return kinds;
    }

    int Count(engine::GestureEvent event) const {
        int count = 0;
        for (const engine::Gesture& gesture : events) {
            count += gesture.event == event ? 1 : 0;
        }
        return count;
    }

    // Declared first, so it exists before the constructor body creates objects and is destroyed
    // after the other members. The pointers below are borrowed and not deleted here.
    engine::World world;
    engine::Camera* camera = nullptr;
    engine::GameObject* ground = nullptr;
    engine::GameObject* unitBox = nullptr;
    engine::GameObject* sunkenBox = nullptr;
    std::vector<engine::Gesture> events;
};

}  // namespace gesture_test
