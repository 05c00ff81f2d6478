#pragma once
// The move line from a selected unit to its destination, and the marker at the destination.
// At most one line and one marker exist at a time; both live until cleared, destroyed with the
// battle, or replaced.

#include "engine_interfaces/GameObject.h"
#include "engine_interfaces/Math.h"
#include "engine_interfaces/Object.h"
#include "game_flow/AssetPaths.h"
#include "game_flow/BaseController.h"

#include <memory>
#include <string>
#include <vector>

namespace engine {
class LineRenderer;
class Material;
}  // namespace engine

class BattleDrawPlane : public BaseController<BattleDrawPlane> {
public:
    /// Declared for the scene; the drawing plane does not use it.
    std::shared_ptr<engine::Material> TargetMaterial;
    /// Texture of the move line (resource path of a sprite).
    std::string LineTex = AssetPaths::MoveLineTexture;
    /// The destination marker now in the scene, or none.
    engine::Handle<engine::GameObject> TargetEffect;

    /// A new move line through two world points (a line already there is replaced, not
    /// destroyed: callers clear first).
    void DrawNewLine(const engine::Vector3& start, const engine::Vector3& end);
    /// A new line through every world point of `points`, in order.
    void DrawNewLine(const std::vector<engine::Vector3>& points);
    /// Destroys the move line, if any.
    void ClearLine();
    /// Shows the marker at `point` raised by 0.18 on y; a point at +infinity x is logged
    /// ("Error target point is positiveInfinity...") and leaves the marker where it was.
    void DrawTargetPoint(const engine::Vector3& point);
    /// Destroys the marker, if any.
    void ClearTargetPoint();
    /// Destroys the line and the marker.
    void DestroyDraw();

    /// The move line now drawn, or null.
    engine::LineRenderer* GetLine() const;

    void Load(const nlohmann::json& properties) override;

private:
    void _initLine();

    engine::Handle<engine::LineRenderer> _line;
    engine::Handle<engine::LineRenderer> _targetPoint;  ///< declared; never created here
};
