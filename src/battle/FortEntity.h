#pragma once
// A fort on the battle map: captured when one of the player's units stays near it long enough,
// lost again when none stays near it long enough. A held fort raises the player's income per
// tick and population limit.
//
// The player's base tells the fort each step whether a unit is near (Hold / Lost); the capture
// and loss clocks run in the battle HUD's fort bars, which call the fort back when a bar
// completes. Forts are children of BattleController::TroopsParent and go with the battle.

#include "engine_interfaces/Component.h"
#include "engine_interfaces/GameObject.h"
#include "engine_interfaces/Math.h"

class FortInfo;
class EffectInfo;
namespace engine {
class StateVisitor;
}

class FortEntity : public engine::Component {
public:
    /// Builds the looks at the fort's position: the capture-area marker, the normal look and the
    /// hidden held look. All flags start false.
    void Init(const FortInfo& info);
    /// A unit of the player is near: start or resume a capture.
    void Hold();
    /// No unit of the player is near: start or resume a loss.
    void Lost();

    const FortInfo* GetInfo() const { return _info; }
    int GetResource() const;
    int GetSpaceLimit() const;
    float GetScope() const;  ///< [world units] capture distance
    float GetBarWidth() const;
    float GetBarPosZ() const;
    float GetHoldDelay() const;  ///< [s]
    float GetLostDelay() const;  ///< [s]
    /// The fort's position + (0, 0, BarPosZ): where its bar is drawn.
    engine::Vector3 GetTipsPosition() const;
    bool IsHold() const { return _hold; }
    bool IsPrepareHold() const { return _prepareHold; }
    bool IsPrepareLost() const { return _prepareLost; }
    /// Walks the record and the three flags.
    void Walk(engine::StateVisitor& state) const;

private:
    /// The capture bar completed.
    void _holdTimeCallback();
    /// The loss bar completed.
    void _lostCallback();
    engine::GameObject* _placeEffect(const EffectInfo* effect) const;

    const FortInfo* _info = nullptr;
    engine::GameObject* _normalGo = nullptr;
    engine::GameObject* _holdGo = nullptr;
    engine::GameObject* _scopeEffect = nullptr;
    engine::GameObject* _keepEffect = nullptr;
    bool _hold = false;
    bool _prepareHold = false;
    bool _prepareLost = false;
};
