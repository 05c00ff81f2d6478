#include "battle_ui/BattleDrawPlane.h"

#include "battle/BattleController.h"
#include "engine_interfaces/Lines.h"
#include "engine_interfaces/Log.h"
#include "engine_interfaces/Templates.h"
#include "shell/PropertyReader.h"

namespace {

constexpr float kLineWidth = 30;  ///< [pixels]
const engine::Vector4 kLineColor{0, 1, 0, 1};
/// The marker floats this far above the ground point.
constexpr float kMarkerLift = 0.18f;

}  // namespace

void BattleDrawPlane::Load(const nlohmann::json& properties) {
    PropertyReader(properties, "BattleDrawPlane").Read("lineTexture", LineTex);
}

void BattleDrawPlane::_initLine() {
    engine::LineRenderer* line =
        engine::Lines::Create("BattleDrawPlaneLine", {}, kLineWidth, engine::LineJoins::None, &Owner());
    if (line) {
        line->SetTexture(LineTex);
        line->SetColor(kLineColor);
        line->SetTextureScale(1);
    }
    _line = line;  // a line already there is replaced; callers clear it first
}

void BattleDrawPlane::DrawNewLine(const engine::Vector3& start, const engine::Vector3& end) {
    DrawNewLine(std::vector<engine::Vector3>{start, end});
}

void BattleDrawPlane::DrawNewLine(const std::vector<engine::Vector3>& points) {
    _initLine();
    engine::LineRenderer* line = _line.Get();
    if (!line) {
        return;
    }
    // Drawn relative to this object: the scene lifts the plane a little over the ground, so
    // lines through ground points do not sink into it.
    for (const engine::Vector3& point : points) {
        line->AddPoint(point);
    }
    line->Draw3DAuto();
}

void BattleDrawPlane::ClearLine() { engine::Lines::Destroy(_line); }

engine::LineRenderer* BattleDrawPlane::GetLine() const { return _line.Get(); }

void BattleDrawPlane::DrawTargetPoint(const engine::Vector3& point) {
    // Checked before a marker is made, so an infinite point leaves the scene as it was.
    if (engine::IsInfinity(point)) {
        engine::Log::Debug("Error target point is positiveInfinity...");
        return;
    }
    BattleController* battle = BattleController::One;
    if (!TargetEffect && battle) {
        TargetEffect = engine::Templates::Instantiate(
            battle->GetTroopAsset(AssetPaths::TargetMarker, BattleController::kEffectAssets),
            battle->TroopsParent);
    }
    engine::GameObject* marker = TargetEffect.Get();
    if (!marker) {
        return;
    }
    marker->SetParent(battle ? battle->TroopsParent : nullptr);
    marker->GetTransform().SetPosition(point + engine::Vector3(0, kMarkerLift, 0));
}

void BattleDrawPlane::ClearTargetPoint() {
    if (engine::GameObject* marker = TargetEffect.Get()) {
        engine::GameObject::Destroy(marker);
    }
    TargetEffect.Reset();
}

void BattleDrawPlane::DestroyDraw() {
    ClearLine();
    ClearTargetPoint();
}
