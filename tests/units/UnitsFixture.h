#pragma once
// A small battlefield for unit tests: a 40 x 60 yard whose middle is closed by a wall except
// for a gap at its east end, baked once per run into an asset root of its own together with
// the unit wrapper, the behaviour trees and a few part templates; a world with the table
// registry, the battle controller, the player's base manager and the HUD, and helpers that
// build units through the unit factory.

#include "app/ComponentSetup.h"
#include "battle/BarracksManager.h"
#include "battle/BaseManager.h"
#include "battle/BattleController.h"
#include "battle_ui/BattleUIController.h"
#include "engine_interfaces/BehaviorTree.h"
#include "engine_interfaces/GameObject.h"
#include "engine_interfaces/Log.h"
#include "engine_interfaces/Navigation.h"
#include "engine_interfaces/Resources.h"
#include "engine_interfaces/Templates.h"
#include "game_flow/GameController.h"
#include "platform/TempDirectory.h"
#include "platform/core/World.h"
#include "platform/navigation/BakeNavMeshCommand.h"
#include "tables/InfoManager.h"
#include "units/MovableEntity.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>

namespace units_test {

inline const std::filesystem::path kAssets = ARMORFRONT_SOURCE_ASSETS;

/// The wall runs along z = 0 from x = -20 to x = 12; the way from south to north leads through
/// the gap between x = 12 and the east edge at x = 20.
inline const char* kYardScene = R"({
  "name": "UnitsYard",
  "objects": [
    {"name": "Ground", "layer": "MapBottom", "position": [0, -0.5, 0],
     "components": [{"type": "BoxCollider", "size": [40, 1, 60]}]},
    {"name": "Wall", "layer": "Wall", "position": [-4, 1.5, 0],
     "components": [{"type": "BoxCollider", "size": [32, 3, 1]}]}
  ]
})";

inline std::string PartTemplate(const std::string& name) {
    return R"({"name": ")" + name + R"(", "children": [{"name": "Barrel", "position": [0, 1, 1]}]})";
}

inline std::string EffectTemplate(const std::string& name) {
    return R"({"name": ")" + name + R"(", "components": [{"type": "ParticleSystem", "rate": 20}]})";
}

/// The yard with its graph, the game's unit wrapper and trees, and test templates: parts
/// "Hull", "Turret", "Gun"; headquarters looks "HQ", "HQWeak", "HQSmash"; construction site
/// "Site"; effects "Dust", "Smoke", "Blast".
inline const testing_support::TempDirectory& YardAssets() {
    static const testing_support::TempDirectory root;
    static const bool built = [] {
        root.Write("Scenes/UnitsYard.scene.json", kYardScene);
        std::ostringstream out, err;
        engine::BakeNavMeshCommand("UnitsYard", root.Path(), out, err);
        EXPECT_EQ(err.str(), "");
        for (const auto& tree : std::filesystem::directory_iterator(kAssets / "Behaviors")) {
            const std::string file = "Behaviors/" + tree.path().filename().string();  // with their includes
            root.Write(file, testing_support::ReadFile(tree.path()));
        }
        const std::string wrapper = "Prefabs/Running/Troops/EntityWraper.prefab.json";
        root.Write(wrapper, testing_support::ReadFile(kAssets / wrapper));
        for (const char* part : {"Hull", "Turret", "Gun", "Site"}) {
            root.Write(std::string("Prefabs/Running/Troops/") + part + ".prefab.json", PartTemplate(part));
        }
        for (const char* look : {"HQ", "HQWeak", "HQSmash"}) {
            root.Write(std::string("Prefabs/Running/Scenes/") + look + ".prefab.json", PartTemplate(look));
        }
        for (const char* effect : {"Dust", "Smoke", "Blast"}) {
            root.Write(std::string("Prefabs/Running/Effects/") + effect + ".prefab.json",
                       EffectTemplate(effect));
        }
        return true;
    }();
    (void)built;
    return root;
}

/// A mobile record: one part ("Hull") unless `parts` names more; speed 6, turning 90°/s while
/// aiming, radius 1, range 15, no links.
inline TroopInfo MobileRecord(int id, int bid = TroopEntity::BIDTank) {
    TroopInfo info;
    info.ID = id;
    info.BID = bid;
    info.TID = id;
    info.Star = TroopEntity::StarMax;
    info.Prefab = "Hull";
    info.HP = 100;
    info.Space = 2;
    info.Radius = 1;
    info.Move = 6;
    info.Roration = 360;
    info.UpRoration = 90;
    info.Range = 15;
    info.Ignore = 0;
    info.Interval = 0.5f;
    info.EffectID = info.HitID = info.AttackID = info.ClipsID = -1;
    info.SoundID = -1;
    return info;
}

class UnitsFixture : public ::testing::Test {
protected:
    UnitsFixture() : _previousRoot(engine::Resources::Shared().Root()) {
        static const bool registered = (RegisterGameComponents(), true);
        (void)registered;
        // The layer matrix is process-wide and other suites change it.
        GameController::DefineLayers();
        engine::Resources::SetShared(YardAssets().Path());
        engine::Templates::ClearCache();
        engine::BehaviorTree::ClearAssetCache();
        engine::GameObject* controllers = engine::GameObject::Create("Controllers");
        // The run-state machine only answers state queries here: it never starts (no shell to
        // open) and the test drives the units' steps itself.
        flow = controllers->AddComponent<GameController>();
        flow->SetEnabled(false);
        flow->CurrentState = RunState::NormalBattleStart;
        tables = controllers->AddComponent<InfoManager>();
        battle = controllers->AddComponent<BattleController>();
        bases = controllers->AddComponent<BaseManager>();
        hud = controllers->AddComponent<BattleUIController>();
        const engine::NavigationStatus status = engine::Navigation::LoadGraph("UnitsYard");
        EXPECT_TRUE(status) << status.message;
    }
    ~UnitsFixture() override {
        engine::Templates::ClearCache();
        engine::BehaviorTree::ClearAssetCache();
        engine::Resources::SetShared(_previousRoot);
    }

    /// Registers `info` (its ID must be new) and returns the registry's copy.
    const TroopInfo& AddRecord(const TroopInfo& info) { return *tables->AllTroopDic.TryAdd(info.ID, info); }

    /// A unit built by the factory at `position` and registered as its side registers it: in
    /// the player's list or in the enemy barracks' list, and with the battle.
    template <class Kind = TroopEntity>
    Kind* Spawn(const TroopInfo& info, const engine::Vector3& position, bool my) {
        TroopEntity* unit = battle->LoadTroopEntity(info, my);
        EXPECT_NE(unit, nullptr);
        unit->Owner().GetTransform().SetPosition(position);
        if (my) {
            bases->_addTroop(unit);
        } else {
            battle->GetBarracksManager()->Troops.push_back(unit);
            battle->AddTroops(unit);
        }
        return dynamic_cast<Kind*>(unit);
    }

    /// Runs frames of one fixed step each, driving the units' own step as the sides would.
    void Steps(int frames) {
        for (int i = 0; i < frames; ++i) {
            world.StepFrame(0.02);
            for (TroopEntity* unit : battle->GetAllToops()) {
                unit->Heart(0.02f);
            }
        }
    }
    /// Steps until `done` holds, at most `frames`; whether it held.
    template <class Condition>
    bool StepUntil(Condition done, int frames) {
        for (int i = 0; i < frames; ++i) {
            if (done()) {
                return true;
            }
            Steps(1);
        }
        return done();
    }

    engine::World world;
    engine::LogCapture log;
    GameController* flow = nullptr;
    InfoManager* tables = nullptr;
    BattleController* battle = nullptr;
    BaseManager* bases = nullptr;
    BattleUIController* hud = nullptr;

private:
    std::filesystem::path _previousRoot;
};

}  // namespace units_test
