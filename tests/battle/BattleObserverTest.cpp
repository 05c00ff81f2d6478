// What the battle tells its observer: units joining and dying with who hit them last, the hit
// points a shot really took, supports when they take effect (a bombardment once its target is
// tapped), waves ordered and forts taken and lost.

#include "battle/BarracksManager.h"
#include "battle/BaseManager.h"
#include "battle/BattleController.h"
#include "battle/BattleObserver.h"
#include "battle/FortEntity.h"
#include "battle/SupportController.h"
#include "support/BattleFixture.h"
#include "tables/SupportInfo.h"
#include "units/TroopEntity.h"

#include <string>
#include <vector>

namespace battle_test {
namespace {

// Battle events are recorded as text lines and compared with what shots, supports, waves and a
// fort changing hands should report. The log becomes the battle's observer after the start and is
// taken off in TearDown. Units are written by battle number, or as "none" where there is no unit,
// so the lines stay readable after a unit has died. The tests cause events by direct calls, taps
// and passing time, and clear the list where earlier lines would shift the positions they check.
std::string Name(const TroopEntity* unit) {
    return unit == nullptr ? "none" : "#" + std::to_string(unit->GetBattleNumber());
}

// Writes down each event as a line.
class EventLog : public BattleObserver {
public:
    void UnitJoined(const TroopEntity& unit) override { events.push_back("joined " + Name(&unit)); }
    void UnitDamaged(const TroopEntity& unit, const TroopEntity* attacker, int hitPoints) override {
        events.push_back("damaged " + Name(&unit) + " by " + Name(attacker) + " " +
                         std::to_string(hitPoints));
    }
    void UnitDestroyed(const TroopEntity& unit, const TroopEntity* killer) override {
        events.push_back("destroyed " + Name(&unit) + " by " + Name(killer));
    }
    void SupportCalled(const SupportInfo& support) override {
        events.push_back("support " + std::to_string(support.ID));
    }
    void WaveOrdered(int space, int units) override {
        events.push_back("wave " + std::to_string(space) + " " + std::to_string(units));
    }
    void FortTaken(const FortEntity& /*fort*/) override { events.push_back("fort taken"); }
    void FortLost(const FortEntity& /*fort*/) override { events.push_back("fort lost"); }

    std::vector<std::string> events;
};

class BattleObserverTest : public BattleFixture {
protected:
    // The base joins during StartBattle, before the observer is set, so it leaves no line and the
    // lists start with the units a test spawns.
    void SetUp() override {
        StartBattle();
        BattleController::One->SetObserver(&watcher);
    }
    // The battle holds a plain pointer to a member of this fixture, so it must let go before the
    // fixture is destroyed.
    void TearDown() override { BattleController::One->SetObserver(nullptr); }

    EventLog watcher;
};

TEST_F(BattleObserverTest, UnitsJoinTakeTheHitPointsTheyLoseAndDieByWhoHitThemLast) {
    TroopEntity* shooter = Spawn(kInfantry, true, engine::Vector3(0, 0, 0));
    TroopEntity* target = Spawn(kEnemySmall, false, engine::Vector3(5, 0, 0));
    // The names are taken while both units live, so the expected lines need not ask a dead unit
    // for its number.
    const std::string shooterName = Name(shooter);
    const std::string targetName = Name(target);
    // From 50 the first shot leaves 20, the ignored one takes nothing, and the shot of 80 is
    // reported as 20.
    target->SetHp(50);
    target->Damage(30, shooter);
    target->IgnoreDamage(1);
    target->Damage(30, shooter);  // invulnerable: nothing taken, nothing said
    // This runs just past the 1 s of invulnerability; any sooner and the next shot would be
    // ignored too.
    RunSeconds(1.1f);
    target->Damage(80, shooter);  // only the 20 left are taken
    target->Damage(5, shooter);   // nothing left to take
    // Dead takes no killer, so the name in the last line has to come from the attacker remembered
    // from earlier hits.
    target->Dead();
    // The whole list is compared, so a line for either shot that took nothing would fail the test.
    EXPECT_EQ(watcher.events, (std::vector<std::string>{
                                  "joined " + shooterName,
                                  "joined " + targetName,
                                  "damaged " + targetName + " by " + shooterName + " 30",
                                  "damaged " + targetName + " by " + shooterName + " 20",
                                  "destroyed " + targetName + " by " + shooterName,
                              }));
}

TEST_F(BattleObserverTest, ASupportIsToldWhenItTakesEffectAndABombardmentsKillHasNoKiller) {
    TroopEntity* target = Spawn(kTank, false, engine::Vector3(0, 0, 0));  // shells take 2 off a tank
    // With 1 hit point left, a shell that would take 2 must be reported as 1.
    target->SetHp(1);
    // This drops the tank's own joining line, so the funds support is at index 0.
    watcher.events.clear();
    SupportController::One->CallSupport(Support(kFundsSupport));
    // With no target given, the bombardment waits for the tap below.
    SupportController::One->CallSupport(Support(kBombardment), nullptr);
    EXPECT_EQ(watcher.events, std::vector<std::string>{"support " + std::to_string(kFundsSupport)})
        << "a bombardment waiting for its target has not been called yet";
    Tap(engine::Vector3(0, 0, 0));
    const SupportInfo& bombardment = Support(kBombardment);
    // The wait covers the first delay and one interval per shell, with 0.1 s to spare, so the
    // whole salvo has fallen.
    RunSeconds(bombardment.FirstBulletDelay +
               bombardment.BulletInterval * static_cast<float>(bombardment.BulletCount) + 0.1f);
    target->Dead();  // the fixture's units have no behaviour that runs their death
    // This stops the test before the indexing below could run past the end: two supports, one hit
    // and one death make at least 4 lines.
    ASSERT_GE(watcher.events.size(), 4u) << ::testing::PrintToString(watcher.events);
    EXPECT_EQ(watcher.events[1], "support " + std::to_string(kBombardment));
    EXPECT_EQ(watcher.events[2], "damaged " + Name(target) + " by none 1");
    EXPECT_EQ(watcher.events.back(), "destroyed " + Name(target) + " by none");
}

TEST_F(BattleObserverTest, WavesAndFortsAreTold) {
    BattleController::One->GetBarracksManager()->ProduceToops(3);
    ASSERT_FALSE(watcher.events.empty());
    EXPECT_EQ(watcher.events.front(), "wave 3 1") << "one troop of space 3, ordered before it joins";
    watcher.events.clear();

    TroopEntity* unit = Spawn(kInfantry, true, kFortPosition + engine::Vector3(2, 0, 0));
    RunSeconds(2.2f);
    // The unit is moved at once, so the 3.2 s that follow are all spent away from the fort.
    unit->Owner().GetTransform().SetPosition(engine::Vector3(0, 0, 0));
    RunSeconds(3.2f);
    std::vector<std::string> forts;
    for (const std::string& event : watcher.events) {
        // Spawning the unit also writes a joining line, so only the fort lines are kept, in the
        // order they came.
        if (event.starts_with("fort")) {
            forts.push_back(event);
        }
    }
    EXPECT_EQ(forts, (std::vector<std::string>{"fort taken", "fort lost"}));
}

}  // namespace
}  // namespace battle_test
