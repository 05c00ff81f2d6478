// The sides' per-step drive of their units: every unit of the list steps once, in list order,
// also when units leave the list during the walk.

#include "platform/core/World.h"
#include "units/TroopEntity.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {

/// Notes its steps in a shared log; it may take a unit off the list in its step.
class SteppingUnit : public TroopEntity {
public:
    std::vector<TroopEntity*>* list = nullptr;
    std::vector<int>* log = nullptr;
    int number = 0;
    TroopEntity* removes = nullptr;

    void Heart(float /*deltaTime*/) override {
        log->push_back(number);
        if (removes != nullptr) {
            std::erase(*list, removes);
        }
    }
};

TEST(TroopDriveTest, EveryUnitStepsOnceInListOrderWhileUnitsLeaveTheList) {
    engine::World world;
    std::vector<TroopEntity*> troops;
    std::vector<int> log;
    std::vector<SteppingUnit*> units;
    // More units than the walk asks for ahead, so units it already asked for leave too.
    for (int i = 0; i < 24; ++i) {
        auto* unit = engine::GameObject::Create("Unit")->AddComponent<SteppingUnit>();
        unit->list = &troops;
        unit->log = &log;
        unit->number = i;
        troops.push_back(unit);
        units.push_back(unit);
    }
    units[3]->removes = units[3];   // itself
    units[10]->removes = units[0];  // one that has stepped already
    units[20]->removes = units[20];
    units[23]->removes = units[23];  // the last one

    TroopEntity::HeartAll(troops, 0.02f);

    std::vector<int> everyUnit(24);
    for (int i = 0; i < 24; ++i) {
        everyUnit[i] = i;
    }
    EXPECT_EQ(log, everyUnit);
    EXPECT_EQ(troops.size(), 20u);
}

}  // namespace
