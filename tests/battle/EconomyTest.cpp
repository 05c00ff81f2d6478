// The player's economy: starting funds and limit, the income tick, orders with their refusals,
// cancels and refunds, delivery, and the population a unit holds from its order to its death.

#include "battle/BaseManager.h"
#include "battle/BattleController.h"
#include "battle/FortEntity.h"
#include "support/BattleFixture.h"
#include "tables/TroopInfo.h"
#include "units/ArmoredEntity.h"
#include "units/TroopEntity.h"

#include <cmath>

namespace battle_test {
namespace {

// Orders, cancels, deliveries, deaths and upgrades are played against a started battle, with funds
// and population checked after the steps. An order takes both when it is charged; delivery brings
// the unit in without taking population again, and a cancel or the unit's death releases it. The
// state lives in the shared BaseManager and BattleController, so SetUp starts a battle for each
// test. Income keeps coming as game time passes, so a test that runs the clock has to allow for
// it.
class EconomyTest : public BattleFixture {
protected:
    void SetUp() override { StartBattle(); }

    /// Brings the funds to exactly `funds`.
    static void SetFunds(int funds) {
        // The difference is negative when the funds must fall: going from 150 to 10 adds -140.
        BaseManager::One->AddResource(funds - BaseManager::One->GetResource());
    }

    /// Pays for `count` orders of `troopId`; false when one is refused.
    static bool Order(int troopId, int count = 1) {
        for (int i = 0; i < count; ++i) {
            // The check is repeated for each order, because the ones before it have already used
            // funds and population. After a refusal, the orders already charged stay charged.
            if (!BaseManager::One->CanProduce(troopId)) {
                return false;
            }
            BaseManager::One->ProduceCharge(troopId, 0);
        }
        return true;
    }
};

TEST_F(EconomyTest, StageAndRankSetTheStartingFundsLimitAndBase) {
    const BaseManager& base = *BaseManager::One;
    EXPECT_EQ(base.GetResource(), 150);   // stage 100 + rank 50
    EXPECT_EQ(base.GetTotalSpace(), 25);  // stage 20 + rank 5
    EXPECT_EQ(base.GetEarning(), 5);      // stage 3 + rank 2
    EXPECT_EQ(base.GetCurrentSpace(), 0);
    // A fatal check, because the next line dereferences the base.
    ASSERT_NE(base.GetBase(), nullptr);
    EXPECT_EQ(base.GetBase()->Name(), "MyBase");
    EXPECT_EQ(base.GetBasePosition(), kBasePosition);
    EXPECT_EQ(base.GetCurrentHP(), 600) << "map 500 + rank 100";
    EXPECT_FALSE(base.IsBaseDead());
    ASSERT_EQ(base.GetForts().size(), 1u);
    EXPECT_EQ(base.GetForts()[0]->Owner().Name(), "Fort_0");
    EXPECT_EQ(BattleController::One->GetAllToops().size(), 1u) << "the base is registered";
}

TEST_F(EconomyTest, IncomeIsPaidOnceThePassedTimeExceedsOneSecond) {
    // Steps of 0.02 s summed in floats: the difference first exceeds 1.0 at the 51st step, and
    // the next tick counts from that step's time, so ticks come at steps 51, 102, 153.
    const BaseManager& base = *BaseManager::One;
    std::vector<long> tickSteps;
    int funds = base.GetResource();
    while (tickSteps.size() < 3) {
        // Single steps let the loop see the exact step at which the funds change.
        Steps(1);
        if (base.GetResource() != funds) {
            EXPECT_EQ(base.GetResource() - funds, 5) << "one tick per step";
            funds = base.GetResource();
            // The pass time is a sum of floats, so the quotient is only close to a whole number;
            // 1.02 / 0.02 is rounded to step 51.
            tickSteps.push_back(std::lround(base.GetPassTime() / 0.02f));
        }
    }
    EXPECT_EQ(tickSteps, (std::vector<long>{51, 102, 153}));
}

TEST_F(EconomyTest, OrdersNeedFundsAndPopulationAndMayUseThemUpExactly) {
    // Infantry: cost 10, population 2; limit 25.
    SetFunds(10);
    EXPECT_TRUE(Order(kInfantry)) << "funds equal to the cost";
    EXPECT_EQ(BaseManager::One->GetResource(), 0);
    // The funds are now 0, so the refusal is for money, although 23 of the 25 population are still
    // free.
    EXPECT_FALSE(BaseManager::One->CanProduce(kInfantry));
    EXPECT_TRUE(log.Contains("need more resourece"));

    SetFunds(1000);
    // The order above still holds its 2, so these 11 bring the total to 12 units.
    EXPECT_TRUE(Order(kInfantry, 11)) << "12 x 2 = 24 of 25";
    // Clearing the log makes sure the message checked next comes from this refusal.
    log.Clear();
    EXPECT_FALSE(Order(kInfantry)) << "26 > 25";
    EXPECT_TRUE(log.Contains("need more space"));
    EXPECT_EQ(BaseManager::One->GetResource(), 1000 - 110) << "a refusal for population keeps the funds";

    BaseManager::One->AddStageSpaceLimit(1);
    EXPECT_TRUE(Order(kInfantry)) << "24 + 2 = 26 reaches the raised limit exactly";
    EXPECT_EQ(BaseManager::One->GetCurrentSpace(), 26);
}

TEST_F(EconomyTest, ChargeRefusesLikeTheCheckAndCancelGivesEverythingBack) {
    SetFunds(5);
    // The charge is called without asking CanProduce first, so its own check has to refuse.
    BaseManager::One->ProduceCharge(kInfantry, 5);
    EXPECT_EQ(BaseManager::One->GetResource(), 5) << "nothing charged without the funds";
    EXPECT_EQ(BaseManager::One->GetCurrentSpace(), 0);

    SetFunds(100);
    ASSERT_TRUE(Order(kTank));
    // The tank costs 40 and takes 4 population.
    EXPECT_EQ(BaseManager::One->GetResource(), 60);
    EXPECT_EQ(BaseManager::One->GetCurrentSpace(), 4);
    RunSeconds(3);
    // Income paid during the 3 s is measured rather than assumed, so the check after the cancel
    // tests the refund alone: with 10 of income, 70 must become 110.
    const int income = BaseManager::One->GetResource() - 60;
    BaseManager::One->ProduceCancel(kTank);
    EXPECT_EQ(BaseManager::One->GetResource(), 100 + income);
    EXPECT_EQ(BaseManager::One->GetCurrentSpace(), 0);
}

TEST_F(EconomyTest, DeliveredUnitKeepsItsPopulationUntilItDies) {
    ASSERT_TRUE(Order(kInfantry));
    // Only the base is registered so far, so the count is 1 before delivery and 2 after it.
    const size_t before = BattleController::One->GetAllToops().size();
    BaseManager::One->ProduceNow(Troop(kInfantry));
    ASSERT_EQ(BattleController::One->GetAllToops().size(), before + 1);
    TroopEntity* unit = BattleController::One->GetAllToops().back();
    EXPECT_NE(dynamic_cast<ArmoredEntity*>(unit), nullptr) << "a one-part infantry unit";
    EXPECT_TRUE(unit->IsMy());
    EXPECT_EQ(unit->GetPosition(), kBasePosition);
    EXPECT_EQ(unit->Owner().Name(), "1_entity_1");
    EXPECT_EQ(BaseManager::One->GetTroopEntities().back(), unit);
    EXPECT_EQ(BaseManager::One->GetCurrentSpace(), 2) << "reserved at the order, not again at delivery";
    // Delivery also sends the unit on its way, and both path messages must appear within these two
    // steps.
    Steps(2);
    EXPECT_TRUE(log.Contains("ready move in path"));
    EXPECT_TRUE(log.Contains("cal move in path"));

    unit->Dead();
    EXPECT_EQ(BaseManager::One->GetCurrentSpace(), 0);
    // The one entry left is the base, which is also in the troop list.
    EXPECT_EQ(BaseManager::One->GetTroopEntities().size(), 1u);
    // A repeated death must not release the 2 population a second time.
    unit->Dead();
    EXPECT_EQ(BaseManager::One->GetCurrentSpace(), 0) << "released population never goes below 0";
}

TEST_F(EconomyTest, AnOrderTheFactoryCannotBuildIsRefunded) {
    // Record 4 names a third part without a second.
    ASSERT_TRUE(Order(kBrokenRecord));
    // The broken record passes the check and is charged like any other, 30 funds and 3 population;
    // the failure shows only at delivery.
    EXPECT_EQ(BaseManager::One->GetResource(), 120);
    EXPECT_EQ(BaseManager::One->GetCurrentSpace(), 3);
    BaseManager::One->ProduceNow(Troop(kBrokenRecord));
    // The failed delivery gives back the full 30, and the next lines check that the population is
    // released and no unit is registered.
    EXPECT_EQ(BaseManager::One->GetResource(), 150);
    EXPECT_EQ(BaseManager::One->GetCurrentSpace(), 0);
    EXPECT_EQ(BattleController::One->GetAllToops().size(), 1u);
    EXPECT_EQ(log.CountStartingWith("LoadTroopEntity: troop 4 cannot be built"), 1);
}

TEST_F(EconomyTest, UpgradesAreOfferedByTheNextStarAndPaidEvenIntoDebt) {
    EXPECT_EQ(BaseManager::One->GetUpdateTroopInfo(), nullptr) << "nothing selected";
    TroopEntity* tank = Spawn(kTank, true, engine::Vector3(10, 0, 10));
    // An upgrade is offered for the selected unit, so the tank must be tapped first.
    Tap(tank->GetPosition());
    ASSERT_EQ(BaseManager::One->GetSelectedEntity(), tank);
    // Comparing addresses shows that the offer is the very record Troop returns, not merely one
    // with equal values.
    EXPECT_EQ(BaseManager::One->GetUpdateTroopInfo(), &Troop(kTankStar1));

    // Unlike an order, an upgrade is not refused for lack of funds: 20 - 50 leaves -30.
    SetFunds(20);  // the next star costs 50
    BaseManager::One->StartUpdateTroop();
    EXPECT_EQ(BaseManager::One->GetResource(), -30);
    EXPECT_TRUE(BaseManager::One->IsUpdating());
    // The tank is already upgrading, so this call must not charge another 50, which would leave
    // -80.
    BaseManager::One->StartUpdateTroop();
    EXPECT_EQ(BaseManager::One->GetResource(), -30) << "one upgrade at a time";

    // Star 1 has no star 2 record: nothing is offered and nothing can be paid for.
    TroopEntity* veteran = Spawn(kTankStar1, true, engine::Vector3(-10, 0, 10));
    // The tap moves the selection from the tank to the veteran, so the calls below concern a unit
    // with no next star.
    Tap(veteran->GetPosition());
    ASSERT_EQ(BaseManager::One->GetSelectedEntity(), veteran);
    EXPECT_EQ(BaseManager::One->GetUpdateTroopInfo(), nullptr);
    BaseManager::One->StartUpdateTroop();
    // The debt is unchanged, which shows that a call with nothing on offer charges nothing.
    EXPECT_EQ(BaseManager::One->GetResource(), -30);
    EXPECT_FALSE(BaseManager::One->IsUpdating());
}

}  // namespace
}  // namespace battle_test
