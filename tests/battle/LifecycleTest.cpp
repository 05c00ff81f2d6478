// One battle from start to clean-up: victory and defeat with the stored stage index (also one
// outside the stage list), battles refused for a missing graph or tree, the destroyed-enemy
// counters, the unit registry and factory, the template cache, the pause while a story shows,
// and a clean-up after which nothing of the battle acts any more.

#include "battle/BarracksManager.h"
#include "battle/BaseManager.h"
#include "battle/BattleController.h"
#include "battle/FortEntity.h"
#include "battle/TimeSequenceController.h"
#include "battle_ui/BattleUIController.h"
#include "engine_interfaces/BehaviorTree.h"
#include "engine_interfaces/Scene.h"
#include "engine_interfaces/Services.h"
#include "engine_interfaces/Settings.h"
#include "engine_interfaces/Time.h"
#include "game_flow/AssetPaths.h"
#include "game_flow/GameController.h"
#include "game_flow/PlayerData.h"
#include "support/BattleFixture.h"
#include "tables/InfoManager.h"
#include "units/ArmoredEntity.h"
#include "units/DefenderEntity.h"
#include "units/MovableEntity.h"
#include "units/TankEntity.h"

#include <algorithm>
#include <fstream>
#include <functional>

namespace battle_test {
namespace {

// Replaces the file's whole content, in binary mode so that line ends are written unchanged. The
// temporary stream closes at the end of the statement, so the text can be read back at once.
void WriteText(const std::filesystem::path& file, const std::string& text) {
    std::ofstream(file, std::ios::binary) << text;
}

// Counts lines that hold the text anywhere, where CountStartingWith looks only at the beginning. A
// line that holds it twice still counts once.
int LinesContaining(const engine::LogCapture& log, const std::string& text) {
    return static_cast<int>(std::count_if(log.Lines().begin(), log.Lines().end(), [&](const auto& line) {
        return line.text.find(text) != std::string::npos;
    }));
}

// The helpers go through the singletons on each call and keep no pointer, so they stay usable
// while a test starts and leaves several battles.
class LifecycleTest : public BattleFixture {
protected:
    static BattleController& battle() { return *BattleController::One; }
    static RunState State() { return GameController::One->CurrentState; }
    static int StageIndex() { return PlayerData::One->GetCurrentStageIndex(); }
};

// Winning moves the index on by one, modulo the two stages: 0 becomes 1, and 1 becomes 0 again.
TEST_F(LifecycleTest, VictoryAdvancesTheStoredStageAndWrapsAfterTheLast) {
    StartBattle();  // stage index 0 of 2
    battle().BattleSuccess();
    EXPECT_EQ(State(), RunState::NormalBattleResult);
    EXPECT_TRUE(log.Contains("BattleSuccess....."));
    EXPECT_EQ(StageIndex(), 1);
    // A second counted win would wrap index 1 round to 0, so the 1 expected next shows that this
    // call changed nothing.
    battle().BattleSuccess();
    EXPECT_EQ(StageIndex(), 1) << "an ended battle is not won twice";
    LeaveBattle();
    EXPECT_EQ(State(), RunState::BattleStage);

    StartBattle();  // the last stage; its opening story pauses the battle until closed
    // The opening story shows itself only by a time scale of 0. The wait is bounded, so a story
    // that never opens fails the test instead of hanging it.
    ASSERT_TRUE(world.RunUntil([] { return engine::Time::TimeScale() == 0; }, 200));
    battle().BattleMoveOn();
    battle().BattleSuccess();
    EXPECT_EQ(StageIndex(), 0) << "after the last stage play starts again at the first";
}

// Three numbers are kept apart here: the next stage to play, the count of cleared stages and the
// stage chosen for a replay. A replay win may add coins but must leave the first two alone.
TEST_F(LifecycleTest, AReplayedStageEarnsItsBonusAgainButNeverMovesTheNextStageBack) {
    // Reads the settings directly. The default -99 is no valid result, so a key that was never
    // written cannot pass for a stored 0.
    const auto stored = [](const std::string& key) {
        return engine::Services::GetSettings().GetInt(key, -99);
    };
    // Changes the stage record in the table itself, which the battle reads. Two wins of this stage
    // then give 100 + 100 = 200 coins.
    const_cast<StageInfo&>(Stage(1)).Bonus = 100;
    StartBattle();
    battle().BattleSuccess();
    LeaveBattle();
    EXPECT_EQ(StageIndex(), 1);
    EXPECT_FALSE(PlayerData::One->ChooseStage(2)) << "a stage beyond the next one stays locked";

    // ChooseStage takes an index from 0, while Stage takes an ID from 1, so index 0 is Stage(1).
    ASSERT_TRUE(PlayerData::One->ChooseStage(0));
    StartBattle();
    EXPECT_EQ(battle().GetStageInfo(), &Stage(1)) << "the replay plays the chosen stage";
    battle().BattleSuccess();
    LeaveBattle();
    EXPECT_EQ(stored(PlayerData::KeyCurrentStage), 1) << "the next stage stays where the first win put it";
    EXPECT_EQ(stored(PlayerData::KeyClearedStages), 1);
    EXPECT_EQ(stored(PlayerData::KeyCoins), 200) << "every win pays its bonus";

    // The choice outlasts the replay's win: the next stage is index 1, yet this battle plays index
    // 0 again. Only the later ChooseStage(1) ends the replay.
    StartBattle();
    EXPECT_EQ(battle().GetStageInfo(), &Stage(1)) << "until another stage is chosen the replay goes on";
    battle().BattleFailure();
    LeaveBattle();
    ASSERT_TRUE(PlayerData::One->ChooseStage(1));
    StartBattle();
    EXPECT_EQ(battle().GetStageInfo(), &Stage(2));
    ASSERT_TRUE(world.RunUntil([] { return engine::Time::TimeScale() == 0; }, 200));  // its opening story
    battle().BattleMoveOn();
    // The next stage goes from index 1 round to 0 while the cleared count rises to 2. Stage 1
    // therefore stays open although the next index is now below it.
    battle().BattleSuccess();
    EXPECT_EQ(stored(PlayerData::KeyCurrentStage), 0)
        << "winning the next stage moves on, round to the first";
    EXPECT_EQ(stored(PlayerData::KeyClearedStages), 2);
    EXPECT_TRUE(PlayerData::One->IsStageOpen(1)) << "after a round every stage stays open";
}

// One index lies below the list and one just past its end. Both fall back to 0, and the win then
// counts from there, giving 1 rather than -2 or 3.
TEST_F(LifecycleTest, AStoredIndexOutsideTheListPlaysTheFirstStageAndAWinMovesOnFromIt) {
    for (const int stored : {-3, 2}) {  // the fixture's stages are 0 and 1
        SCOPED_TRACE(stored);
        PlayerData::One->SetCurrentStageIndex(stored);
        StartBattle();
        EXPECT_EQ(battle().GetStageInfo(), &Stage(1));
        EXPECT_EQ(StageIndex(), 0) << "the fallback is stored";
        battle().BattleSuccess();
        EXPECT_EQ(engine::Services::GetSettings().GetInt(PlayerData::KeyCurrentStage, -99), 1) << "stored";
        LeaveBattle();
    }
}

// Each case spoils one thing a battle needs, expects the refusal with its reason and message, then
// mends it and starts a real battle, which shows that the refusal left nothing behind.
TEST_F(LifecycleTest, ABattleWhoseGraphOrTreesDoNotLoadIsRefusedBeforeAnythingIsSetUp) {
    StageInfo& stage = const_cast<StageInfo&>(Stage(1));
    engine::BehaviorTree& battleTree = *battle().Owner().GetComponent<engine::BehaviorTree>();
    const std::filesystem::path enemyTree = OwnAssetRoot() / (AssetPaths::EnemyMovableTree + ".xml");
    // The good tree is read before any case overwrites it. It serves as the text to restore and as
    // the content of Idle.xml, which the last case's mend points to.
    const std::string idleTree = testing_support::ReadFile(enemyTree);
    WriteText(OwnAssetRoot() / "Behaviors/Idle.xml", idleTree);
    // The cache has to be cleared after writing, or a tree loaded earlier could be used again and
    // the new text would go unnoticed.
    const auto setEnemyTree = [&](const std::string& xml) {
        WriteText(enemyTree, xml);
        engine::BehaviorTree::ClearAssetCache();
    };
    const struct {
        std::function<void()> spoil;
        std::function<void()> mend;
        BattleRefusalReason reason;
        std::string message;
    } cases[] = {
        {[&] { stage.Scene = "UnbakedField"; }, [&] { stage.Scene = "TinyField"; },
         BattleRefusalReason::NavigationGraph,
         "navigation graph of scene \"UnbakedField\": \"Graphs/UnbakedField\" is missing; bake it with "
         "\"armorfront bake-navmesh UnbakedField\""},
        {[&] { setEnemyTree("<root/>"); }, [&] { setEnemyTree(idleTree); }, BattleRefusalReason::BehaviorTree,
         "Behaviors/EnemyMovableBehavior.xml:1: <root> needs BTCPP_format=\"4\""},
        {[&] { battleTree.SetExternalBehavior("Behaviors/Missing"); },
         [&] { battleTree.SetExternalBehavior("Behaviors/Idle"); }, BattleRefusalReason::BehaviorTree,
         "behaviour tree Behaviors/Missing not found"},
    };
    for (const auto& refused : cases) {
        SCOPED_TRACE(refused.message);
        refused.spoil();
        // Taken after spoiling, so it names the map this attempt loads: UnbakedField in the first
        // case, TinyField in the other two.
        const std::string scene = stage.Scene;
        // A capture of its own for each case keeps the count of one message free of lines from
        // earlier loads.
        engine::LogCapture loading;
        GameController::One->LoadNormalBattle();
        // A refusal left from the case before cannot end this wait early, because the StartBattle
        // that closes each case clears it.
        ASSERT_TRUE(world.RunUntil([] { return bool(GameController::One->LastBattleRefusal()); }, 100));
        EXPECT_EQ(GameController::One->LastBattleRefusal().reason, refused.reason);
        EXPECT_EQ(GameController::One->LastBattleRefusal().message, refused.message);
        EXPECT_EQ(LinesContaining(loading, refused.message), 1) << "logged once";
        EXPECT_EQ(State(), RunState::BattleStage);
        // Unloading may still be under way when the refusal is already set, hence a second wait.
        EXPECT_TRUE(world.RunUntil([&] { return engine::SceneManager::FindScene(scene) == nullptr; }, 100))
            << "the map scene is unloaded";
        EXPECT_EQ(battle().GetBarracksManager(), nullptr) << "no enemy side was made";
        EXPECT_TRUE(battle().TroopsParent->Children().empty()) << "no base was set up";

        refused.mend();
        StartBattle();
        EXPECT_FALSE(GameController::One->LastBattleRefusal()) << "a new battle forgets the last refusal";
        LeaveBattle();
    }
}

// A win at index 1 would wrap to 0, so the unchanged 1 rules out an advance as well as a reset.
TEST_F(LifecycleTest, DefeatLeavesTheStoredStage) {
    PlayerData::One->SetCurrentStageIndex(1);  // not the first stage: a defeat that reset it would show
    StartBattle();
    battle().BattleFailure();
    EXPECT_TRUE(log.Contains("BattleFailure....."));
    EXPECT_EQ(State(), RunState::NormalBattleResult);
    EXPECT_EQ(StageIndex(), 1);
}

// The small enemy and the tank make the 2, the tower makes the 1. The player's infantry dies too
// and must appear in neither count.
TEST_F(LifecycleTest, EnemyLossesAreCountedByKindAndOwnLossesNowhere) {
    StartBattle();
    for (TroopEntity* unit : {Spawn(kEnemySmall, false, {0, 0, 0}), Spawn(kTank, false, {4, 0, 0}),
                              Spawn(kTower, false, {8, 0, 0}), Spawn(kInfantry, true, {12, 0, 0})}) {
        unit->Dead();
    }
    EXPECT_EQ(battle().GetDestroyTankCount(), 2);
    EXPECT_EQ(battle().GetDestroyDenfenderCount(), 1);
    EXPECT_EQ(battle().GetAllToops().size(), 1u) << "only the base is left";
    EXPECT_EQ(battle().GetBarracksManager()->GetTroopCount(), 0);
}

TEST_F(LifecycleTest, TheDeathOfATargetReachesEveryUnitFiringAtIt) {
    StartBattle();
    TroopEntity* enemy = Spawn(kEnemySmall, false, {0, 0, 0});
    TroopEntity* shooter = Spawn(kTank, true, {5, 0, 0});
    // The target is set and checked first, so the null afterwards can only come from the death. No
    // step runs in between: Dead itself must clear it.
    shooter->SetFireTarget(enemy);
    ASSERT_EQ(shooter->GetFireTarget(), enemy);
    enemy->Dead();
    EXPECT_EQ(shooter->GetFireTarget(), nullptr);
}

TEST_F(LifecycleTest, CheckVacancyFindsTheEarliestLivingOccupantWithinTwiceItsRadius) {
    StartBattle();
    TroopEntity* first = Spawn(kInfantry, true, {0, 0, 0});  // radius 1
    TroopEntity* second = Spawn(kInfantry, false, {1, 0, 0});
    // Both units are 0.5 away, so distance does not decide; the one spawned first is returned.
    EXPECT_EQ(battle().CheckVacancy({0.5f, 0, 0}), first);
    first->Dead();
    EXPECT_EQ(battle().CheckVacancy({0.5f, 0, 0}), second) << "a dead unit does not occupy";
    // The second unit stands at x = 1 with radius 1, so it occupies everything nearer than 2. Here
    // the distance is 1.9, at x = 3.0 it is exactly 2, which no longer counts.
    EXPECT_EQ(battle().CheckVacancy({2.9f, 0, 0}), second);
    EXPECT_EQ(battle().CheckVacancy({3.0f, 0, 0}), nullptr) << "exactly twice the radius is free";
}

TEST_F(LifecycleTest, TheFactoryBuildsTheClassTheRecordCallsFor) {
    StartBattle();
    // Taken before anything is built: it gives the number in the new unit's name, and at the end
    // it shows that the registry did not grow.
    const size_t registered = battle().GetAllToops().size();
    TroopEntity* infantry = battle().LoadTroopEntity(Troop(kInfantry), true);
    ASSERT_NE(dynamic_cast<ArmoredEntity*>(infantry), nullptr);
    EXPECT_EQ(infantry->Owner().Name(), "entity_" + std::to_string(registered));
    EXPECT_EQ(infantry->Owner().Parent(), battle().TroopsParent);
    EXPECT_TRUE(infantry->IsMy());
    EXPECT_EQ(infantry->GetGo(0)->Name(), "Soldier");

    TroopEntity* tank = battle().LoadTroopEntity(Troop(kTank), false);
    ASSERT_NE(dynamic_cast<TankEntity*>(tank), nullptr);
    EXPECT_FALSE(tank->IsMy());
    EXPECT_EQ(tank->GetGo(1)->Name(), "TankTurret");
    EXPECT_NE(dynamic_cast<DefenderEntity*>(battle().LoadTroopEntity(Troop(kTower), true)), nullptr);

    // A changed copy leaves the table's record alone. Its own ID of 77 gives it a log line that
    // can be told from the broken record's.
    TroopInfo odd = Troop(kInfantry);
    odd.ID = 77;
    odd.BID = 7;
    // The cast gives both list elements the same pointer type, without which the loop's
    // initializer list could not be deduced.
    for (const TroopInfo* refused : {&Troop(kBrokenRecord), static_cast<const TroopInfo*>(&odd)}) {
        EXPECT_EQ(battle().LoadTroopEntity(*refused, true), nullptr);
        EXPECT_EQ(log.CountStartingWith("LoadTroopEntity: troop " + std::to_string(refused->ID) +
                                        " cannot be built"),
                  1);
    }
    EXPECT_EQ(battle().GetAllToops().size(), registered) << "the factory registers nothing itself";
}

TEST_F(LifecycleTest, TheFirstLookupOfANameDecidesItsFolderForTheBattle) {
    StartBattle();
    auto boom = battle().GetTroopAsset("FX_Boom", BattleController::kEffectAssets);
    ASSERT_NE(boom, nullptr);
    // The cache goes by name alone: asking for the troop folder still returns the effect found
    // before.
    EXPECT_EQ(battle().GetTroopAsset("FX_Boom", BattleController::kTroopAssets), boom);

    const std::string missing = "Asset Not Found . GetTroopAsset Name = Soldier";
    EXPECT_EQ(battle().GetTroopAsset("Soldier", BattleController::kEffectAssets), nullptr);
    EXPECT_EQ(battle().GetTroopAsset("Soldier", BattleController::kTroopAssets), nullptr) << "a cached miss";
    EXPECT_EQ(log.CountStartingWith(missing), 1) << "logged once per name";
    EXPECT_EQ(battle().GetTroopAsset("", BattleController::kTroopAssets), nullptr);
    EXPECT_EQ(battle().GetTroopAsset("Soldier", -3), nullptr);

    LeaveBattle();
    StartBattle();
    // The same call that returned null in the last battle now succeeds, so the miss came from the
    // cache and not from the asset.
    EXPECT_NE(battle().GetTroopAsset("Soldier", BattleController::kTroopAssets), nullptr)
        << "a new battle, a new cache";
}

TEST_F(LifecycleTest, NothingAdvancesWhileAStoryIsOpen) {
    PlayerData::One->SetCurrentStageIndex(1);  // the stage with an opening story
    StartBattle();
    ASSERT_TRUE(world.RunUntil([] { return engine::Time::TimeScale() == 0; }, 200));
    const float clock = battle().GetBattlePass();
    const int funds = BaseManager::One->GetResource();
    // Standing on the fort, this unit would begin a capture as soon as time moved, which makes the
    // fort a second witness beside clock and funds.
    TroopEntity* unit = Spawn(kInfantry, true, kFortPosition);
    Steps(200);
    EXPECT_EQ(battle().GetBattlePass(), clock);
    EXPECT_EQ(BaseManager::One->GetResource(), funds);
    EXPECT_FALSE(BaseManager::One->GetForts().front()->IsPrepareHold());

    battle().BattleMoveOn();
    // Long enough for income to arrive, yet short of the fort's 2 s, so the capture is still in
    // preparation when checked.
    RunSeconds(1.1f);
    EXPECT_GT(BaseManager::One->GetResource(), funds);
    EXPECT_TRUE(BaseManager::One->GetForts().front()->IsPrepareHold());
    EXPECT_FALSE(unit->IsDead());
}

TEST_F(LifecycleTest, CleanUpLeavesNothingThatActsOnTheNextBattle) {
    StartBattle();
    // This pointer belongs to the battle now running. After LeaveBattle the manager has to be
    // fetched again, as the last checks do.
    BarracksManager* barracks = battle().GetBarracksManager();
    Spawn(kInfantry, true, kFortPosition);  // a fort bar is running at the end
    RunSeconds(0.5f);
    ASSERT_EQ(BattleUIController::One->FortBarCount(), 1);
    barracks->ProduceToops(20);  // deliveries still under way at the end
    // Counted right after the order, so any later rise comes from deliveries that were still on
    // their way.
    const int arrived = barracks->GetTroopCount();
    battle().BattleFailure();
    RunSeconds(0.5f);
    EXPECT_GT(barracks->GetTroopCount(), arrived) << "the end of the battle does not stop deliveries";

    LeaveBattle();
    EXPECT_EQ(State(), RunState::BattleStage);
    EXPECT_TRUE(battle().GetAllToops().empty());
    EXPECT_TRUE(BaseManager::One->GetTroopEntities().empty());
    EXPECT_TRUE(BaseManager::One->GetForts().empty());
    EXPECT_TRUE(battle().TroopsParent->Children().empty());
    EXPECT_EQ(BattleUIController::One->FortBarCount(), 0);
    // Gives a delivery that outlived the clean-up time to spawn; checking right after LeaveBattle
    // alone would miss it.
    Steps(100);
    EXPECT_TRUE(battle().TroopsParent->Children().empty()) << "no delivery spawns into the cleaned battle";

    StartBattle();
    // Funds, registry and enemy budget are back at their starting values, although the last battle
    // had ordered troops for 20 of that budget.
    EXPECT_EQ(BaseManager::One->GetResource(), 150);
    EXPECT_EQ(battle().GetAllToops().size(), 1u);
    EXPECT_EQ(battle().GetBarracksManager()->GetRemainSpace(), 20) << "a new enemy side";
    EXPECT_EQ(battle().GetBarracksManager()->GetTroopCount(), 0);
}

}  // namespace
}  // namespace battle_test
