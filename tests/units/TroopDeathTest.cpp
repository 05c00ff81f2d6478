// Damage, the death sequence, the wreck and the remains, contact with a wreck, and the parts
// and wrapper children a unit binds.

#include "battle_ui/TroopCircle.h"
#include "engine_interfaces/Animator.h"
#include "engine_interfaces/AudioSource.h"
#include "engine_interfaces/Particles.h"
#include "engine_interfaces/Physics.h"
#include "game_flow/SceneMarkers.h"
#include "shell/Tips.h"
#include "tables/TroopClipsInfo.h"
#include "units/BulletMove.h"
#include "units/HitBox.h"
#include "units/TroopFixture.h"

#include <algorithm>

namespace units_test {
namespace {

class TroopDeathTest : public TroopFixture {
protected:
    /// A record of its own: a copy of the gunner with `change` applied.
    template <class Change>
    const TroopInfo& OwnRecord(Change change) {
        // The table's growing count keeps the ids apart when one test adds several records. Star 3
        // is the top level, so these units gain no experience themselves.
        TroopInfo info = Gunner(400 + tables->AllTroopDic.Count(), kGunner, 3);
        change(info);
        return AddRecord(info);
    }
    // Enemies stand 10 units north of the spot used for the player's gunner. Calling this twice in
    // one test puts both units on the same place.
    TroopEntity* Enemy(const TroopInfo& info) { return MakeUnit(info, false, {-10, 0, -10}); }

    // Looks through direct children and returns the first match, or null. The pointer is borrowed
    // from the unit's child list and must not be kept past the child's destruction.
    static engine::GameObject* Child(const TroopEntity& unit, const std::string& name) {
        for (const auto& child : unit.Owner().Children()) {
            // Destruction is deferred, so a removed child can still be in the list for a while;
            // skipping it lets a test see a part as gone as soon as it is marked.
            if (child->Name() == name && !child->IsDestroying()) {
                return child.get();
            }
        }
        return nullptr;
    }
    static const engine::GameObject* HitVolume(const TroopEntity& unit) {
        // Null means that the hit box exists but is not on a direct child of the unit. The unit
        // must have a hit box, because the lookup is dereferenced without a check.
        return unit.Owner().GetComponentInChildren<HitBox>(true)->Owner().Parent() == &unit.Owner()
                   ? &unit.Owner().GetComponentInChildren<HitBox>(true)->Owner()
                   : nullptr;
    }
};

TEST_F(TroopDeathTest, DamageStopsAtZeroAndRemembersItsLatestSource) {
    EditRecord(kGunner).AutoLevelUp = 10;  // experience stays visible below the threshold
    TroopEntity* killer = MakeUnit(Record(kGunner), true, {-10, 0, -20});
    TroopEntity* victim = Enemy(Record(kTarget));
    victim->Damage(30, killer);
    EXPECT_EQ(victim->GetCurrentHP(), 70);
    // 70 - 500 is cut off at 0 rather than going negative. Reaching 0 leaves the unit alive until
    // Dead is called, which is why the tests make that call themselves.
    victim->Damage(500, killer);
    EXPECT_EQ(victim->GetCurrentHP(), 0);
    EXPECT_FALSE(victim->IsDead()) << "damage never kills by itself";

    // A bombardment finishes it: the unit that hit it before earns nothing.
    victim->Damage(1, nullptr);
    victim->Dead();
    EXPECT_EQ(killer->GetCurrentExperience(), 0);
}

TEST_F(TroopDeathTest, DeathLeavesTheRegistriesAndPaysTheKiller) {
    // With a space of 2 the killer's threshold is 20, so the 3 points it earns stay readable
    // instead of being reset by a level-up.
    EditRecord(kGunner).AutoLevelUp = 10;
    TroopEntity* killer = MakeUnit(Record(kGunner), true, {-10, 0, -20});
    // The victim's space is the experience paid for it: the value 3 set here is what the killer
    // holds at the end.
    const TroopInfo& cratered = OwnRecord([](TroopInfo& info) {
        info.Crater = "Crater";
        info.Space = 3;
    });
    TroopEntity* victim = Enemy(cratered);
    victim->Selected();  // the player's ordered target: its target circle shows
    victim->Damage(500, killer);
    victim->Dead();

    EXPECT_TRUE(victim->IsDead());
    // A living enemy's hit volume is on the enemy team layer; death moves it to the default one.
    EXPECT_EQ(victim->GetHitBoxLayer(), GameController::DefaultLayer);
    EXPECT_FALSE(victim->Owner().GetComponentInChildren<SelectBox>(true)->Owner().ActiveSelf());
    // Inactive objects are included in the search, so circles that were never shown are checked
    // along with the target circle that the selection switched on.
    for (TroopCircle* circle : victim->Owner().GetComponentsInChildren<TroopCircle>(true)) {
        EXPECT_FALSE(circle->Owner().ActiveSelf());
    }
    engine::GameObject* crater = Child(*victim, "Crater");
    ASSERT_NE(crater, nullptr);
    EXPECT_EQ(crater->GetTransform().LocalPosition(), engine::Vector3(0, 0.1f, 0));
    EXPECT_NE(Child(*victim, "Flame"), nullptr) << "the dead effect";
    const auto& all = battle->GetAllToops();
    EXPECT_EQ(std::count(all.begin(), all.end(), victim), 0);
    // The killer is alive at this point, so the empty list also shows that this manager does not
    // hold the player's units.
    EXPECT_TRUE(battle->GetBarracksManager()->GetTroopEntities().empty());
    EXPECT_EQ(killer->GetCurrentExperience(), 3);

    victim->Dead();  // a second call changes nothing
    EXPECT_EQ(killer->GetCurrentExperience(), 3);
}

TEST_F(TroopDeathTest, TheWreckFollowsTheDeathClipAndIsSmashedTenSecondsLater) {
    const TroopInfo& info = OwnRecord([](TroopInfo& record) {
        record.BrokenPrefab = "Wreck";
        record.Smash = "Remains";
    });
    TroopEntity* victim = Enemy(info);
    // The main part is given an offset and a turn that differ from the defaults; otherwise a wreck
    // placed at the origin without copying the pose would pass too.
    victim->GetGo(0)->GetTransform().SetLocalPosition({0, 0, 2});
    victim->GetGo(0)->GetTransform().SetLocalEulerAngles({0, 90, 0});
    victim->Dead();
    EXPECT_EQ(Child(*victim, "Hull"), victim->GetGo(0)) << "no death clip: the wreck waits one frame";

    Steps(1);
    // The wreck takes over slot 0 from the hull, so later code that asks for the main part gets
    // the wreck.
    engine::GameObject* wreck = victim->GetGo(0);
    ASSERT_NE(wreck, nullptr);
    EXPECT_EQ(wreck->Name(), "Wreck");
    EXPECT_EQ(Child(*victim, "Hull"), nullptr);
    EXPECT_EQ(wreck->GetTransform().LocalPosition(), engine::Vector3(0, 0, 2));
    EXPECT_NEAR(wreck->GetTransform().LocalEulerAngles().y, 90, 1e-3f);
    engine::GameObject* destroyEffect = Child(*victim, "Muzzle");
    ASSERT_NE(destroyEffect, nullptr);

    // The ten seconds count from the wreck's appearance. 490 steps are 9.8 s, just short of it,
    // and the next 15 bring the total to 10.1 s.
    Steps(490);
    EXPECT_EQ(Child(*victim, "Remains"), nullptr);
    Steps(15);
    engine::GameObject* remains = Child(*victim, "Remains");
    ASSERT_NE(remains, nullptr);
    EXPECT_NEAR(remains->GetTransform().EulerAngles().y, 90, 1e-3f) << "the wreck's world rotation";
    // The smash empties slot 0. The remains are a child of the unit but not one of its parts, so
    // callers must expect null from GetGo after this point.
    EXPECT_EQ(victim->GetGo(0), nullptr);
    EXPECT_NE(Child(*victim, "Spark"), nullptr) << "the broken effect";
    // The destroy effect stops emitting at the smash, but its object stays for another 2 s so that
    // particles already in the air can fade. The 110 steps below are 2.2 s.
    EXPECT_TRUE(destroyEffect->GetComponent<engine::ParticleSystem>()->IsStopped());
    Steps(110);  // the destroy effect's 2 s
    EXPECT_EQ(Child(*victim, "Muzzle"), nullptr);
}

TEST_F(TroopDeathTest, WithoutABrokenPartTheSmashComesAtOnceAndWithoutRemainsNothingStays) {
    TroopEntity* plain = Enemy(OwnRecord([](TroopInfo& record) { record.Smash = "Remains"; }));
    plain->Dead();
    // One step is enough here: with no broken part there is no wreck to stand for ten seconds.
    Steps(1);
    EXPECT_NE(Child(*plain, "Remains"), nullptr);

    // The crater belongs to the death itself and not to the smash, so it is present even though
    // this record names no remains.
    TroopEntity* bare = Enemy(OwnRecord([](TroopInfo& record) { record.Crater = "Crater"; }));
    bare->Dead();
    Steps(2);
    EXPECT_EQ(bare->GetGo(0), nullptr);
    EXPECT_EQ(Child(*bare, "Remains"), nullptr);
    EXPECT_NE(Child(*bare, "Crater"), nullptr);
}

TEST_F(TroopDeathTest, TheLongestDeathClipAmongThePartsDelaysTheWreck) {
    TroopClipsInfo clips;
    clips.ID = 1;
    clips.Hit = -1;
    clips.DeadName = "Die_Short";
    clips.Dead1Name = "Die_Long";
    clips.AttackName = "Shot";
    // The clips go into the table before the unit is made, since the record refers to them by
    // ClipsID and the lengths are already bound when the new unit is examined.
    tables->TroopClipsDic.TryAdd(1, clips);
    TroopEntity* victim = Enemy(OwnRecord([](TroopInfo& record) {
        record.Prefab = "Animated";
        record.Prefab1 = "Animated";
        record.ClipsID = 1;
        record.BrokenPrefab = "Wreck";
    }));
    engine::Animator* turret = victim->GetGo(0)->GetComponent<engine::Animator>();
    ASSERT_NE(turret, nullptr);
    // The clips are bound per part under fixed state names: DeadName supplies "Dead" on part 0
    // with 0.5 s, and Dead1Name supplies the same state on part 1 with 1.5 s.
    EXPECT_FLOAT_EQ(turret->GetClipLength("Dead"), 0.5f);
    EXPECT_FLOAT_EQ(turret->GetClipLength("Attack"), 0.2f);
    EXPECT_FLOAT_EQ(victim->GetGo(1)->GetComponent<engine::Animator>()->GetClipLength("Dead"), 1.5f);

    victim->PlayFireAnimation();
    EXPECT_EQ(turret->CurrentState(), "Attack");
    victim->PlayHitAnimation();
    EXPECT_EQ(turret->CurrentState(), "Attack") << "no hit clip in the record";
    victim->Dead();
    EXPECT_EQ(turret->CurrentState(), "Dead");
    // 70 steps are 1.4 s, well past part 0's clip but short of part 1's 1.5 s. Ten more make 1.6
    // s, and the wreck is there.
    Steps(70);
    EXPECT_EQ(victim->GetGo(0)->Name(), "Animated");
    Steps(10);
    EXPECT_EQ(victim->GetGo(0)->Name(), "Wreck");
}

TEST_F(TroopDeathTest, ABodyDrivingIntoAWreckCrushesItButShotsPassThrough) {
    TroopEntity* wreck = Enemy(OwnRecord([](TroopInfo& record) {
        record.BrokenPrefab = "Wreck";
        record.Smash = "Remains";
    }));
    wreck->Dead();
    Steps(2);
    ASSERT_EQ(wreck->GetGo(0)->Name(), "Wreck");

    // A projectile's object (on its side's bullet layer, which touches the wreck's) passes.
    engine::GameObject* shot = engine::GameObject::Create("Shot");
    // The layer is chosen so that the two objects do touch; a shot on a layer that ignores the
    // wreck would prove nothing.
    shot->SetLayer(GameController::MyBulletLayer);
    shot->AddComponent<BulletMove>();
    shot->AddComponent<engine::SphereCollider>()->SetRadius(0.2f);
    shot->GetTransform().SetPosition(wreck->GetPosition() + engine::Vector3(0, 1, 0));
    Steps(2);
    EXPECT_EQ(Child(*wreck, "Remains"), nullptr);

    // A live unit's hit volume reaching the wreck crushes it.
    TroopEntity* driver = MakeUnit(Record(kGunner), true, {10, 0, -20});
    Steps(1);
    driver->Owner().GetTransform().SetPosition(wreck->GetPosition() + engine::Vector3(1, 0, 0));
    // The wreck is only a few steps old, far from its ten seconds, so remains appearing now come
    // from the contact and not from the timer.
    Steps(1);
    engine::GameObject* remains = Child(*wreck, "Remains");
    ASSERT_NE(remains, nullptr);
    EXPECT_EQ(wreck->GetGo(0), nullptr);

    // Leaving and coming back changes nothing: remains are made once.
    driver->Owner().GetTransform().SetPosition({10, 0, -20});
    Steps(1);
    driver->Owner().GetTransform().SetPosition(wreck->GetPosition() + engine::Vector3(1, 0, 0));
    Steps(1);
    // Child returns the first match, so an unchanged pointer alone would not reveal a second set
    // of remains; the count below does.
    EXPECT_EQ(Child(*wreck, "Remains"), remains);
    EXPECT_EQ(CountChildren(*wreck, "Remains"), 1);
}

TEST_F(TroopDeathTest, ALivingUnitIsNotCrushed) {
    // The record has remains to offer, so their absence is due to the unit being alive and not to
    // an empty field.
    TroopEntity* unit = Enemy(OwnRecord([](TroopInfo& record) { record.Smash = "Remains"; }));
    Steps(1);
    MakeUnit(Record(kGunner), true, unit->GetPosition() + engine::Vector3(1, 0, 0));
    Steps(2);
    EXPECT_NE(unit->GetGo(0), nullptr);
    EXPECT_EQ(Child(*unit, "Remains"), nullptr);
}

TEST_F(TroopDeathTest, TheWrapperChildrenAreBoundInOrder) {
    TroopInfo info = Gunner(450, 450, 3);
    info.Range = 40;
    info.BarPosZ = 0.5f;
    TroopEntity* mine = MakeUnit(AddRecord(info), true, {-10, 0, -20});
    engine::GameObject& wrapper = mine->Owner();

    // The search returns children in hierarchy order, and the unit tells its circles apart by that
    // order: selection, range, then target. Rearranging the wrapper's children would bind the
    // wrong ones.
    std::vector<TroopCircle*> circles = wrapper.GetComponentsInChildren<TroopCircle>(true);
    ASSERT_EQ(circles.size(), 3u);
    EXPECT_EQ(circles[0]->Owner().Name(), "SelectCircle");
    EXPECT_EQ(mine->RangeCircle, circles[1]);
    EXPECT_EQ(circles[1]->Owner().GetTransform().LocalScale(), engine::Vector3(10, 10, 1))
        << "range 40 x 0.25";
    mine->Selected();
    EXPECT_TRUE(circles[0]->Owner().ActiveSelf());
    EXPECT_TRUE(circles[1]->Owner().ActiveSelf());
    // The third circle marks an enemy picked as a target, so selecting one's own unit leaves it
    // hidden.
    EXPECT_FALSE(circles[2]->Owner().ActiveSelf());
    mine->CancelSelect();
    EXPECT_FALSE(circles[0]->Owner().ActiveSelf());

    std::vector<engine::AudioSource*> sources = wrapper.GetComponentsInChildren<engine::AudioSource>(true);
    ASSERT_GE(sources.size(), 3u);
    EXPECT_EQ(mine->GetVoiceAudioSource(), sources[0]);
    // The first source is reserved for the voice and the remaining ones serve sounds in the same
    // order, so index 0 here is the wrapper's second source.
    ASSERT_EQ(mine->GetSoundAudioSource().size(), sources.size() - 1);
    EXPECT_EQ(mine->GetSoundAudioSource()[0].Get(), sources[1]);

    const engine::GameObject* hitVolume = HitVolume(*mine);
    ASSERT_NE(hitVolume, nullptr) << "the hit volume sits on its own direct child";
    const auto* trigger = hitVolume->GetComponent<engine::Collider>();
    ASSERT_NE(trigger, nullptr);
    EXPECT_TRUE(trigger->IsTrigger());
    EXPECT_EQ(mine->GetHitBoxLayer(), GameController::MyTeamLayer);
    EXPECT_EQ(mine->GetHitBoxLayerName(), "MyTeam");
    EXPECT_EQ(Enemy(Record(kTarget))->GetHitBoxLayerName(), "EnemyTeam");
    EXPECT_EQ(wrapper.GetComponentInChildren<SelectBox>(true)->Owner().Layer(),
              GameController::SelectBoxLayer);

    engine::Vector3 anchor = wrapper.GetComponentInChildren<Tips>(true)->GetTransform().Position();
    // BarPosZ shifts the tips along z from the anchor child, which lets a record adjust the height
    // on screen without changing the wrapper.
    EXPECT_EQ(mine->GetTipsPosition(), anchor + engine::Vector3(0, 0, 0.5f));
    // Indices outside the parts, such as -1 and 7, fall back to the main part instead of giving
    // null, so a null check can't be used to detect a bad index.
    for (int index : {0, -1, 7}) {
        EXPECT_EQ(mine->GetGo(index), mine->GetGo(0)) << index;
    }
}

TEST_F(TroopDeathTest, TheFirePointsRideOnTheMainPart) {
    TroopEntity* unit = MakeUnit(Record(kGunner), true, {-10, 0, -20});
    // Both points are looked up under part 0 and so follow it when it moves or turns. The offsets
    // expected below hold for a part in its initial pose.
    engine::GameObject* fire = unit->GetGo(0)->FindChild("FirePoint");
    engine::GameObject* attack = unit->GetGo(0)->FindChild("AttackPoint");
    ASSERT_NE(fire, nullptr);
    ASSERT_NE(attack, nullptr);
    EXPECT_EQ(fire->GetTransform().Position(), unit->GetPosition() + engine::Vector3(0, 1, 1));
    EXPECT_EQ(attack->GetTransform().Position(), unit->GetPosition() + engine::Vector3(0, 1, 1.5f));
}

TEST_F(TroopDeathTest, ImpactEffectsShowForMissesAndNotOnTheDead) {
    TroopEntity* target = Enemy(Record(kTarget));
    // Impacts are placed under the shared parent and not under the struck unit, so they are
    // counted there; those already marked for destruction are left out.
    auto impacts = [this](const char* name) {
        int count = 0;
        for (const auto& child : battle->TroopsParent->Children()) {
            count += child->Name() == name && !child->IsDestroying() ? 1 : 0;
        }
        return count;
    };
    target->PlayHitEffect(0, {0, 1, 0}, {0, 1, -5});
    target->PlayHitEffect(1, {0, 1, 0}, {0, 1, -5});
    target->PlayHitEffect(-1, {0, 1, 0}, {0, 1, -5});
    EXPECT_EQ(impacts("Spark"), 1);
    EXPECT_EQ(impacts("Flame"), 1);
    // 101 steps are 2.02 s, just past the lifetime. The count is back at zero before the unit
    // dies, so a spark seen afterwards could only come from the last call.
    Steps(101);  // impacts live 2 s
    EXPECT_EQ(impacts("Spark"), 0);
    target->Dead();
    target->PlayHitEffect(0, {0, 1, 0}, {0, 1, -5});
    EXPECT_EQ(impacts("Spark"), 0);
}

}  // namespace
}  // namespace units_test
