#pragma once
// What a battle tells whoever watches it as it goes (a timeline writer for the designers'
// balance lab). A watcher only looks: it is told after the rules have done their work, gets
// const references, and nothing in the battle reads back what it does, so a battle runs the
// same, to the bit, with or without one. Set one with BattleController::SetObserver.
//
// Every call comes inside a fixed step or a routine of the battle, at the battle clock of the
// moment (BattleController::GetBattlePass). The units named are valid during the call; keep
// what is needed of them, not them: the oldest dead go from the field as others die.

class TroopEntity;
class SupportInfo;
class FortEntity;

class BattleObserver {
public:
    virtual ~BattleObserver() = default;

    /// `unit` joined the battle, on either side (a trained unit, a defence building placed, the
    /// base, an enemy delivered).
    virtual void UnitJoined(const TroopEntity& /*unit*/) {}
    /// `unit` lost `hitPoints` (> 0) to a shot of `attacker`, or to a bombardment's shell when
    /// `attacker` is null.
    virtual void UnitDamaged(const TroopEntity& /*unit*/, const TroopEntity* /*attacker*/,
                             int /*hitPoints*/) {}
    /// `unit` died and left the battle; `killer` is the unit that hit it last (the one paid
    /// the experience), null when that was a bombardment or that unit has gone from the field.
    virtual void UnitDestroyed(const TroopEntity& /*unit*/, const TroopEntity* /*killer*/) {}
    /// The player's support `support` took effect; a bombardment when its target was given.
    virtual void SupportCalled(const SupportInfo& /*support*/) {}
    /// The enemy ordered a wave of `units` troops for `space` population.
    virtual void WaveOrdered(int /*space*/, int /*units*/) {}
    /// The player captured `fort`, or lost it again.
    virtual void FortTaken(const FortEntity& /*fort*/) {}
    virtual void FortLost(const FortEntity& /*fort*/) {}
};
