// The battle's state hash (BattleController::Walk through a StateHash): it stands still while
// nothing changes, and one change to any kind of battle state moves it.

#include "battle/BarracksManager.h"
#include "battle/BaseManager.h"
#include "battle/BattleController.h"
#include "battle/FortEntity.h"
#include "battle/SupportController.h"
#include "engine_interfaces/Random.h"
#include "engine_interfaces/StateVisitor.h"
#include "support/BattleFixture.h"
#include "units/MovableEntity.h"
#include "units/TroopEntity.h"

#include <functional>
#include <string>

namespace battle_test {
namespace {

// Compares hashes of one running battle taken before and after an action. SetUp starts the battle,
// puts a player's tank and a small enemy into it and runs it for a second, and the cases then act
// on these two units or on the battle's managers. The tests compare only values from the same run,
// so no expected hash is written down here.
class StateHashTest : public BattleFixture {
protected:
    void SetUp() override {
        StartBattle();
        mine = Spawn(kTank, true, kBasePosition + engine::Vector3(4, 0, 4));
        enemy = Spawn(kEnemySmall, false, kBarrackPoint);
        RunSeconds(1);
    }

    // Each call walks the battle into a fresh StateHash, so the value depends on the present state
    // and not on earlier calls.
    static uint64_t Hash() {
        engine::StateHash hash;
        BattleController::One->Walk(hash);
        return hash.Value();
    }

    TroopEntity* mine = nullptr;
    TroopEntity* enemy = nullptr;
};

TEST_F(StateHashTest, StandsStillWhileNothingChanges) {
    const uint64_t before = Hash();
    EXPECT_EQ(Hash(), before) << "walking the state must not change it";
    Steps(1);
    EXPECT_NE(Hash(), before) << "a step moves the battle clock at least";
}

TEST_F(StateHashTest, EachKindOfStateMovesIt) {
    // The cases share one battle and nothing is undone between them, so each change comes on top
    // of the ones before it.
    const struct {
        const char* what;
        std::function<void()> change;
    } cases[] = {
        {"hit points", [&] { mine->SetHp(mine->GetCurrentHP() - 1); }},
        {"a fire target", [&] { mine->SetFireTarget(enemy); }},
        {"an ordered target", [&] { mine->SetManualFireTarget(enemy); }},
        {"an invulnerability timer", [&] { mine->IgnoreDamage(5); }},
        {"a restoration", [&] { mine->KeepRestore(0.5f, 4); }},
        {"an attack boost", [&] { mine->AttackAddition(0.25f, 3); }},
        {"an upgrade clock", [&] { mine->StartUpdate(); }},
        {"experience", [&] { mine->AddExperience(1); }},
        {"a waypoint",
         [&] {
             // Add2Path is called through MovableEntity. static_cast makes no check at run time,
             // so the enemy spawned in SetUp has to be of that type.
             static_cast<MovableEntity*>(enemy)->Add2Path({3, 0, 3});
         }},
        {"the funds", [] { BaseManager::One->AddResource(1); }},
        {"the income", [] { BaseManager::One->AddEarning(1); }},
        {"the population limit", [] { BaseManager::One->AddStageSpaceLimit(1); }},
        {"the enemy's budget", [] { BattleController::One->GetBarracksManager()->SpaceRemain -= 1; }},
        {"a support's cool-down", [&] { SupportController::One->CallSupport(Support(kFundsSupport)); }},
        {"a fort's capture", [] { BaseManager::One->GetForts().front()->Hold(); }},
        {"the random generator", [] { engine::Random::Shared().Range(0, 10); }},
    };
    for (const auto& c : cases) {
        // Taken anew for each case, and no step runs before the second hash, so the moving battle
        // clock cannot be what makes the two differ.
        const uint64_t before = Hash();
        c.change();
        EXPECT_NE(Hash(), before) << c.what;
    }
}

}  // namespace
}  // namespace battle_test
