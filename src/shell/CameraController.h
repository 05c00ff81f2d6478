#pragma once
// The battle camera: a one-finger swipe or drag slides it over the map within limits taken from
// the stage, and a pinch lowers or raises it along its tilted line of sight between two
// heights, widening or narrowing the limits so that what is seen stays inside the stage's edges.
//
// Sits on the object that carries the main camera. The camera's pitch and field of view are
// read once, when the object wakes; the camera keeps its pitch for the whole run.
//
// Template entry: { "type": "CameraController", "blankCamera": "BlankCamera" }
// ("blankCamera": path from this object to the object of the second camera, which draws the 3D
// circles; default "BlankCamera").

#include "engine_interfaces/Camera.h"
#include "engine_interfaces/Gestures.h"
#include "engine_interfaces/Math.h"
#include "game_flow/BaseController.h"
#include "shell/MapEdge.h"

#include <string>
#include <vector>

class StageInfo;

class CameraController : public BaseController<CameraController> {
public:
    /// Share of the screen's height between the shown troop panel's top and the headquarters'
    /// ground point: room for the building and its bar above the panel and its arrow.
    static constexpr float kHomeLift = 0.1f;

    /// The second camera, which the line facility draws 3D circles with; null when the scene
    /// has none.
    engine::Camera* BlankCamera = nullptr;

    /// Starts a battle's camera work: attaches the slide and pinch handlers, takes the limits
    /// from the stage (`Top`, `Left`, `Bottom`, `Right`) and puts the camera back where it was
    /// when the object woke. Logs "IntoBattle".
    void IntoBattle(const StageInfo* stageInfo);
    /// [world (x, y, z)] Moves the camera's x to the headquarters' x and its z so that the
    /// headquarters stands just above the troop panel when that is shown (HomeScreenHeight), z
    /// kept within the limits [Bottom, Top]; the height stays.
    void GotoHome(const engine::Vector3& homePos);
    /// GotoHome, then the screen markers follow (the HUD's button that looks at the base).
    void LookAtHome(const engine::Vector3& homePos);
    /// [pixels] the screen height GotoHome puts the headquarters' ground point at: the top of the
    /// shown troop panel (0 without a HUD) plus kHomeLift of the screen's height.
    float HomeScreenHeight() const;
    /// Detaches the battle's gesture handlers.
    void LeftBattle();

    /// The slide limits of the current battle (zero before the first battle).
    const MapEdge& GetMapEdge() const { return _mapEdge; }
    /// The camera on this object, or null.
    engine::Camera* GetCamera() const { return _camera; }

    void Load(const nlohmann::json& properties) override;

protected:
    void InAwake() override;

private:
    /// Slides the camera by a one-finger swipe or drag, within the limits.
    void _screenSwipe(const engine::Gesture& gesture);
    /// Lowers (spreading fingers) or raises (closing fingers) the camera and adjusts the limits.
    void _screenScale(const engine::Gesture& gesture);
    /// [world units] how much the view's half-width shrinks from height oy to height ny.
    float _getNewSideCalc(float oy, float ny) const;
    /// Pinch toward the ground: lowers the camera, stopping at `_scaleMinY`.
    void _scaleCloser(float p, float theta, engine::Vector3& position);
    /// Pinch away from the ground: raises the camera, stopping at `_scaleMaxY`.
    void _scaleFarther(float p, float theta, engine::Vector3& position);
    void _detachGestures();
    /// Moves the camera and keeps the screen markers over their world points.
    void _cameraMoved(const engine::Vector3& position);
    /// [world] where the camera goes so that `homePos` shows at HomeScreenHeight(): z shifted
    /// (within the limits), x at the headquarters'.
    engine::Vector3 _homeFraming(const engine::Vector3& homePos) const;

    engine::Camera* _camera = nullptr;
    engine::Vector3 _originPosition{0, 0, 0};  ///< [world] the camera's place when the object woke
    MapEdge _mapEdge;
    float _scaleMaxY = 130;       ///< [world units] highest camera height
    float _scaleMinY = 50;        ///< [world units] lowest camera height
    float _moveSpeed = -0.05f;    ///< [world units per pixel] negative: the map follows the finger
    float _pinchScale = 0.05f;    ///< [world units per pixel of pinch]; 0.1 once awake
    float _currentRotationX = 0;  ///< [radians] tilt of the view from straight down
    float _fieldView = 60;        ///< [degrees] vertical field of view
    float _tanTapAB = 0;          ///< reach per unit of height from below the camera to the view's far edge
    float _tanSideAB = 0;         ///< half the view's height per unit of distance
    std::string _blankCameraPath = "BlankCamera";
    std::vector<int> _gestureTokens;  ///< handlers attached for the current battle
};
