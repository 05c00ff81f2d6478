#pragma once
// The player's headquarters: it never moves or fights, changes its look with damage (intact →
// damaged below half of its full hit points → destroyed at death, never back) and falls by
// itself in its own step when its hit points reach 0; the battle tree reads that as defeat.
// It has no wreck, crater or experience value.

#include "engine_interfaces/Object.h"
#include "engine_interfaces/Routine.h"
#include "units/TroopEntity.h"

#include <string>

namespace engine {
class GameObject;
}
class StageInfo;

class BaseEntity : public TroopEntity {
public:
    /// Look states.
    static constexpr int kIntact = 0;
    static constexpr int kDamaged = 1;
    static constexpr int kDestroyed = 2;

    /// Stores the stage and the full hit points, and makes the headquarters look intact.
    void SetStageInfo(const StageInfo* stageInfo, int fullHP);
    int GetLookState() const { return _lookState; }

    void InitAfter() override;
    /// Replaces the base step: only the fall at 0 hit points.
    void Heart(float deltaTime) override;
    int GetFullHP() const override;
    void Dead() override;
    /// 0: it takes no population and its fall gives no experience.
    int GetSpace() const override;
    /// The first damage that leaves it below half of its full hit points shows it damaged.
    void DamageAfter() override;
    void Walk(engine::StateVisitor& state) const override;

private:
    /// Replaces the main part by the scene template `name` at local position zero.
    void _swapMainPart(const std::string& name);
    /// A new effect from the effect template `name` under the unit at local zero, destroyed
    /// after the duration of effect record `effectId`.
    engine::GameObject* _showEffect(const std::string& name, int effectId);
    engine::Routine _coBaseDead();

    const StageInfo* _stageInfo = nullptr;
    int _fullHP = 0;
    int _lookState = kIntact;
    engine::Handle<engine::GameObject> _weakEffect;
    engine::Handle<engine::GameObject> _smashEffect;
};
