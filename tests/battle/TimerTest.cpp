// Production timers: a timer ends in the first step after its driven time exceeds its
// duration; the ended timer stays one more step unless its button starts a new run first.

#include "battle/BaseManager.h"
#include "battle/BattleController.h"
#include "battle/TimeSequenceController.h"
#include "battle/TimerAction.h"
#include "battle_ui/TroopItem.h"
#include "support/BattleFixture.h"
#include "tables/TroopInfo.h"

namespace battle_test {
namespace {

/// Counts its hooks.
class CountingTimer : public TimerAction {
public:
    void StartAction() override { ++starts; }
    void TickAction() override { ++ticks; }
    void EndAction() override { ++ends; }
    int starts = 0;
    int ticks = 0;
    int ends = 0;
};

TEST(TimerActionTest, EndsInTheFirstStepPastItsDurationAndOnlyOnce) {
    struct Case {
        float duration;
        int stepsToEnd;  ///< steps of 0.25 s
    };
    // With steps of 0.25 s, a duration of 1.0 is only equalled after four steps and needs a fifth
    // to be exceeded. 0.9 is passed by the fourth step at 1.0, and 0 by the very first.
    for (const Case& c : {Case{1.0f, 5}, Case{0.9f, 4}, Case{0.0f, 1}}) {
        CountingTimer timer;
        // The arguments are a start and an end time, not a length. Starting at 10 shows that only
        // the difference counts.
        timer.Add(10, 10 + c.duration);
        EXPECT_EQ(timer.starts, 1);
        int steps = 0;
        // The cap keeps a timer that never ends from hanging the test; the count check then fails
        // instead.
        while (!timer.IsEnd() && steps < 100) {
            timer.Heart(0.25f);
            ++steps;
        }
        EXPECT_EQ(steps, c.stepsToEnd) << "duration " << c.duration;
        // The step that ends the timer calls EndAction instead of TickAction, hence one tick fewer
        // than steps.
        EXPECT_EQ(timer.ticks, c.stepsToEnd - 1) << "a tick in every step before the end";
        timer.Heart(0.25f);
        EXPECT_EQ(timer.ends, 1);
        // Exact comparison is fine because multiples of 0.25 have no rounding error in a float.
        // The extra Heart above must not have added to the value.
        EXPECT_EQ(timer.GetProgressTime(), 0.25f * static_cast<float>(c.stepsToEnd))
            << "no progress once ended";
    }
}

// Gives each test a running battle and one button that produces infantry. Timers are found by
// their button, and a delivery shows as a rise in the number of units.
class TimerTest : public BattleFixture {
protected:
    void SetUp() override {
        StartBattle();
        button = engine::GameObject::Create("InfantryButton")->AddComponent<TroopItem>();
        button->SetInfo(&Troop(kInfantry));
    }

    static TimeSequenceController& timers() { return *TimeSequenceController::One; }
    // Counts whatever is in the battle, so tests compare it with a count taken beforehand and not
    // with a fixed number.
    static size_t Units() { return BattleController::One->GetAllToops().size(); }

    TroopItem* button = nullptr;
};

TEST_F(TimerTest, AnEndedTimerGivesWayToTheButtonsNextRun) {
    timers().AddTroopProduceTimer(button, 0.1f);
    const TimerAction* first = timers().Find(button);
    ASSERT_NE(first, nullptr);
    // The order of 30 s must be dropped while the 0.1 s run is active. If it took over, the first
    // run would not deliver its troop.
    timers().AddTroopProduceTimer(button, 30);
    EXPECT_EQ(timers().Find(button), first) << "a busy button keeps its timer";

    const size_t before = Units();
    // Reading the pointer after each step is valid because an ended timer is kept until the
    // following step.
    while (!first->IsEnd()) {
        Steps(1);
    }
    EXPECT_EQ(Units(), before + 1) << "the end delivered the troop";
    // The button shows idle from here on: an order placed before the next step sweeps the
    // ended timer is paid for and must run, or its troop would never come.
    timers().AddTroopProduceTimer(button, 0.1f);
    const TimerAction* second = timers().Find(button);
    ASSERT_NE(second, nullptr);
    // Asks for the state and not for a different address, since a new timer could be placed in the
    // memory of the old one.
    EXPECT_FALSE(second->IsEnd()) << "a new run replaces the ended one";
    while (!second->IsEnd()) {
        Steps(1);
    }
    EXPECT_EQ(Units(), before + 2) << "the second run delivered its troop";
    Steps(1);
    EXPECT_EQ(timers().Find(button), nullptr) << "the ended timer is swept in the next step";
}

TEST_F(TimerTest, RemovedOrClearedTimersDeliverNothing) {
    TroopItem* other = engine::GameObject::Create("OtherButton")->AddComponent<TroopItem>();
    other->SetInfo(&Troop(kInfantry));
    timers().Remove(button);  // no timer: nothing happens
    timers().AddTroopProduceTimer(button, 1);
    timers().AddTroopProduceTimer(other, 1);
    const size_t before = Units();
    // Half of the 1 s runs, so the timer is removed while active and before it could deliver.
    RunSeconds(0.5f);
    timers().Remove(button);
    EXPECT_EQ(timers().Find(button), nullptr);
    timers().AddTroopProduceTimer(button, 1);
    EXPECT_NE(timers().Find(button), nullptr) << "a removed button may start again at once";
    timers().ClearUp();
    // Longer than any run started here, so a timer that had survived Remove or ClearUp would have
    // delivered by now.
    RunSeconds(2);
    EXPECT_EQ(Units(), before);
    EXPECT_EQ(timers().Find(button), nullptr);
    EXPECT_EQ(timers().Find(other), nullptr);
}

TEST_F(TimerTest, ProgressStandsStillWhileTheBattleIsPaused) {
    // Long enough that the timer is still running, and can still be found, at every check below.
    timers().AddTroopProduceTimer(button, 5);
    RunSeconds(1);
    const float progress = timers().Find(button)->GetProgressTime();
    BattleController::One->BattleStop();
    Steps(100);
    // Exact equality is intended: a paused battle must not add even a tiny amount to the progress.
    EXPECT_EQ(timers().Find(button)->GetProgressTime(), progress);
    BattleController::One->BattleMoveOn();
    Steps(1);
    EXPECT_GT(timers().Find(button)->GetProgressTime(), progress);
}

}  // namespace
}  // namespace battle_test
