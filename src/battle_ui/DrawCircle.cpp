/*
 * Builds one line circle under the component's object and keeps a handle to it; while that circle
 * exists Draw returns early, so a new radius or width needs Clear first.
 */
#include "battle_ui/DrawCircle.h"

#include "engine_interfaces/Camera.h"
#include "engine_interfaces/GameObject.h"
#include "engine_interfaces/Lines.h"
#include "shell/CameraController.h"

#include <vector>

void DrawCircle::Draw(float radius, float lineWidth) {
    if (_circle) {
        return;
    }
    // Circles face the battle's second camera, which draws them over the map.
    if (CameraController::One && CameraController::One->BlankCamera) {
        engine::Lines::SetCamera3D(&CameraController::One->BlankCamera->Owner());
    }
    // The zero vectors only set the point count; MakeCircle gives them their positions.
    engine::LineRenderer* circle =
        engine::Lines::Create("DrawCircleObject", std::vector<engine::Vector3>(_orbitLineResolution), lineWidth,
                              engine::LineJoins::Weld, &Owner());
    if (!circle) {
        return;
    }
    circle->SetMaterial(lineMaterial);
    circle->MakeCircle({0, 0, 0}, {0, 1, 0}, radius);
    circle->SetColor({1, 1, 1, 1});
    circle->Draw3DAuto();
    // Stored last: when Create fails the handle stays empty, and a later Draw tries again.
    _circle = circle;
    _draw = true;
}

void DrawCircle::Clear() {
    engine::Lines::Destroy(_circle);
    _draw = false;
}

engine::LineRenderer* DrawCircle::GetCircle() const { return _circle.Get(); }
