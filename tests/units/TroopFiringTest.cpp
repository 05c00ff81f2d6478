// Shot pacing (bursts, reloads), hit chance, projectiles, the struck side and damage rounding.

#include "engine_interfaces/Random.h"
#include "tables/TroopSoundInfo.h"
#include "units/BulletMove.h"
#include "units/NearestEven.h"
#include "units/TroopFixture.h"

#include <climits>
#include <cmath>
#include <set>

namespace units_test {
namespace {

class TroopFiringTest : public TroopFixture {
protected:
    /// A gunner of its own record (a copy of the gunner with `change` applied) and a target
    /// 10 units north of it.
    template <class Change>
    void Arm(Change change) {
        TroopInfo info = Gunner(100 + static_cast<int>(tables->AllTroopDic.Count()), kGunner, 0);
        change(info);
        gunner = MakeUnit(AddRecord(info), true, {-10, 0, -20});
        target = MakeUnit(Record(kTarget), false, {-10, 0, -10});
        gunner->SetFireTarget(target);
    }

    /// The projectiles in flight.
    std::vector<BulletMove*> Bullets() const {
        std::vector<BulletMove*> found;
        for (BulletMove* bullet : battle->TroopsParent->GetComponentsInChildren<BulletMove>(true)) {
            if (!bullet->Owner().IsDestroying()) {
                found.push_back(bullet);
            }
        }
        return found;
    }

    /// Fires `shots` times and counts the projectiles that were to hit.
    int HitsOf(int shots) {
        int hits = 0;
        for (int i = 0; i < shots; ++i) {
            gunner->FireTarget();
            for (BulletMove* bullet : Bullets()) {
                hits += bullet->IsHit() ? 1 : 0;
                engine::GameObject::DestroyNow(&bullet->Owner());
            }
        }
        return hits;
    }

    TroopEntity* gunner = nullptr;
    TroopEntity* target = nullptr;
};

TEST_F(TroopFiringTest, AReloadIsDueAfterOneShotMoreThanTheLoadAndTakesTheReloadSound) {
    TroopSoundInfo sound;
    sound.ID = 7;
    sound.Move = sound.Reload = -1;
    sound.ReloadTime = 2.5f;
    tables->TroopSoundDic.TryAdd(7, sound);
    Arm([](TroopInfo& info) {
        info.Bullet = 3;
        info.Charge = 1;
        info.SoundID = 7;
    });
    for (int shot = 1; shot <= 4; ++shot) {
        EXPECT_FALSE(gunner->NeedReload()) << "before shot " << shot;
        gunner->FireTarget();
    }
    EXPECT_TRUE(gunner->NeedReload());
    float lastShot = gunner->GetLastFireTime();
    gunner->Reload();
    EXPECT_FALSE(gunner->NeedReload());
    EXPECT_FLOAT_EQ(gunner->GetLastFireTime(), lastShot + 2.5f);

    // Charge 0: never a reload, however many shots.
    Arm([](TroopInfo& info) {
        info.Bullet = 0;
        info.Charge = 0;
    });
    for (int shot = 0; shot < 10; ++shot) {
        gunner->FireTarget();
    }
    EXPECT_FALSE(gunner->NeedReload());
}

TEST_F(TroopFiringTest, BurstPausesFollowTheDrawnBurstLength) {
    Arm([](TroopInfo& info) {
        info.GapMin = 2;
        info.GapMax = 2;
        info.GapTime = 1.5f;
    });
    gunner->FireTarget();
    EXPECT_FALSE(gunner->NeedFireGap());
    gunner->FireTarget();
    EXPECT_TRUE(gunner->NeedFireGap());
    float lastShot = gunner->GetLastFireTime();
    gunner->FireGap();
    EXPECT_FLOAT_EQ(gunner->GetLastFireTime(), lastShot + 1.5f);
    EXPECT_FALSE(gunner->NeedFireGap()) << "a new burst was drawn";

    // GapTime 0 switches bursts off whatever the burst lengths say.
    Arm([](TroopInfo& info) {
        info.GapMin = 1;
        info.GapMax = 3;
        info.GapTime = 0;
    });
    for (int shot = 0; shot < 6; ++shot) {
        gunner->FireTarget();
        EXPECT_FALSE(gunner->NeedFireGap());
    }
}

TEST_F(TroopFiringTest, BurstLengthsAreDrawnFromMinToBelowMax) {
    engine::Random::Shared().Seed(11);  // the same draws whichever tests ran before
    Arm([](TroopInfo& info) {
        info.GapMin = 2;
        info.GapMax = 5;
        info.GapTime = 1;
    });
    std::set<int> lengths;
    for (int burst = 0; burst < 200; ++burst) {
        int shots = 0;
        while (!gunner->NeedFireGap()) {
            gunner->FireTarget();
            ++shots;
        }
        lengths.insert(shots);
        gunner->FireGap();
    }
    for (BulletMove* bullet : Bullets()) {
        engine::GameObject::DestroyNow(&bullet->Owner());
    }
    EXPECT_EQ(lengths, (std::set<int>{2, 3, 4}));
}

TEST_F(TroopFiringTest, HitChanceBounds) {
    struct Case {
        int entry;  ///< hit value against the target; INT_MIN: the row has no entry for it
        int minHits;
        int maxHits;
    };
    const int kShots = 1000;
    engine::Random::Shared().Seed(12);  // the same draws whichever tests ran before
    // An entry of p hits (p + 1) in 100: 0 still hits about 1 in 100, 99 and more always.
    for (Case test : {Case{0, 2, 25}, Case{49, 440, 560}, Case{99, kShots, kShots}, Case{100, kShots, kShots},
                      Case{-1, 0, 0}, Case{INT_MIN, 0, 0}}) {
        HitInfo row;
        row.ID = 100 + tables->HitDic.Count();
        if (test.entry != INT_MIN) {
            row.Map.TryAdd(kTarget, test.entry);
        }
        int rowId = row.ID;
        tables->HitDic.TryAdd(rowId, std::move(row));
        Arm([rowId](TroopInfo& info) { info.HitID = rowId; });
        int hits = HitsOf(kShots);
        EXPECT_GE(hits, test.minHits) << "entry " << test.entry;
        EXPECT_LE(hits, test.maxHits) << "entry " << test.entry;
    }
}

TEST_F(TroopFiringTest, NoShotHitsADeadTargetOrWithoutAHitRow) {
    Arm([](TroopInfo& info) { info.HitID = -1; });
    EXPECT_EQ(HitsOf(50), 0);
    Arm([](TroopInfo&) {});
    target->Dead();
    EXPECT_EQ(HitsOf(50), 0);
}

TEST_F(TroopFiringTest, TheStruckSideFollowsTheAngleFromTheDefendersFacing) {
    TroopEntity* defender = MakeUnit(Record(kTarget), false, {0, 0, 0}, false);
    Face(*defender, {0, 0, 1});
    struct Case {
        float degrees;
        int side;
    };
    for (Case test : {Case{0, 0}, Case{29.9f, 0}, Case{30.1f, 1}, Case{90, 1}, Case{149.9f, 1},
                      Case{150.1f, 2}, Case{180, 2}, Case{-45, 1}, Case{-170, 2}}) {
        float radians = glm::radians(test.degrees);
        engine::Vector3 attacker(10 * std::sin(radians), 0, 10 * std::cos(radians));
        EXPECT_EQ(BulletMove::StruckSide(*defender, attacker), test.side) << test.degrees;
    }
}

TEST_F(TroopFiringTest, RoundingGoesToTheEvenNeighbourOnHalves) {
    struct Case {
        double value;
        int rounded;
    };
    for (Case test : {Case{2.5, 2}, Case{3.5, 4}, Case{4.5, 4}, Case{7.5, 8}, Case{0.5, 0}, Case{-2.5, -2},
                      Case{-3.5, -4}, Case{2.4999, 2}, Case{2.5001, 3}, Case{6, 6}}) {
        EXPECT_EQ(NearestEven(test.value), test.rounded) << test.value;
    }
}

TEST_F(TroopFiringTest, DamageByTheAttackFactorOfTheCurrentTargetAndTheBoost) {
    struct Case {
        float factor;  ///< against the target's type
        int front;
        float boost;  ///< attack boost rate; 0: none
        int expected;
    };
    // 1.5 x 5 = 7.5 -> 8, 1.5 x 3 = 4.5 -> 4; with a +50 % boost the boost is nearest(2.5) = 2,
    // then 1.5 x 7 = 10.5 -> 10. The factor as stored (0.7 is 0.69999999 in single precision)
    // times 5 is 3.5 in single precision and rounds to 4, but 3.4999999 in double.
    for (Case test :
         {Case{1.5f, 5, 0, 8}, Case{1.5f, 3, 0, 4}, Case{1.5f, 5, 0.5f, 10}, Case{0.7f, 5, 0, 4}}) {
        AttackInfo row;
        row.ID = 100 + static_cast<int>(tables->AttackDic.Count());
        row.Map.TryAdd(kTarget, test.factor);
        const int rowId = row.ID;
        tables->AttackDic.TryAdd(rowId, std::move(row));
        Arm([&test, rowId](TroopInfo& info) {
            info.DamageFront = test.front;
            info.AttackID = rowId;
        });
        if (test.boost > 0) {
            gunner->AttackAddition(test.boost, 30);
        }
        EXPECT_EQ(gunner->GetFireDamageValue(0), test.expected)
            << test.factor << " x " << test.front << " boost " << test.boost;
    }
    // A target type the row does not name: the plain side damage, without the boost.
    Arm([](TroopInfo& info) { info.DamageSide = 7; });
    gunner->AttackAddition(1, 30);
    gunner->SetFireTarget(MakeUnit(Record(kUnlisted), false, {0, 0, -30}));
    EXPECT_EQ(gunner->GetFireDamageValue(1), 7);
    gunner->RemoveFireTarget();
    EXPECT_EQ(gunner->GetFireDamageValue(2), 30) << "no target: no factor";
}

TEST_F(TroopFiringTest, AProjectileFliesToTheTargetsHitVolumeAndDamagesItsStruckSide) {
    Arm([](TroopInfo&) {});
    Face(*target, {0, 0, 1});  // its back to the gunner: 30 x 1.5 = 45
    gunner->FireTarget();
    std::vector<BulletMove*> bullets = Bullets();
    ASSERT_EQ(bullets.size(), 1u);
    const engine::Vector3 end = bullets[0]->GetEndPoint();
    // The ray toward one unit above the target meets its box on the near face.
    EXPECT_NEAR(end.z, -11.2f, 1e-3f);
    EXPECT_EQ(bullets[0]->Owner().Layer(), GameController::MyBulletLayer);
    EXPECT_EQ(bullets[0]->Owner().Parent(), battle->TroopsParent);
    // 8.8 units at 50 units/s: under 0.18 s of flight, the impact a step after arrival.
    Steps(8);
    EXPECT_EQ(target->GetCurrentHP(), 100);
    Steps(3);
    EXPECT_EQ(target->GetCurrentHP(), 55);
    EXPECT_TRUE(Bullets().empty());
}

TEST_F(TroopFiringTest, AProjectileLandsThoughItsAttackerDiedAndUsesItsCurrentTargetsFactor) {
    Arm([](TroopInfo&) {});
    Face(*target, {0, 0, -1});  // facing the gunner: 10 x factor
    gunner->FireTarget();
    // In flight the attacker turns to a unit of its own type (factor 0.5) and then dies.
    TroopEntity* other = MakeUnit(Record(kGunner), false, {0, 0, -30}, false);
    gunner->SetFireTarget(other);
    gunner->Dead();
    Steps(12);
    EXPECT_EQ(target->GetCurrentHP(), 95);
}

TEST_F(TroopFiringTest, AMuzzleInsideTheTargetLandsTheShotOnTheGroundUnderIt) {
    Arm([](TroopInfo&) {});
    // The fire point (one ahead, one up) lies inside the hit volume of a target this close.
    target->Owner().GetTransform().SetPosition({-10, 0, -18.5f});
    gunner->FireTarget();
    std::vector<BulletMove*> bullets = Bullets();
    ASSERT_EQ(bullets.size(), 1u);
    EXPECT_NEAR(glm::distance(bullets[0]->GetEndPoint(), engine::Vector3(-10, 0, -18.5f)), 0, 1e-4f);
    Steps(4);
    EXPECT_EQ(target->GetCurrentHP(), 55) << "the back is struck: 30 x 1.5";
}

TEST_F(TroopFiringTest, AMissedShotDealsNothing) {
    Arm([](TroopInfo& info) { info.HitID = -1; });
    gunner->FireTarget();
    Steps(12);
    EXPECT_EQ(target->GetCurrentHP(), 100);
    EXPECT_TRUE(Bullets().empty());
}

}  // namespace
}  // namespace units_test
