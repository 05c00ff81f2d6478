#pragma once
// A battle on a tiny field with small fixture tables, for the battle's tests.
//
// The controllers of the main scene stand on bare objects (the HUD and shell find none of
// their widgets and say so in the log, which changes nothing here). The asset root holds the
// shipped unit wrapper, a few one-node templates named by the fixture records, unit behaviour
// trees that do nothing, the tiny field "TinyField" baked into a navigation graph and the same
// field as "UnbakedField" without one; it is written once per test run.
//
// Records (ids):
//   troops   1000 headquarters; 1 infantry (cost 10, space 2, 5 s); 2 tank (two parts, TID 2
//            star 0) upgrading to 3 (TID 2 star 1); 4 record naming a third part without a
//            second; 5 defence building; 11 / 12 enemy infantry of space 3 / 5
//   stages   1 and 2 (normal; 2 opens with story 1), 13 (endless map); attachment 1: base at
//            (0, 0, -20), one fort at (20, 0, 0)
//   effects  1 scope marker, 2 explosion, 3 to 5 fort effects;  attack 1: factors for TIDs
//   supports 1 space, 2 funds, 3 bombardment (3 shells), 4 no effect (type 10)

#include "engine_interfaces/GameObject.h"
#include "engine_interfaces/Log.h"
#include "engine_interfaces/Math.h"
#include "game_flow/RunState.h"
#include "platform/TempDirectory.h"
#include "platform/core/World.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

class StageInfo;
class TroopInfo;
class SupportInfo;
class TroopEntity;
class InfoManager;

namespace engine {
class JsonSettings;
class FileStatisticsSink;
}  // namespace engine

namespace battle_test {

constexpr int kInfantry = 1;
constexpr int kTank = 2;
constexpr int kTankStar1 = 3;
constexpr int kBrokenRecord = 4;
constexpr int kTower = 5;
constexpr int kEnemySmall = 11;  ///< space 3
constexpr int kEnemyLarge = 12;  ///< space 5
constexpr int kEndlessStage = 13;
constexpr int kSpaceSupport = 1;
constexpr int kFundsSupport = 2;
constexpr int kBombardment = 3;
constexpr int kNoEffectSupport = 4;

/// Where the fixture stage puts things.
const engine::Vector3 kBasePosition(0, 0, -20);
const engine::Vector3 kFortPosition(20, 0, 0);
const engine::Vector3 kBarrackPoint(0, 0, 30);

/// The fixture asset root, written and baked once per run.
const std::filesystem::path& FixtureAssetRoot();

class BattleFixture : public ::testing::Test {
protected:
    BattleFixture();
    ~BattleFixture() override;

    /// Starts a battle through the run-state machine (`loading` is LoadNormalBattle: the stage
    /// at the stored index; or LoadEndlessBattle) and runs frames until it has started.
    void StartBattle(RunState loading = RunState::LoadNormalBattle);
    /// Leaves the battle's result as its continue button does and runs frames until the map
    /// scene is unloaded.
    void LeaveBattle();
    /// Runs `frames` frames of exactly one fixed step (0.02 s) each.
    void Steps(int frames);
    /// Runs one-step frames until `seconds` more of battle clock have passed.
    void RunSeconds(float seconds);

    /// A one-finger tap on the screen point where the main camera sees `world`.
    void Tap(const engine::Vector3& world);

    /// A unit of record `troopId` built by the unit factory, placed at `position` and
    /// registered with its side as production and the barracks do.
    TroopEntity* Spawn(int troopId, bool my, const engine::Vector3& position);

    /// This test's own copy of the fixture asset root, made the shared root on the first call:
    /// a test that adds assets writes them here, out of the root the other tests read.
    const std::filesystem::path& OwnAssetRoot();

    const StageInfo& Stage(int id) const;
    const TroopInfo& Troop(int id) const;
    const SupportInfo& Support(int id) const;
    InfoManager& Tables() const;

    /// The test's own settings and statistics, in a scratch data directory.
    testing_support::TempDirectory data;
    std::unique_ptr<engine::JsonSettings> settings;
    std::unique_ptr<engine::FileStatisticsSink> statistics;
    engine::World world;
    engine::LogCapture log;

private:
    void _addRecords();
    void _addControllers();
    std::filesystem::path _previousRoot;
    std::unique_ptr<testing_support::TempDirectory> _ownAssets;
};

}  // namespace battle_test
