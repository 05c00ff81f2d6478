/*
 * Turns a stage's population budget into waves of enemy troops. LoadInfo has to run before
 * StartBattle and the Need queries, since they read StageInfo without a check. Normal, raid and
 * final waves meet in ProduceToops, which picks the troop records, queues them as a delivery and
 * starts a routine that hands them to _deliver one by one. SpaceRemain falls in _deliver and not
 * when a wave is ordered, so troops still on their way count as unspent.
 */
#include "battle/BarracksManager.h"

#include "battle/BaseManager.h"
#include "battle/BattleController.h"
#include "battle/BattleObserver.h"
#include "battle_ui/BattleUIController.h"
#include "engine_interfaces/Log.h"
#include "engine_interfaces/Random.h"
#include "engine_interfaces/StateVisitor.h"
#include "shell/UIController.h"
#include "tables/InfoManager.h"
#include "units/MovableEntity.h"

#include <algorithm>
#include <string>

// A missing production list is logged and leaves ProduceInfo null; ProduceToops then returns
// without ordering anything.
void BarracksManager::LoadInfo(const ::StageInfo& stageInfo) {
    _loadStage(stageInfo);
    ProduceInfo = InfoManager::One->TroopProduceDic.Find(stageInfo.BaseProduceID);
    if (ProduceInfo == nullptr) {
        engine::Log::Error("BarracksManager: stage " + std::to_string(stageInfo.ID) +
                           " names no production list " + std::to_string(stageInfo.BaseProduceID));
    }
}

// Keeps the address of stageInfo, not a copy, so the record has to outlive the battle. Without an
// attachment the point list stays empty and troops appear at the origin.
void BarracksManager::_loadStage(const ::StageInfo& stageInfo) {
    StageInfo = &stageInfo;
    AttachmentInfo = InfoManager::One->AttachmentDic.Find(stageInfo.AttachmentID);
    BarrackPoints.clear();
    if (AttachmentInfo != nullptr) {
        BarrackPoints = AttachmentInfo->BarrackPoints;
    } else {
        engine::Log::Error("BarracksManager: stage " + std::to_string(stageInfo.ID) +
                           " names no attachment " + std::to_string(stageInfo.AttachmentID));
    }
    Troops.clear();
}

// Both clocks start at StartDelay rather than 0, which postpones the first waves. With StartDelay
// 10 and ProduceInterval 30, the first normal wave is due once the battle clock passes 40.
void BarracksManager::StartBattle() {
    _lastNormalProduce = static_cast<float>(StageInfo->StartDelay);
    _lastRaidProduce = static_cast<float>(StageInfo->StartDelay);
    _showHand = false;
    SpaceRemain = StageInfo->StageSpace;
}

void BarracksManager::BattleCleanUp() {
    StageInfo = nullptr;
    ProduceInfo = nullptr;
    Troops.clear();
    _showHand = false;
    _deliveries.clear();
}

void BarracksManager::Heart(float deltaTime) {
    TroopEntity::HeartAll(Troops, deltaTime);
}

bool BarracksManager::NeedNormalProduce() const {
    return BattleController::One->GetBattlePass() - _lastNormalProduce >
           static_cast<float>(StageInfo->ProduceInterval);
}

bool BarracksManager::NeedRaidProduce() const {
    return BattleController::One->GetBattlePass() - _lastRaidProduce > static_cast<float>(StageInfo->RaidCD);
}

// Compares the undelivered budget with Finally: with StageSpace 100 and Finally 20, this turns
// true once 80 has been delivered. _showHand keeps it from turning true a second time in the same
// battle.
bool BarracksManager::NeedShowHand() const {
    return !_showHand && SpaceRemain <= StageInfo->Finally;
}

void BarracksManager::ProduceNormalTroops() {
    const int space = engine::Random::Shared().Range(StageInfo->ProduceSpaceMin, StageInfo->ProduceSpaceMax);
    // The interval runs from the order, not from the last delivery, and restarts even if
    // ProduceToops finds nothing to send.
    _lastNormalProduce = BattleController::One->GetBattlePass();
    ProduceToops(space);
}

void BarracksManager::ProduceRaidTroops() {
    _lastRaidProduce = BattleController::One->GetBattlePass();
    ProduceToops(StageInfo->RaidSpace);
}

// The budget is read when the callback runs, so troops delivered in the meantime are already
// deducted. Setting _showHand here, without waiting for the story, keeps NeedShowHand from asking
// again, and the restarted clock holds back the next normal wave for a full interval.
void BarracksManager::ProduceShowHandTroops() {
    std::weak_ptr<BarracksManager> barracks = weak_from_this();
    UIController::One->OpenStoryPanel(StageInfo, 1, [barracks] {
        if (std::shared_ptr<BarracksManager> alive = barracks.lock()) {
            alive->_showHandTroop();
        }
    });
    _showHand = true;
    _lastNormalProduce = BattleController::One->GetBattlePass();
}

void BarracksManager::_showHandTroop() {
    engine::Log::Debug(" show hand troop ");
    ProduceToops(SpaceRemain);
}

void BarracksManager::ProduceToops(int space) {
    if (ProduceInfo == nullptr || !ProduceInfo->CanProduce(space)) {
        return;
    }
    std::vector<const TroopInfo*> troops = ProduceInfo->GetTroops(space);
    engine::Log::Debug("prodiuce space = " + std::to_string(space) +
                       " , troops = " + std::to_string(troops.size()));
    if (BattleObserver* observer = BattleController::Observer()) {
        observer->WaveOrdered(space, static_cast<int>(troops.size()));
    }
    // The wave is stored before its routine starts because the routine keeps an iterator to it; a
    // list leaves that iterator valid while other waves come and go. The move empties troops, so
    // its size has to be read above.
    _deliveries.push_back({std::move(troops)});
    BattleController::One->StartRoutine(_coProduce(std::prev(_deliveries.end())), "_coProduce");
}

// The first troop appears as soon as the routine runs, and a wait follows each one, the last
// included: three troops come at about 0, 0.2 and 0.4 s, and the wave leaves the list at 0.6 s.
// The iterator is invalid after the erase.
engine::Routine BarracksManager::_coProduce(std::list<Delivery>::iterator wave) {
    while (wave->delivered < wave->troops.size()) {
        _deliver(*wave->troops[wave->delivered++]);
        co_await engine::WaitSeconds{kDeliveryInterval};
    }
    _deliveries.erase(wave);
}

void BarracksManager::Walk(engine::StateVisitor& state) const {
    state.RecordLink(StageInfo);
    state.RecordLink(ProduceInfo);
    state.RecordLink(AttachmentInfo);
    state.Field(BarrackPoints);
    TroopEntity::WalkLinks(state, Troops);
    state.Field(SpaceRemain);
    state.Field(_lastNormalProduce);
    state.Field(_lastRaidProduce);
    state.Field(_showHand);
    // Counts are recorded ahead of the elements, so lists of different length cannot read alike.
    state.Field(_deliveries.size());
    for (const Delivery& wave : _deliveries) {
        state.Field(wave.troops.size());
        for (const TroopInfo* record : wave.troops) {
            state.RecordLink(record);
        }
        state.Field(wave.delivered);
    }
}

void BarracksManager::_deliver(const TroopInfo& record) {
    BattleUIController::One->DecEnemySpace(record.Space);
    engine::Log::Debug("barrack produce...id = " + std::to_string(record.ID));
    const engine::Vector3 point = _randomBarrackPoint();
    if (TroopEntity* unit = BattleController::One->LoadTroopEntity(record, false)) {
        // The unit is placed before it gets its order, so the march begins at the barrack point. A
        // unit that is not a MovableEntity stays there.
        unit->Owner().GetTransform().SetPosition(point);
        if (auto* movable = dynamic_cast<MovableEntity*>(unit)) {
            movable->MoveTo(BaseManager::One->GetBasePosition());
        }
        Troops.push_back(unit);
        BattleController::One->AddTroops(unit);
    }
    // Spent even when the troop could not be built (the factory has logged why): a budget
    // that never runs out would leave the battle unwinnable.
    SpaceRemain -= record.Space;
}

engine::Vector3 BarracksManager::_randomBarrackPoint() const {
    // An empty list would give the index below nothing to pick from. Range excludes its upper
    // bound, so three points give indices 0 to 2.
    if (BarrackPoints.empty()) {
        return engine::Vector3(0, 0, 0);
    }
    return BarrackPoints[engine::Random::Shared().Range(0, static_cast<int>(BarrackPoints.size()))];
}

// Leaves SpaceRemain alone, as the troop was paid for on delivery. An unlisted troop is ignored,
// and the others keep their creation order.
void BarracksManager::RemoveTroop(TroopEntity* troop) {
    auto found = std::find(Troops.begin(), Troops.end(), troop);
    if (found != Troops.end()) {
        Troops.erase(found);
    }
}
