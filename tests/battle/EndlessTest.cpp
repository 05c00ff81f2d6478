// The endless mode: numbered waves at random intervals, indexed by wave number, the last
// configured wave repeating for ever, and no budget that could ever run out.

#include "battle/BattleController.h"
#include "battle/EndlessBarracksManager.h"
#include "support/BattleFixture.h"

#include <cmath>

namespace battle_test {
namespace {

/// The fixture's endless waves: 1 (space 3, 10 to 14 s), 2 (space 5, 20 s), 3 (space 8, 30 s).
class EndlessTest : public BattleFixture {
protected:
    void SetUp() override {
        StartBattle(RunState::LoadEndlessBattle);
        endless = dynamic_cast<EndlessBarracksManager*>(BattleController::One->GetBarracksManager());
        ASSERT_NE(endless, nullptr) << "the endless states make the endless barracks";
    }

    /// [s] from now until the next wave is due.
    float UntilNextWave() const { return endless->GetNextProduce() - BattleController::One->GetBattlePass(); }

    EndlessBarracksManager* endless = nullptr;
};

TEST_F(EndlessTest, TheFirstWaveIsDueAfterTheStartDelayAndTheBudgetNeverEnds) {
    EXPECT_EQ(endless->GetRemainSpace(), 99999);
    EXPECT_TRUE(endless->CanProduce());
    EXPECT_FALSE(endless->NeedNormalProduce());
    EXPECT_FALSE(endless->NeedShowHand());
    EXPECT_EQ(endless->GetWaveIndex(), 1);
    RunSeconds(9.9f);
    EXPECT_FALSE(endless->NeedRaidProduce());
    RunSeconds(0.2f);
    EXPECT_TRUE(endless->NeedRaidProduce());
}

TEST_F(EndlessTest, WavesFollowTheirRecordsAndTheLastOneRepeats) {
    struct Expected {
        int space;
        float minPause;
        float maxPause;
        int nextIndex;
    };
    const Expected waves[] = {{3, 10, 14, 2}, {5, 20, 20, 3}, {8, 30, 30, 3}, {8, 30, 30, 3}};
    int sent = 0;
    for (const Expected& wave : waves) {
        log.Clear();
        endless->ProduceRaidTroops();
        EXPECT_EQ(log.CountStartingWith("prodiuce space = " + std::to_string(wave.space) + " , troops = "),
                  1);
        EXPECT_EQ(endless->GetWaveIndex(), wave.nextIndex);
        EXPECT_EQ(endless->GetWavesSent(), ++sent) << "the count goes on past the last configured wave";
        EXPECT_FALSE(endless->NeedRaidProduce());
        EXPECT_GE(UntilNextWave(), wave.minPause - 0.001f);
        EXPECT_LE(UntilNextWave(), wave.maxPause + 0.001f);
        EXPECT_NEAR(UntilNextWave(), std::round(UntilNextWave()), 0.001f) << "whole seconds";
        RunSeconds(0.5f);
    }
    RunSeconds(31);
    EXPECT_TRUE(endless->NeedRaidProduce());
    // Usage statistics hear the number of the next wave after each wave.
    const std::string statistics = testing_support::ReadFile(data.Path() / "statistics.jsonl");
    for (const char* wave : {"2", "3"}) {
        EXPECT_NE(statistics.find(std::string(R"({"event":"setUser","user":")") + wave + "\"}"),
                  std::string::npos);
    }
    EXPECT_EQ(endless->GetRemainSpace(), 99999) << "delivered troops spend nothing that counts";
}

}  // namespace
}  // namespace battle_test
