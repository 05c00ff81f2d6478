#include "app/AutoPlayer.h"

#include "app/TouchHand.h"
#include "battle/BaseManager.h"
#include "battle/BattleController.h"
#include "battle/FortEntity.h"
#include "battle/SupportController.h"
#include "battle_ui/BattleUIController.h"
#include "battle_ui/TroopItem.h"
#include "battle_ui/TroopListController.h"
#include "engine_interfaces/GameObject.h"
#include "engine_interfaces/ui/Button.h"
#include "engine_interfaces/ui/Image.h"
#include "engine_interfaces/ui/Text.h"
#include "shell/WidgetLookup.h"
#include "tables/SupportInfo.h"
#include "tables/TroopInfo.h"
#include "units/TroopEntity.h"

#include <glm/geometric.hpp>

#include <algorithm>
#include <limits>

namespace {

// Tabs are numbered 0 to 4 in the order of TabButton()'s table, so this is also the highest valid
// index there.
constexpr int kSupportTab = 4;
// Gestures one order, press or placement may take before it is given up (a unit that cannot
// be reached, a spot that stays refused).
constexpr int kMaxOrderGestures = 8;
// Passes of _continuePress(). Opening the list, choosing the tab, sliding the strip and tapping
// the button take four when each works the first time, which leaves three to spare.
constexpr int kMaxPressGestures = 7;
// A spot that is reached by one drag and then refused costs two passes, so kPlacementAttempts
// spots take 12 and two are left for drags that need another go.
constexpr int kMaxPlacementGestures = 14;
// Equal to the number of side steps in _defenceSpot(), so one building tries each of them once
// before it is called off.
constexpr int kPlacementAttempts = 6;
// [s] after a building found no spot, the next one waits this long.
constexpr float kPlacementRetry = 20;

// Wanted shares of the army by kind: infantry, armoured vehicles, tanks.
constexpr float kArmyShare[3] = {0.4f, 0.3f, 0.3f};
// [s] the autoplayer waits for funds for the unit it wants most when income brings them
// within this time; otherwise it spends on the next best.
constexpr float kSavingSeconds = 8;
// [world units] enemies this close to the base threaten it.
constexpr float kThreatRadius = 22;
// [world units] a defence building stands this far in front of the base, toward the enemy,
// ahead of the rally points where new units gather.
constexpr float kDefenceDistance = 15;
// [world units] a dragged building this close to its spot is where it should be.
constexpr float kPlacedCloseEnough = 1.5f;
// [s] first defence building from the start, then one more every kDefencePeriod.
constexpr float kDefencePeriod = 80;
constexpr int kMostDefences = 4;
// Size of the army before forts are taken and veterans upgraded.
constexpr size_t kArmyForForts = 4;
constexpr size_t kArmyForUpgrades = 6;
// [s] a unit ordered this recently is not given another order for a fort.
constexpr float kOrderRest = 20;
constexpr float kFocusFirePeriod = 5;
constexpr int kFocusFireUnits = 3;
constexpr float kUpgradePeriod = 6;
// [s] how often the field is looked over for enemies that stopped coming on, and how long one
// must have stood within kStragglerDrift of one place to be one.
constexpr float kHuntPeriod = 5;
constexpr float kStragglerSeconds = 20;
constexpr float kStragglerDrift = 2;
// Units sent after one straggler; the rest stay home. Only the last few enemies are hunted:
// a group out in the field is left to come on to the defence.
constexpr int kHuntUnits = 6;
constexpr size_t kMostStragglers = 3;
// Funds kept after an upgrade, so that an upgrade never stops the production.
constexpr int kUpgradeReserve = 150;
// Hit point fractions under which a unit or the base counts as hurt.
constexpr float kHurtUnit = 0.6f;
constexpr float kHurtBuilding = 0.5f;
constexpr float kHurtBase = 0.5f;
constexpr int kHurtUnitsForRepair = 2;
constexpr int kEnemiesForRally = 5;
constexpr int kEnemiesForBombardment = 3;
// The test is "below", so funds of exactly kUpgradeReserve, the least an upgrade may leave, do not
// yet count as low.
constexpr int kLowFunds = 150;

// Packs the generation into the upper 32 bits and the index into the lower ones. Two objects that
// had the same index under different generations get different keys, so a new unit does not
// inherit the _lastOrder entry of an old one.
uint64_t Key(const engine::Object& object) {
    const engine::ObjectId id = object.Id();
    return (static_cast<uint64_t>(id.generation) << 32) | id.index;
}

bool IsMobile(const TroopEntity& unit) {
    return unit.GetBID() == TroopEntity::BIDSolider || unit.GetBID() == TroopEntity::BIDArmored ||
           unit.GetBID() == TroopEntity::BIDTank;
}

bool IsBase(const TroopEntity& unit) { return unit.GetID() == TroopEntity::SpecialTroop_Base; }

// A unit without full hit points counts as unhurt (1), which also avoids a division by zero. The
// casts matter: 30 of 100 must give 0.3, not the integer 0. Callers compare with "less than", so a
// building at exactly 0.5 is not hurt.
float HealthShare(const TroopEntity& unit) {
    return unit.GetFullHP() > 0 ? static_cast<float>(unit.GetCurrentHP()) / static_cast<float>(unit.GetFullHP()) : 1;
}

bool IsInfantry(const TroopEntity& unit) { return unit.GetBID() == TroopEntity::BIDSolider; }
bool IsVehicle(const TroopEntity& unit) { return IsMobile(unit) && !IsInfantry(unit); }
bool IsBuilding(const TroopEntity& unit) { return unit.GetBID() == TroopEntity::BIDDefender; }

// Units of `units` that `kind` accepts with less than `share` of their hit points.
int CountHurt(const std::vector<TroopEntity*>& units, float share, bool (*kind)(const TroopEntity&)) {
    return static_cast<int>(std::count_if(units.begin(), units.end(), [&](const TroopEntity* unit) {
        return kind(*unit) && HealthShare(*unit) < share;
    }));
}

// Collected anew on every call. The raw pointers are meant for use within the current pass;
// whatever outlives it, a press or an order, holds a handle that is asked with Get() again.
std::vector<TroopEntity*> Enemies() {
    std::vector<TroopEntity*> enemies;
    for (TroopEntity* unit : BattleController::One->GetAllToops()) {
        if (!unit->IsMy() && !unit->IsDead()) {
            enemies.push_back(unit);
        }
    }
    return enemies;
}

// Living own units without the base: with `mobile` the infantry, vehicles and tanks, without it
// everything else, which is what the defence buildings are counted from.
std::vector<TroopEntity*> OwnUnits(bool mobile) {
    std::vector<TroopEntity*> units;
    for (TroopEntity* unit : BaseManager::One->GetTroopEntities()) {
        if (!unit->IsDead() && !IsBase(*unit) && IsMobile(*unit) == mobile) {
            units.push_back(unit);
        }
    }
    return units;
}

// Returns null when the base is not among the own units, so callers check before they read its
// health.
const TroopEntity* OwnBase() {
    for (const TroopEntity* unit : BaseManager::One->GetTroopEntities()) {
        if (IsBase(*unit)) {
            return unit;
        }
    }
    return nullptr;
}

int CountNear(const std::vector<TroopEntity*>& units, const engine::Vector3& point, float radius) {
    return static_cast<int>(std::count_if(units.begin(), units.end(), [&](const TroopEntity* unit) {
        return glm::distance(unit->GetPosition(), point) < radius;
    }));
}

// Null for an empty list; of units equally far away the first one wins. Distances here and in
// CountNear() include the height.
TroopEntity* NearestTo(const std::vector<TroopEntity*>& units, const engine::Vector3& point) {
    TroopEntity* nearest = nullptr;
    float best = std::numeric_limits<float>::max();
    for (TroopEntity* unit : units) {
        const float distance = glm::distance(unit->GetPosition(), point);
        if (distance < best) {
            best = distance;
            nearest = unit;
        }
    }
    return nearest;
}

// A button shows a run under way (training, building, cool-down) with its mask, and a
// bombardment waiting for its target with its selection animation.
bool ItemIdle(const TroopItem& item) { return !IsWidgetShown(item.Mask) && !IsWidgetShown(item.SelectAnimation); }

// The table's order defines the tab numbers. _press.tab and TroopListController::CurrentBID() use
// the same numbers, so a new tab has to fit all three. Any other number gives null.
engine::Button* TabButton(int tab) {
    const TroopListController& list = *TroopListController::One;
    engine::Button* const tabs[] = {list.Infantry, list.Armor, list.Tank, list.Defence, list.Suport};
    return tab >= 0 && tab <= kSupportTab ? tabs[tab] : nullptr;
}

TroopItem* SupportItem(int supportId) {
    for (TroopItem* item : TroopListController::One->TabItems(kSupportTab)) {
        if (item->GetSupportInfo() && item->GetSupportInfo()->ID == supportId) {
            return item;
        }
    }
    return nullptr;
}

// Reads the answer off the button's picture, as a player would: the disabled sprite means the spot
// is refused. A missing button or image counts as refused.
bool ConfirmAllowed() {
    const BattleUIController& hud = *BattleUIController::One;
    const engine::Image* face =
        hud.PrepareDefenderConfirm ? hud.PrepareDefenderConfirm->Owner().GetComponent<engine::Image>() : nullptr;
    return face != nullptr && face->GetSprite() != hud.DisableConfirmSprite;
}

// The HUD's count of the enemy's population still to come reads 0: every enemy troop is on
// the field (a normal battle; the endless mode hides the count).
bool EnemyAllSent() {
    const engine::Text* remain = BattleUIController::One->EnemySpaceRemainText;
    return remain && remain->Owner().ActiveInHierarchy() && remain->GetText() == "0";
}

// The button counts as usable when its image has no material of its own and its mask is hidden; a
// missing button or image counts as not usable.
bool UpgradeButtonActive() {
    const BattleUIController& hud = *BattleUIController::One;
    const engine::Image* face = hud.UpdateButton ? hud.UpdateButton->Owner().GetComponent<engine::Image>() : nullptr;
    return face != nullptr && face->GetMaterial() == nullptr && !IsWidgetShown(hud.UpdateMask);
}

}  // namespace

float AutoPlayer::_now() const { return BattleController::One->GetBattlePass(); }

void AutoPlayer::Frame() {
    // The null checks stand before _now(), which goes through BattleController::One.
    if (!BaseManager::One || !BattleController::One || !TroopListController::One || !BattleUIController::One ||
        BaseManager::One->IsBaseDead() || _now() < _nextGesture) {
        return;
    }
    // The gap starts only after a step that did something. When _act() finds nothing to do, the
    // next frame looks again at once.
    if (_act()) {
        _nextGesture = _now() + kActionGap;
    }
}

bool AutoPlayer::_act() {
    return _continueBombardment() || _continuePlacement() || _continuePress() || _continueOrder() ||
           _callSupports() || _placeDefence() || _train() || _sendToForts() || _focusFire() ||
           _huntStragglers() || _upgradeVeteran();
}

// ---- work under way ----

bool AutoPlayer::_continueBombardment() {
    // Once the support's button has been pressed, BaseManager holds the waiting support until a
    // target is given. While it does, this method returns true on every path and so keeps the
    // other work from touching the ground.
    const SupportInfo* waiting = BaseManager::One->GetPrepareSupportInfo();
    if (waiting == nullptr) {
        return false;
    }
    // Reach::Slid is progress as well: the support stays waiting and the same point is tapped
    // again on the next pass. Only Out makes the method look for another target.
    if (TouchHand::TapGround(_bombardPoint) != TouchHand::Reach::Out) {
        return true;
    }
    // The target went out of reach: the enemy closest to the base is the next best one.
    if (const TroopEntity* threat = NearestTo(Enemies(), BaseManager::One->GetBasePosition())) {
        _bombardPoint = threat->GetPosition();
        if (TouchHand::TapGround(_bombardPoint) != TouchHand::Reach::Out) {
            return true;
        }
    }
    // Nothing to aim at: the waiting button calls the bombardment off. Until then every other
    // tap on the ground would fire it, so nothing else is done.
    if (!_pressing) {
        // A press already under way is left alone, since starting it over would reset its gesture
        // count and it could go on without end.
        _press = {SupportItem(waiting->ID), kSupportTab, 0};
        _pressing = true;
    }
    _continuePress();
    return true;
}

bool AutoPlayer::_continuePlacement() {
    BaseManager& base = *BaseManager::One;
    // Until the building appears the method returns false, so that _continuePress() further down
    // the chain can press its button.
    if (!base.IsPrepareDefender()) {
        _placing = _placing && _pressing;  // the building's button may be still to press
        return false;
    }
    const BattleUIController& hud = *BattleUIController::One;
    // A building that _placeDefence() did not ask for is called off at once. For its own, the pass
    // is counted here, after the _placing test, so the 15th pass or the sixth failed spot ends the
    // placement and kPlacementRetry holds back the next one.
    if (!_placing || ++_placementGestures > kMaxPlacementGestures || _placementAttempt >= kPlacementAttempts) {
        TouchHand::TapButton(hud.PrepareDefenderCancal);
        _placing = false;
        _nextPlacement = _now() + kPlacementRetry;
        return true;
    }
    const engine::Vector3 spot = _defenceSpot(_placementIndex, _placementAttempt);
    const engine::Vector3 standing = base.GetPrepareDefenderPosition();
    // The height is left out because spots lie at y = 0: a building on ground 2 units high could
    // otherwise never come within 1.5 of its spot.
    if (glm::distance(engine::Vector3(standing.x, 0, standing.z), spot) > kPlacedCloseEnough) {
        if (TouchHand::DragPlacedBuilding(standing, spot) == TouchHand::Reach::Out) {
            ++_placementAttempt;
        }
        return true;
    }
    if (!ConfirmAllowed()) {
        ++_placementAttempt;  // no room here: another spot
        return true;
    }
    if (TouchHand::TapButton(hud.PrepareDefenderConfirm)) {
        // Clearing _placing ends the work here; a building still being prepared on the next pass
        // is then called off by the test above. The index moves on so that the next building
        // starts from another side step.
        _placing = false;
        ++_placementIndex;
    } else {
        ++_placementAttempt;
    }
    return true;
}

// Returns true only if the list is already open. Otherwise it taps one button toward it, reports
// in `tapped` whether that worked, and leaves the check to the next pass. With the selection panel
// open the way leads over the base button, else over the troop panel button.
bool AutoPlayer::_troopListShown(bool& tapped) const {
    const BattleUIController& hud = *BattleUIController::One;
    tapped = false;
    if (hud.TroopListPanel && hud.TroopListPanel->ActiveInHierarchy()) {
        return true;
    }
    if (hud.TroopSelectPanel && hud.TroopSelectPanel->ActiveInHierarchy()) {
        tapped = TouchHand::TapButton(hud.BaseButton);
    } else {
        tapped = TouchHand::TapButton(hud.TroopPanelButton);
    }
    return false;
}

// Does one stage per call: open the list, switch to the tab, slide the strip, tap the button. Each
// stage is judged from what the HUD shows, so a press resumes correctly wherever it stands. A call
// counts as a gesture even when its tap misses, which bounds a press that gets nowhere.
bool AutoPlayer::_continuePress() {
    if (!_pressing) {
        return false;
    }
    TroopItem* item = _press.item.Get();
    if (item == nullptr || ++_press.gestures > kMaxPressGestures) {
        _pressing = false;
        return false;
    }
    bool tapped = false;
    if (!_troopListShown(tapped)) {
        return tapped;
    }
    if (TroopListController::One->CurrentBID() != _press.tab) {
        return TouchHand::TapButton(TabButton(_press.tab));
    }
    if (!TouchHand::CanTap(item->Produce) && TouchHand::SlideStripTo(item->Produce) == TouchHand::Reach::Slid) {
        return true;  // the button comes into the strip's view: tap it at the next gesture
    }
    // The press is over whether or not this tap lands; a miss is not repeated, and the decisions
    // may choose anew.
    _pressing = false;
    if (!TouchHand::TapButton(item->Produce)) {
        return false;
    }
    // Only a tap that landed is counted. The tally steers _placeDefence() and _bestTrainable()
    // toward troops pressed less often; an item without troop data leaves it alone.
    if (const TroopInfo* info = item->GetTroopInfo()) {
        ++_ordered[info->TID];
    }
    return true;
}

// Works on the front order until one gesture is made: first select the unit, then on a later pass
// touch the target. Orders that have become pointless are dropped within the same call, so the
// method returns false only with an empty queue. New decisions about units therefore wait until
// all queued orders are done.
bool AutoPlayer::_continueOrder() {
    while (!_orders.empty()) {
        // A reference into the queue: after pop_front() it is dangling, so everything needed from
        // the order must be read before.
        UnitOrder& order = _orders.front();
        TroopEntity* unit = order.unit.Get();
        TroopEntity* target = order.target.Get();
        const bool targetGone = order.kind == UnitOrder::Kind::Attack && (target == nullptr || target->IsDead());
        if (unit == nullptr || unit->IsDead() || targetGone || ++order.gestures > kMaxOrderGestures) {
            _orders.pop_front();
            continue;
        }
        _lastOrder[Key(*unit)] = _now();
        // The touch that follows acts on the selected unit, so the selection is checked on every
        // pass and made again if it was lost in between.
        if (BaseManager::One->GetSelectedEntity() != unit) {
            if (TouchHand::TapUnit(*unit) == TouchHand::Reach::Out) {
                _orders.pop_front();
                continue;
            }
            return true;
        }
        TouchHand::Reach reach = TouchHand::Reach::Out;
        switch (order.kind) {
            case UnitOrder::Kind::Move:
                reach = TouchHand::TapGround(order.point);
                break;
            case UnitOrder::Kind::Attack:
                reach = TouchHand::TapUnit(*target);
                break;
            case UnitOrder::Kind::Upgrade:
                reach = UpgradeButtonActive() && TouchHand::TapButton(BattleUIController::One->UpdateButton)
                            ? TouchHand::Reach::Touched
                            : TouchHand::Reach::Out;
                break;
        }
        // After a slide the order stays in front and is tried again. Touched and Out both remove
        // it, but after Out no gesture was made and the loop goes on to the next order.
        if (reach == TouchHand::Reach::Slid) {
            return true;
        }
        _orders.pop_front();
        if (reach == TouchHand::Reach::Touched) {
            return true;
        }
    }
    return false;
}

void AutoPlayer::_queueOrder(UnitOrder order) {
    // Stamped on queueing, so that a unit waiting its turn does not count as resting;
    // _continueOrder() renews the stamp with each pass on the order.
    if (TroopEntity* unit = order.unit.Get()) {
        _lastOrder[Key(*unit)] = _now();
    }
    _orders.push_back(order);
}

// ---- new decisions ----

bool AutoPlayer::_callSupports() {
    const int funds = BaseManager::One->GetResource();
    for (TroopItem* item : TroopListController::One->TabItems(kSupportTab)) {
        const SupportInfo* info = item->GetSupportInfo();
        engine::Vector3 target{0, 0, 0};
        // _supportHelps() comes last because it scans the units, which is needless for a button
        // that is busy or too dear.
        if (info == nullptr || !ItemIdle(*item) || info->Cost > funds || !_supportHelps(*info, target)) {
            continue;
        }
        // Set before the press, because _continueBombardment() aims here as soon as the support
        // waits for its target. For the other supports the point stays at the origin and is not
        // used.
        _bombardPoint = target;
        _press = {item, kSupportTab, 0};
        _pressing = true;
        return _continuePress();
    }
    return false;
}

// Tells whether the support would do something useful now. Only the bombardment writes `target`,
// and only when the answer is true.
bool AutoPlayer::_supportHelps(const SupportInfo& info, engine::Vector3& target) const {
    const BaseManager& base = *BaseManager::One;
    const std::vector<TroopEntity*> enemies = Enemies();
    switch (info.TID) {
        case SupportController::STIDSpace:
            // True with less than 2 free: at 19 of 20 used, 21 > 20 holds; at 18 used, 20 > 20
            // does not.
            return base.GetCurrentSpace() + 2 > base.GetTotalSpace();
        case SupportController::STIDResource:
            return base.GetResource() < kLowFunds;
        case SupportController::STIDIgnoreBase: {
            const TroopEntity* home = OwnBase();
            return home && HealthShare(*home) < kHurtBase && CountNear(enemies, home->GetPosition(), kThreatRadius) > 0;
        }
        case SupportController::STIDSoldierRestore:
            return CountHurt(OwnUnits(true), kHurtUnit, IsInfantry) >= kHurtUnitsForRepair;
        case SupportController::STIDTankRestore:
            return CountHurt(OwnUnits(true), kHurtUnit, IsVehicle) >= kHurtUnitsForRepair;
        case SupportController::STIDBuildingRestore:
            return CountHurt(OwnUnits(false), kHurtBuilding, IsBuilding) >= 1;
        case SupportController::STIDAttack:
            // Looks within 33 units, one and a half times the threat radius, so the call comes
            // before the enemies reach the base.
            return CountNear(enemies, base.GetBasePosition(), kThreatRadius * 1.5f) >= kEnemiesForRally &&
                   !OwnUnits(true).empty();
        case SupportController::STIDCallSupport:
            return _bombardmentTarget(info, target);
        default:
            return false;  // a support without an effect is not worth a tap
    }
}

bool AutoPlayer::_bombardmentTarget(const SupportInfo& info, engine::Vector3& target) const {
    const std::vector<TroopEntity*> enemies = Enemies();
    std::vector<TroopEntity*> own = OwnUnits(true);
    const std::vector<TroopEntity*> buildings = OwnUnits(false);
    own.insert(own.end(), buildings.begin(), buildings.end());
    // Only enemy positions are tried as centres, and the enemy at the centre counts as hit. With a
    // Scope of 6 and a Range of 4, reach is 10: three enemies within 10 are needed, no own unit
    // within 12, and the base more than 14 away. OwnUnits() leaves the base out, hence its
    // separate test.
    const float reach = info.Scope + info.Range;
    // One below the minimum, so the first point with three hits passes the "greater than" test.
    // Later points must hit more to replace it.
    int best = kEnemiesForBombardment - 1;
    for (const TroopEntity* enemy : enemies) {
        const engine::Vector3 point = enemy->GetPosition();
        const int hit = CountNear(enemies, point, reach);
        const bool safe = CountNear(own, point, reach + 2) == 0 &&
                          glm::distance(point, BaseManager::One->GetBasePosition()) > reach + 4;
        if (hit > best && safe) {
            best = hit;
            target = point;
        }
    }
    return best >= kEnemiesForBombardment;
}

bool AutoPlayer::_placeDefence() {
    // One building from the start and one more every 80 s: at 170 s that is 1 + 2 = 3, and from
    // 240 s on the limit of 4 holds. Living buildings are compared with it, so a lost one is
    // replaced.
    const int wanted = std::min(kMostDefences, 1 + static_cast<int>(_now() / kDefencePeriod));
    if (_now() < _nextPlacement || static_cast<int>(OwnUnits(false).size()) >= wanted) {
        return false;
    }
    const int funds = BaseManager::One->GetResource();
    TroopItem* choice = nullptr;
    for (TroopItem* item : TroopListController::One->TabItems(TroopEntity::BIDDefender)) {
        const TroopInfo* info = item->GetTroopInfo();
        if (!info || !ItemIdle(*item) || info->Cost > funds ||
            BaseManager::One->GetCurrentSpace() + info->Space > BaseManager::One->GetTotalSpace()) {
            continue;
        }
        // Takes the kind ordered least so far, the earlier item on a tie. Indexing adds a zero
        // entry for a kind not seen before.
        if (choice == nullptr || _ordered[info->TID] < _ordered[choice->GetTroopInfo()->TID]) {
            choice = item;
        }
    }
    if (choice == nullptr) {
        return false;
    }
    _press = {choice, TroopEntity::BIDDefender, 0};
    _pressing = true;
    // Marks the coming building as this player's own; without it _continuePlacement() would call
    // it off as soon as it appeared.
    _placing = true;
    _placementAttempt = 0;
    _placementGestures = 0;
    return _continuePress();
}

engine::Vector3 AutoPlayer::_defenceSpot(int index, int attempt) const {
    const engine::Vector3 home = BaseManager::One->GetBasePosition();
    // The enemy comes from the far side of the map: toward the map's middle, the world origin.
    engine::Vector3 ahead(-home.x, 0, -home.z);
    ahead = glm::length(ahead) > 1e-3f ? glm::normalize(ahead) : engine::Vector3(0, 0, 1);
    const engine::Vector3 side(ahead.z, 0, -ahead.x);
    static constexpr float kSideSteps[] = {0, -14, 14, -5, 5, -9};
    const int slot = (index + attempt) % static_cast<int>(std::size(kSideSteps));
    const float forward = kDefenceDistance + 2.5f * static_cast<float>(attempt % 3);
    return engine::Vector3(home.x, 0, home.z) + ahead * forward + side * kSideSteps[slot];
}

// Finds the idle item of a tab that fits the free space and was ordered least; every earlier order
// adds 0.5. Cost is ignored on purpose here, since _train() decides whether to save for it.
// `score` is written only when an item is returned.
TroopItem* AutoPlayer::_bestTrainable(int tab, float& score) const {
    TroopItem* best = nullptr;
    for (TroopItem* item : TroopListController::One->TabItems(tab)) {
        const TroopInfo* info = item->GetTroopInfo();
        if (!info || !ItemIdle(*item) ||
            BaseManager::One->GetCurrentSpace() + info->Space > BaseManager::One->GetTotalSpace()) {
            continue;
        }
        const auto ordered = _ordered.find(info->TID);
        const float itemScore = 0.5f * static_cast<float>(ordered == _ordered.end() ? 0 : ordered->second);
        if (best == nullptr || itemScore < score) {
            best = item;
            score = itemScore;
        }
    }
    return best;
}

bool AutoPlayer::_train() {
    int army[3] = {0, 0, 0};
    for (const TroopEntity* unit : OwnUnits(true)) {
        // Needs the BIDs of the three mobile kinds to be 0, 1 and 2, in the order of kArmyShare;
        // OwnUnits(true) lets no other kind through.
        ++army[unit->GetBID()];
    }
    const BaseManager& base = *BaseManager::One;
    TroopItem* choice = nullptr;
    float choiceScore = 0;
    for (int tab = 0; tab < 3; ++tab) {
        float score = 0;
        TroopItem* item = _bestTrainable(tab, score);
        if (item == nullptr) {
            continue;
        }
        // The lowest score wins. With 4 infantry, 2 armoured vehicles and 2 tanks the terms are 5
        // / 0.4 = 12.5, 3 / 0.3 = 10 and 10, so before the order counts are added a vehicle comes
        // ahead of infantry. The +1 keeps the shares in play while the army is empty.
        score += static_cast<float>(army[tab] + 1) / kArmyShare[tab];
        if (choice == nullptr || score < choiceScore) {
            choice = item;
            choiceScore = score;
        }
    }
    if (choice == nullptr) {
        return false;
    }
    const int cost = choice->GetTroopInfo()->Cost;
    if (cost > base.GetResource()) {
        // Save for it when the income brings it soon; else train the cheapest thing at hand.
        if (base.GetResource() + base.GetEarning() * kSavingSeconds >= cost) {
            // At a cost of 200, funds of 120 and an income of 10 a second, 120 + 80 reaches 200,
            // so nothing is trained now.
            return false;
        }
        choice = nullptr;
        // Takes the first idle item, in tab order, that funds and space allow. The break leaves
        // only the inner loop, so the outer condition has to end the search.
        for (int tab = 0; tab < 3 && choice == nullptr; ++tab) {
            for (TroopItem* item : TroopListController::One->TabItems(tab)) {
                const TroopInfo* info = item->GetTroopInfo();
                if (info && ItemIdle(*item) && info->Cost <= base.GetResource() &&
                    base.GetCurrentSpace() + info->Space <= base.GetTotalSpace()) {
                    choice = item;
                    break;
                }
            }
        }
        if (choice == nullptr) {
            return false;
        }
    }
    _press = {choice, choice->GetTroopInfo()->BID, 0};
    _pressing = true;
    return _continuePress();
}

// Units without an entry in _lastOrder have had no order yet and count as rested.
std::vector<TroopEntity*> AutoPlayer::_restingUnits(float restSeconds) const {
    std::vector<TroopEntity*> resting;
    for (TroopEntity* unit : OwnUnits(true)) {
        const auto last = _lastOrder.find(Key(*unit));
        if (last == _lastOrder.end() || _now() - last->second > restSeconds) {
            resting.push_back(unit);
        }
    }
    return resting;
}

bool AutoPlayer::_sendToForts() {
    const std::vector<TroopEntity*> army = OwnUnits(true);
    if (army.size() < kArmyForForts) {
        return false;
    }
    for (const FortEntity* fort : BaseManager::One->GetForts()) {
        const engine::Vector3 position = fort->Owner().GetTransform().Position();
        // A fort already held, or with an own mobile unit within twice its scope, needs nobody
        // sent.
        if (fort->IsHold() || CountNear(army, position, fort->GetScope() * 2) > 0) {
            continue;
        }
        std::vector<TroopEntity*> resting = _restingUnits(kOrderRest);
        if (resting.size() < 2) {
            return false;
        }
        // Two units go, the nearest first. The size check above guarantees both, and erasing the
        // chosen one keeps it from being picked twice.
        for (int i = 0; i < 2; ++i) {
            TroopEntity* unit = NearestTo(resting, position);
            resting.erase(std::find(resting.begin(), resting.end(), unit));
            UnitOrder order;
            order.kind = UnitOrder::Kind::Move;
            order.unit = unit;
            order.point = {position.x, 0, position.z};
            _queueOrder(order);
        }
        return _continueOrder();
    }
    return false;
}

bool AutoPlayer::_focusFire() {
    if (_now() < _nextFocusFire) {
        return false;
    }
    _nextFocusFire = _now() + kFocusFirePeriod;
    const engine::Vector3 home = BaseManager::One->GetBasePosition();
    TroopEntity* threat = NearestTo(Enemies(), home);
    if (threat == nullptr || glm::distance(threat->GetPosition(), home) > kThreatRadius) {
        return false;
    }
    std::vector<TroopEntity*> shooters;
    for (TroopEntity* unit : _restingUnits(kActionGap)) {
        const bool inReach = glm::distance(unit->GetPosition(), threat->GetPosition()) < unit->GetRange() * 1.5f;
        if (inReach && unit->GetFireTarget() != threat) {
            shooters.push_back(unit);
        }
    }
    _orderAttacks(std::move(shooters), *threat, kFocusFireUnits);
    return _continueOrder();
}

void AutoPlayer::_orderAttacks(std::vector<TroopEntity*> candidates, TroopEntity& target, int count) {
    for (int i = 0; i < count && !candidates.empty(); ++i) {
        TroopEntity* unit = NearestTo(candidates, target.GetPosition());
        candidates.erase(std::find(candidates.begin(), candidates.end(), unit));
        UnitOrder order;
        order.kind = UnitOrder::Kind::Attack;
        order.unit = unit;
        order.target = &target;
        _queueOrder(order);
    }
}

std::vector<TroopEntity*> AutoPlayer::_standingEnemies() {
    std::map<uint64_t, Standing> seen;
    std::vector<TroopEntity*> standing;
    for (TroopEntity* enemy : Enemies()) {
        const uint64_t key = Key(*enemy);
        const auto known = _enemyStanding.find(key);
        Standing place{enemy->GetPosition(), _now()};
        if (known != _enemyStanding.end() &&
            glm::distance(known->second.place, place.place) <= kStragglerDrift) {
            place = known->second;
        }
        if (_now() - place.since >= kStragglerSeconds) {
            standing.push_back(enemy);
        }
        seen.emplace(key, place);
    }
    _enemyStanding = std::move(seen);  // the dead are forgotten
    return standing;
}

bool AutoPlayer::_huntStragglers() {
    if (_now() < _nextHunt) {
        return false;
    }
    _nextHunt = _now() + kHuntPeriod;
    // Before the enemy has sent everything, the army's place is at home.
    const std::vector<TroopEntity*> standing = _standingEnemies();
    if (!EnemyAllSent() || _enemyStanding.size() > kMostStragglers) {
        return false;
    }
    const engine::Vector3 home = BaseManager::One->GetBasePosition();
    std::vector<TroopEntity*> stragglers;
    for (TroopEntity* enemy : standing) {
        // Nearer ones are the focused fire's; one that fires has found its fight.
        if (glm::distance(enemy->GetPosition(), home) > kThreatRadius && enemy->GetFireTarget() == nullptr) {
            stragglers.push_back(enemy);
        }
    }
    TroopEntity* straggler = NearestTo(stragglers, home);
    if (straggler == nullptr) {
        return false;
    }
    // Those already after it, or about to be, count toward the party.
    const std::vector<TroopEntity*> army = OwnUnits(true);
    const auto after = [straggler](const TroopEntity* unit) {
        return unit->GetManualFireTarget() == straggler;
    };
    const auto ordered = [straggler](const UnitOrder& order) { return order.target.Get() == straggler; };
    const int party = static_cast<int>(std::count_if(army.begin(), army.end(), after) +
                                       std::count_if(_orders.begin(), _orders.end(), ordered));
    std::vector<TroopEntity*> hunters = _restingUnits(kOrderRest);
    std::erase_if(hunters, after);
    _orderAttacks(std::move(hunters), *straggler, kHuntUnits - party);
    return _continueOrder();
}

bool AutoPlayer::_upgradeVeteran() {
    const std::vector<TroopEntity*> army = OwnUnits(true);
    if (_now() < _nextUpgrade || army.size() < kArmyForUpgrades) {
        return false;
    }
    // The period starts with the search, whether or not a veteran is found. At most one upgrade is
    // ordered each time, and one costing 100 needs funds of 250.
    _nextUpgrade = _now() + kUpgradePeriod;
    for (TroopEntity* unit : army) {
        const bool veteran = unit->GetCurrentExperience() > 0 && unit->CanUpdate() && !unit->IsUpdating();
        if (veteran && BaseManager::One->GetResource() >= unit->GetUpdateCost() + kUpgradeReserve) {
            UnitOrder order;
            order.kind = UnitOrder::Kind::Upgrade;
            order.unit = unit;
            _queueOrder(order);
            return _continueOrder();
        }
    }
    return false;
}
