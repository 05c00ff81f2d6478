#pragma once
// Perspective cameras: the view of the battlefield, and the conversions between screen pixels
// and world points that taps, drags and screen-space widgets need.
//
// A camera sits on a game object and looks along the object's forward axis (local +z) with the
// object's up axis (local +y) up; the object's x Euler angle is its pitch (positive looks down).
// It draws over the whole screen: the screen is Application::ScreenWidth() × ScreenHeight()
// pixels (the window, or the headless virtual screen, 1080 × 1920 unless set otherwise), so the
// conversions below work the same with and without a window.
//
// Screen space is pixels with the origin at the bottom-left corner of the screen, x right and
// y up (the same space as LayoutRect::ScreenRect). The z of a screen point is its depth: the
// distance in front of the camera along its forward axis, in world units (negative behind it).
//
// The main camera is the one game code means when it says "the camera": of the cameras marked
// main (template key "main") that are enabled on active objects, the one of the highest depth
// (template key "depth", 0 by default), and of equal depths the first to become so. A scene
// loaded beside the main scene thus brings its own view with a higher depth, and the main
// scene's camera is the view again once that scene is gone.
//
// Template entry (every key optional):
//   { "type": "Camera", "main": true, "depth": 0, "fieldOfView": 60, "near": 0.3, "far": 1000 }

#include "engine_interfaces/Component.h"
#include "engine_interfaces/Math.h"
#include "engine_interfaces/ui/ScreenPlacement.h"

#include <glm/mat4x4.hpp>

namespace engine {

/// A half-line in world space.
struct Ray {
    Vector3 origin{0, 0, 0};     ///< [world (x, y, z)] start point
    Vector3 direction{0, 0, 1};  ///< unit length
    /// [world (x, y, z)] the point `distance` world units along the ray.
    Vector3 GetPoint(float distance) const { return origin + direction * distance; }
};

class Camera : public Component {
public:
    /// The main camera of the current world, or null when none is enabled and active.
    static Camera* Main();

    /// Whether this camera can be the main camera.
    bool IsMain() const { return _main; }
    void SetMain(bool main) { _main = main; }
    /// Of the main cameras the one of the highest depth is main.
    float Depth() const { return _depth; }
    void SetDepth(float depth) { _depth = depth; }

    /// [degrees] vertical field of view, in (0, 180); 60 by default.
    float FieldOfView() const { return _fieldOfView; }
    /// Values outside (0, 180) and non-finite ones are refused (logged).
    void SetFieldOfView(float degrees);

    /// [world units] distances of the near and far clipping planes; 0.3 and 1000 by default.
    float NearClipPlane() const { return _near; }
    float FarClipPlane() const { return _far; }
    /// Needs 0 < near < far, both finite; other values are refused (logged).
    void SetClipPlanes(float nearPlane, float farPlane);

    /// [pixels] the screen the camera draws on.
    int PixelWidth() const;
    int PixelHeight() const;
    /// Width / height of the screen.
    float Aspect() const;

    /// The ray from the near plane through a screen point, along the line of sight.
    ///  [in] screen  [pixels (x, y)] any point, also outside the screen
    Ray ScreenPointToRay(const Vector2& screen) const;
    /// [pixels (x, y), depth in world units] where a world point appears. Points behind the
    /// camera come out mirrored with a negative depth; a point in the camera's own plane (depth
    /// 0) gives the screen centre with depth 0.
    Vector3 WorldToScreenPoint(const Vector3& world) const;
    /// The world point seen at screen point (x, y) at depth `screen.z` world units in front of
    /// the camera. The inverse of WorldToScreenPoint for depths other than 0.
    Vector3 ScreenToWorldPoint(const Vector3& screen) const;
    /// WorldToScreenPoint as a function for PlaceAtWorldPoint. It refers to this camera by a
    /// handle: once the camera is destroyed it reports every point as behind the camera.
    WorldToScreenFunction ScreenProjection() const;

    /// World → camera space (x right, y up, z forward: the depth).
    glm::mat4 ViewMatrix() const;
    /// Camera space → clip space for a drawing backend: x and y in [−w, w] across the screen
    /// (y up), w = depth, z from −w at the near plane to +w at the far plane.
    glm::mat4 ProjectionMatrix() const;

    /// Reads "main" (bool), "depth", "fieldOfView" (degrees), "near" and "far" (world units);
    /// bad values are logged and leave the field as it was.
    void Load(const nlohmann::json& properties) override;

    void OnEnable() override;
    void OnDisable() override;
    ~Camera() override;

private:
    /// Half the view's height at depth 1 for a field of view [degrees].
    static float _tanHalf(float fieldOfView);

    bool _main = false;
    float _depth = 0;
    float _fieldOfView = 60;
    /// _tanHalf(_fieldOfView), kept with it: every head bar is projected every step.
    float _tanHalfFieldOfView = _tanHalf(_fieldOfView);
    float _near = 0.3f;
    float _far = 1000;
};

/// Registers "Camera" for templates.
void RegisterCameraComponents();

}  // namespace engine
