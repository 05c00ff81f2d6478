#pragma once
// The yard of UnitsFixture with what the troop core needs on top: a gunner record linked to an
// effect record, a hit row and an attack row; wreck, remains and crater templates; the three
// animator controllers and a few clips. Units are bare TroopEntity components on the game's
// wrapper (no kind, so no tree runs and nothing moves or aims by itself): tests call the
// operations the behaviour leaves would call.
//
// Records: gunner 21 (TID 21) upgrades to 22 (star 1) and 23 (star 2); target types 31 (TID 31)
// and 32 (TID 32, named by no row). Hit row 1: TID 31 -> 100, 21 -> 0. Attack row 1: TID 31 ->
// 1.5, 21 -> 0.5. Effect record 1: projectile "Shell", muzzle "Muzzle", impact "Spark" /
// "Flame", dead "Flame", destroy "Muzzle", broken "Spark".

#include "engine_interfaces/GameObject.h"
#include "engine_interfaces/Templates.h"
#include "engine_interfaces/Time.h"
#include "tables/TroopEffectInfo.h"
#include "units/TroopEntity.h"
#include "units/UnitsFixture.h"

#include <string>
#include <vector>

namespace units_test {

constexpr int kGunner = 21;
constexpr int kGunnerStar1 = 22;
constexpr int kGunnerStar2 = 23;
constexpr int kTarget = 31;
constexpr int kUnlisted = 32;

/// Effect record ids and their lifetimes [s].
constexpr int kMuzzleEffect = 1;   ///< "Muzzle", 1 s
constexpr int kDeadEffect = 2;     ///< "Flame"
constexpr int kDestroyEffect = 3;  ///< "Muzzle", 2 s
constexpr int kBrokenEffect = 4;   ///< "Spark"

class TroopFixture : public UnitsFixture {
protected:
    TroopFixture() {
        WriteAssets();
        AddTables();
    }

    /// A record of type `tid` at star `star`, firing with the effect, hit and attack rows.
    static TroopInfo Gunner(int id, int tid, int star) {
        TroopInfo info = MobileRecord(id);
        info.TID = tid;
        info.Star = star;
        info.EffectID = 1;
        info.HitID = 1;
        info.AttackID = 1;
        info.DamageFront = 10;
        info.DamageSide = 20;
        info.DamageBack = 30;
        info.Speed = 50;
        info.Range = 15;
        info.Ignore = 2;
        info.BulletType = 0;
        return info;
    }

    /// A bare unit of `info` on the game's wrapper at `position`, registered with its side.
    TroopEntity* MakeUnit(const TroopInfo& info, bool my, const engine::Vector3& position,
                          bool listed = true) {
        engine::GameObject* wrapper = battle->LoadEntityWraper();
        TroopEntity* unit = wrapper->AddComponent<TroopEntity>();
        if (my) {
            unit->SetMy();
        }
        unit->Init(&info);
        std::vector<engine::GameObject*> parts;
        for (const std::string* name : {&info.Prefab, &info.Prefab1, &info.Prefab2}) {
            if (auto source = battle->GetTroopAsset(*name, BattleController::kTroopAssets)) {
                parts.push_back(engine::Templates::Instantiate(source, battle->TroopsParent));
            }
        }
        unit->SetGo(parts);
        wrapper->GetTransform().SetPosition(position);
        if (listed) {
            Register(unit);
        }
        return unit;
    }

    void Register(TroopEntity* unit) {
        if (unit->IsMy()) {
            bases->_addTroop(unit);
        } else {
            battle->GetBarracksManager()->Troops.push_back(unit);
            battle->AddTroops(unit);
        }
    }

    const TroopInfo& Record(int id) const { return tables->AllTroopDic.At(id); }
    TroopInfo& EditRecord(int id) { return const_cast<TroopInfo&>(tables->AllTroopDic.At(id)); }

    /// Turns the unit object to face along `forward` (flat).
    static void Face(TroopEntity& unit, const engine::Vector3& forward) {
        unit.Owner().GetTransform().SetRotation(engine::LookRotation(forward));
    }

    /// Children of `unit`'s object named `name`.
    static int CountChildren(const TroopEntity& unit, const std::string& name) {
        int count = 0;
        for (const auto& child : unit.Owner().Children()) {
            count += child->Name() == name && !child->IsDestroying() ? 1 : 0;
        }
        return count;
    }

private:
    static void WriteAssets() {
        const auto& root = YardAssets();
        for (const char* controller : {"TroopTankAC01", "TroopTankAC02", "TroopTankAC03"}) {
            const std::string file = std::string("AnimatorController/") + controller + ".controller.json";
            root.Write(file, testing_support::ReadFile(kAssets / file));
        }
        auto clip = [&root](const char* name, float length) {
            root.Write(std::string("Prefabs/Running/Clips/") + name + ".clip.json",
                       R"({"length": )" + std::to_string(length) + R"(, "loop": false, "tracks": []})");
        };
        clip("Die_Short", 0.5f);
        clip("Die_Long", 1.5f);
        clip("Shot", 0.2f);
        root.Write("Prefabs/Running/Troops/Wreck.prefab.json", PartTemplate("Wreck"));
        root.Write("Prefabs/Running/Troops/Remains.prefab.json", PartTemplate("Remains"));
        root.Write("Prefabs/Running/Scenes/Crater.prefab.json", PartTemplate("Crater"));
        // One long cycle of particles: no test runs into the end of a cycle.
        for (const char* effect : {"Muzzle", "Shell", "Spark", "Flame"}) {
            root.Write(std::string("Prefabs/Running/Effects/") + effect + ".prefab.json",
                       std::string(R"({"name": ")") + effect +
                           R"(", "components": [{"type": "ParticleSystem", "rate": 20, "duration": 1000}]})");
        }
        root.Write("Prefabs/Running/Troops/Animated.prefab.json",
                   R"({"name": "Animated", "components": [{"type": "Animator"}]})");
    }

    void AddTables() {
        auto effect = [this](int id, const char* name, float duration) {
            EffectInfo record;
            record.ID = id;
            record.Name = name;
            record.Duration = duration;
            tables->EffectDic.TryAdd(id, record);
        };
        effect(-1, "", 0);
        effect(kMuzzleEffect, "Muzzle", 1);
        effect(kDeadEffect, "Flame", 0);
        effect(kDestroyEffect, "Muzzle", 2);
        effect(kBrokenEffect, "Spark", 0);

        TroopEffectInfo looks;
        looks.ID = 1;
        for (const TroopEffectInfo::Slot& slot : TroopEffectInfo::Slots()) {
            looks.*slot.Id = -1;
        }
        looks.Attack = kMuzzleEffect;
        looks.AttackName = "Muzzle";
        looks.AttackPos = {0, 1, 1.5f};
        looks.BulletName = "Shell";
        looks.BulletPos = {0, 1, 1};
        looks.HitName = "Spark";
        looks.ExplosionHitName = "Flame";
        looks.Dead = kDeadEffect;
        looks.DeadName = "Flame";
        looks.Destroy = kDestroyEffect;
        looks.DestroyName = "Muzzle";
        looks.Broken = kBrokenEffect;
        looks.BrokenName = "Spark";
        tables->TroopEffectDic.TryAdd(1, looks);

        HitInfo hit;
        hit.ID = 1;
        hit.Map.TryAdd(kTarget, 100);
        hit.Map.TryAdd(kGunner, 0);
        tables->HitDic.TryAdd(1, std::move(hit));
        AttackInfo attack;
        attack.ID = 1;
        attack.Map.TryAdd(kTarget, 1.5f);
        attack.Map.TryAdd(kGunner, 0.5f);
        tables->AttackDic.TryAdd(1, std::move(attack));

        AddRecord(Gunner(kGunner, kGunner, 0));
        AddRecord(Gunner(kGunnerStar1, kGunner, 1));
        AddRecord(Gunner(kGunnerStar2, kGunner, 2));
        AddRecord(Gunner(kTarget, kTarget, 3));
        AddRecord(Gunner(kUnlisted, kUnlisted, 3));
    }
};

}  // namespace units_test
