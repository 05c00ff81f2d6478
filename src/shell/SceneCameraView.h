#pragma once
// A free-look camera for a 3D scene outside battle: one finger pans the view, a pinch zooms
// toward the point between the fingers, and after a pan the view glides on and settles.
// Panning is confined to a rectangle of the ground plane, zooming to a band of heights; ground
// distances come from physics ray casts against the scene.
//
// Sits on the camera's object. Its handlers are attached as soon as the object wakes and
// detached when it is destroyed, whatever the run state.
//
// Template entry (every key optional but the glide, which the scene must give):
//   { "type": "SceneCameraView", "rect": [[x, y, z] × 4], "scaleMaxY": 170, "scaleMinY": 50,
//     "lerpGoOnScale": 3, "lerpMoveSpeed": 2 }

#include "engine_interfaces/Application.h"
#include "engine_interfaces/Camera.h"
#include "engine_interfaces/Component.h"
#include "engine_interfaces/Gestures.h"
#include "engine_interfaces/Math.h"

#include <array>
#include <vector>

class SceneCameraView : public engine::Component, public engine::FrameSystem {
public:
    /// [world units] distance from the camera to the ground straight ahead; re-measured after
    /// each pinch; also the longest ray used while panning.
    float distance = 100;
    /// The pan area by four corners: rect[0].x lowest x, rect[1].x highest x, rect[3].z lowest
    /// z and rect[0].z highest z bound the camera; pinches move all four with the camera.
    std::array<engine::Vector3, 4> rect{
        engine::Vector3(-5.700002f, 130, 8.300001f), engine::Vector3(54.20001f, 130, 8.300001f),
        engine::Vector3(49.20001f, 130, -44.22001f), engine::Vector3(-44.22001f, 130, -44.22001f)};
    float scaleMaxY = 170;  ///< [world units] highest local height reachable by zooming
    float scaleMinY = 50;   ///< [world units] lowest local height
    engine::Camera* mainCamera = nullptr;
    /// [local (x, y, z)] where the view glides to after a pan; (0, 0, 0) means no target. A
    /// pinch moves it with the view, as it moves the rectangle.
    engine::Vector3 lerpMoveTarget{0, 0, 0};
    float lerpGoOnScale = 0;  ///< how far the view glides on, as a multiple of the last pan step
    float lerpMoveSpeed = 0;  ///< [1/s] fraction of the remaining way covered per second
    bool lerpMove = false;    ///< the view is gliding
    bool isPinching = false;  ///< from the first pinch event until two fingers lift; blocks pans

    SceneCameraView() : engine::Component(engine::kNoUpdates) {}

    /// [world units] Casts a ray from the object along its forward axis, at most 1000 long; on a
    /// hit stores the hit distance in `distance`. Returns `distance`.
    float GetCameraToTargetDistance();
    /// `pos` with x clamped to [rect[0].x, rect[1].x] and z to [rect[3].z, rect[0].z]; y kept.
    engine::Vector3 WrapPosInRect(const engine::Vector3& pos) const;
    /// Glides so that the world point `tagV3` comes into view.
    void LookAt(const engine::Vector3& tagV3);
    /// Even-odd crossing test of `point` against the polygon `vertexs` in the x–z plane.
    static bool PolygonIsContainPoint(const engine::Vector3& point,
                                      const std::vector<engine::Vector3>& vertexs);

    void Awake() override;
    void OnDestroy() override;
    void Load(const nlohmann::json& properties) override;
    /// The glide, after the components' and the routines' per-frame work.
    void FrameUpdate(float deltaTime) override;

private:
    void _pinch(const engine::Gesture& gesture);
    void _swipeStart(const engine::Gesture& gesture);
    void _swipe(const engine::Gesture& gesture);
    void _swipeEnd(const engine::Gesture& gesture);
    void _twoFingerTouchUp(const engine::Gesture& gesture);
    /// [world units] the ground distance under the finger, if nearer than `distance`.
    float _panDistance(const engine::Vector2& screen) const;
    void _attach(engine::GestureEvent event, void (SceneCameraView::*handler)(const engine::Gesture&));

    std::vector<int> _gestureTokens;
    bool _systemAdded = false;
};
