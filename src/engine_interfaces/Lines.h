#pragma once
// The line facility: makes and destroys lines (LineRenderer) and keeps the camera they face.
//
//   engine::Handle<engine::LineRenderer> circle = engine::Lines::Create(
//       "DrawCircleObject", std::vector<engine::Vector3>(360), lineWidth, engine::LineJoins::Weld, &Owner());
//   circle->MakeCircle({0, 0, 0}, {0, 1, 0}, radius);
//   circle->Draw3DAuto();
//   ...
//   engine::Lines::Destroy(circle);   // handle reads as none afterwards
//
// A line is a component on an object of its own, named as the line, so it lives in the object
// tree like everything else: it goes with its drawing transform, its scene or an explicit
// Destroy. Hold it by Handle: it can disappear under you.

#include "engine_interfaces/GameObject.h"
#include "engine_interfaces/LineRenderer.h"
#include "engine_interfaces/Object.h"

#include <string>
#include <vector>

namespace engine {

class Lines {
public:
    /// A new line object named `name` holding `points`, `width` pixels wide, white, with
    /// `joins`; a child of `drawTransform` (points relative to it), or with null a root of the
    /// active scene (points in world space). Not drawn until Draw3D or Draw3DAuto.
    static LineRenderer* Create(std::string name, std::vector<Vector3> points, float width,
                                LineJoins joins = LineJoins::None, GameObject* drawTransform = nullptr);
    /// Hides the line's object at once, destroys it at the end of the frame and resets the
    /// handle; nothing for none.
    static void Destroy(Handle<LineRenderer>& line);

    /// The camera object lines face when drawn (the battle camera's); null for the main camera.
    static void SetCamera3D(GameObject* camera);
    static GameObject* Camera3D();
};

/// Registers "LineRenderer" for templates.
void RegisterLineComponents();

}  // namespace engine
