#pragma once
// The enemy side of a normal battle: a population budget (the stage space) spent on waves of
// troops that appear at random barrack points and march on the player's base. When to produce
// is decided by the battle behaviour tree through the queries and orders below; the enemy is
// beaten when its budget is spent and its last troop is dead.
//
// Deliveries run as routines on the battle controller (one troop every 0.2 s of game time);
// the battle's clean-up stops them before this object is dropped. The battle controller holds
// the barracks in a shared pointer: the final wave's story callback keeps only a weak one, so
// a callback that comes after the clean-up finds nothing to call.

#include "engine_interfaces/Math.h"
#include "engine_interfaces/Routine.h"

#include <list>
#include <memory>
#include <vector>

class StageInfo;
class TroopProduceInfo;
class AttachmentInfo;
class TroopInfo;
class TroopEntity;
namespace engine {
class StateVisitor;
}

class BarracksManager : public std::enable_shared_from_this<BarracksManager> {
public:
    /// [s] game time between two delivered troops of one wave.
    static constexpr float kDeliveryInterval = 0.2f;

    const ::StageInfo* StageInfo = nullptr;
    const TroopProduceInfo* ProduceInfo = nullptr;  ///< the stage's production list
    const ::AttachmentInfo* AttachmentInfo = nullptr;
    std::vector<engine::Vector3> BarrackPoints;  ///< where enemy troops appear
    std::vector<TroopEntity*> Troops;            ///< the enemy's living troops, in creation order
    int SpaceRemain = 0;                         ///< population still to produce; may go below 0

    virtual ~BarracksManager() = default;

    /// Takes the stage, its production list, map attachment and barrack points.
    virtual void LoadInfo(const ::StageInfo& stageInfo);
    /// Production clocks at StartDelay, the final wave not announced, the whole budget left.
    virtual void StartBattle();
    /// Forgets the battle.
    virtual void BattleCleanUp();
    /// One fixed step [s] of every enemy troop.
    virtual void Heart(float deltaTime);
    virtual int GetRemainSpace() const { return SpaceRemain; }
    /// Battle clock - last normal wave > ProduceInterval.
    virtual bool NeedNormalProduce() const;
    /// Battle clock - last raid > RaidCD.
    virtual bool NeedRaidProduce() const;
    /// The final wave is not announced yet and SpaceRemain <= Finally.
    virtual bool NeedShowHand() const;
    virtual void ProduceRaidTroops();
    virtual bool CanProduce() const { return SpaceRemain > 0; }

    /// A wave of a random population in [ProduceSpaceMin, ProduceSpaceMax).
    void ProduceNormalTroops();
    /// Announces the final wave through the stage's final story; the whole remaining budget is
    /// sent once the story shows.
    void ProduceShowHandTroops();
    /// Orders a wave of about `space` population; nothing when space <= 0.
    void ProduceToops(int space);
    void RemoveTroop(TroopEntity* troop);
    const std::vector<TroopEntity*>& GetTroopEntities() const { return Troops; }
    int GetTroopCount() const { return static_cast<int>(Troops.size()); }
    /// Walks the budget, the troop list (battle numbers), the production clocks and the waves
    /// still being delivered; the endless barracks add their wave count.
    virtual void Walk(engine::StateVisitor& state) const;

protected:
    /// Sets the stage, attachment and barrack points and empties the troop list.
    void _loadStage(const ::StageInfo& stageInfo);

private:
    /// A wave on its way: its troops, and how many of them have appeared.
    struct Delivery {
        std::vector<const TroopInfo*> troops;
        size_t delivered = 0;
    };

    void _showHandTroop();
    /// Delivers `wave`, one troop every kDeliveryInterval, and then takes it off the list.
    engine::Routine _coProduce(std::list<Delivery>::iterator wave);
    /// Builds one enemy troop at a random barrack point and sends it at the player's base.
    void _deliver(const TroopInfo& record);
    engine::Vector3 _randomBarrackPoint() const;

    float _lastNormalProduce = 0;  ///< [s] battle clock
    float _lastRaidProduce = 0;    ///< [s] battle clock
    bool _showHand = false;
    /// Waves being delivered, oldest first. Each one's routine keeps its place in the list and
    /// dies with the battle's clean-up, which then empties the list.
    std::list<Delivery> _deliveries;
};
