// The player's economy: starting funds and limit, the income tick, orders with their refusals,
// cancels and refunds, and the population a unit holds from its order to its death.

#include "battle/BaseManager.h"
#include "battle/BattleController.h"
#include "support/BattleFixture.h"
#include "tables/InfoManager.h"
#include "units/TroopEntity.h"

namespace battle_test {
namespace {

class EconomyTest : public BattleFixture {};

TEST_F(EconomyTest, StageAndRankSetTheStartingFundsLimitAndIncome) {
    StartBattle();
    const BaseManager& base = *BaseManager::One;
    EXPECT_EQ(base.GetResource(), 150);  // stage 100 + rank 50
    EXPECT_EQ(base.GetTotalSpace(), 25);  // stage 20 + rank 5
    EXPECT_EQ(base.GetEarning(), 5);
    EXPECT_EQ(base.GetCurrentSpace(), 0);
    ASSERT_NE(base.GetBase(), nullptr);
    EXPECT_EQ(base.GetBase()->Name(), "MyBase");
    EXPECT_EQ(base.GetBasePosition(), kBasePosition);
    EXPECT_EQ(base.GetCurrentHP(), 600) << "map 500 + rank 100";
    EXPECT_EQ(base.GetForts().size(), 1u);
}

}  // namespace
}  // namespace battle_test
