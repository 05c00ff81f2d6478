#pragma once
// One production button of the troop list: a troop to train, a defence building to place, or
// a support to call. It shows the portrait, name and prices, orders or calls through the
// player's base and the support controller when clicked, and shows a running production or
// cool-down as a shrinking mask driven by the production timers.
//
// States: idle (mask hidden); running (mask shown while its timer counts down); for a defence
// building, placing (idle until the placement is confirmed, then running the building time);
// for a targeted support, waiting for its target (selection animation on, no mask), then
// running its cool-down. A click on a running troop cancels and refunds it; on a running
// defence building or support it does nothing; on a waiting targeted support it cancels.
//
// A troop button tints its prices red while the base cannot pay them; a support button shows,
// instead of prices, what the support does, its cool-down and that it costs nothing.
//
// Children of the button's object, found when it wakes: "Backround", "Header", "Country",
// "CountBG", "CostIcon", "SpaceIcon", "SelectAnimation", "Mask" (Images), "Space", "Cost",
// "CountValue", "Name" (Texts), and the support's "SupportLines" group with the Texts
// "SupportLines/Effect", "SupportLines/CoolDown" and "SupportLines/Free"; the Button is on the
// object itself.

#include "engine_interfaces/Component.h"
#include "engine_interfaces/Routine.h"
#include "engine_interfaces/UI.h"

#include <string>

class TroopInfo;
class SupportInfo;
namespace engine {
class StateVisitor;
}

/// What support `info` does, in a few words for its button ("资金+400"), from its type and
/// numbers.
std::string SupportEffectText(const SupportInfo& info);

class TroopItem : public engine::Component {
public:
    /// Steps into which a timed mask run is divided (also the upgrade mask's).
    static constexpr float Loop = 250;
    /// Fill taken off per step.
    static constexpr float Inc = 1 / Loop;

    engine::Text* Space = nullptr;
    engine::Text* Cost = nullptr;
    engine::Image* Header = nullptr;
    engine::Button* Produce = nullptr;
    engine::Image* Backround = nullptr;
    engine::Image* Country = nullptr;
    engine::Image* CountBG = nullptr;
    engine::Text* CountValue = nullptr;
    engine::Image* CostIcon = nullptr;
    engine::Image* SpaceIcon = nullptr;
    engine::Text* Name = nullptr;
    engine::Image* SelectAnimation = nullptr;
    engine::Image* Mask = nullptr;  ///< filled image over the button while a run is under way
    engine::GameObject* SupportLines = nullptr;  ///< shown on support buttons only
    engine::Text* Effect = nullptr;              ///< what the support does, in a few words
    engine::Text* CoolDown = nullptr;            ///< the support's cool-down, "90秒"

    /// A troop button.
    void SetInfo(const TroopInfo* info);
    /// A support button.
    void SetInfo(const SupportInfo* info);
    /// Fills the button from its record and attaches its click handler; without a record logs
    /// "need trrop or support info" and leaves it unfilled.
    void Init();

    /// Starts the mask run: the production timer of the record's Traning seconds.
    void StartProduceTickDefault();
    /// A placed defence building starts building (its run starts now).
    void StartDefenderProduce();
    /// Timer actions: mask shown full / mask = 1 − progress / troop delivered, mask hidden.
    void StartTick();
    void Tick(float progress);
    void EndTick();
    /// Stops the routines, clears the run and hides the mask.
    void StopAll();
    /// A troop button's cost in red unless `funds` suffice, its population unless `space`
    /// does; the template's colours otherwise.
    void ShowAffordability(bool funds, bool space);

    const TroopInfo* GetTroopInfo() const { return _info; }
    const SupportInfo* GetSupportInfo() const { return _supportInfo; }
    bool IsProducing() const { return _producing; }
    /// [s] start and end of the current run on the battle clock.
    float GetStartProduce() const { return _startProduce; }
    float GetEndProduce() const { return _endProduce; }
    /// Walks the record and the run: whether one is under way, its start and end.
    void Walk(engine::StateVisitor& state) const;

    void Awake() override;
    void OnEnable() override;

private:
    void _findWidgets();
    void _initTroop();
    void _initSupport();
    void _setPortrait(const std::string& header);
    void _produce();
    void _callSupport();
    /// [s] the record's training or cool-down time.
    float _traning() const;
    void _startRun();
    void _showSelectAnimation(bool on);
    engine::Routine _coShowSelectAnimation();

    const TroopInfo* _info = nullptr;
    const SupportInfo* _supportInfo = nullptr;
    int _frame = 10;  ///< frames per second of the selection animation
    engine::RoutineId _selectAnimationCoroutine;
    float _startProduce = 0;
    float _endProduce = 0;
    bool _producing = false;
    int _support = 0;  ///< 0 troop button, 1 support button
    int _clickToken = 0;
    engine::Vector4 _costColor{1, 1, 1, 1};  ///< the template's price colours
    engine::Vector4 _spaceColor{1, 1, 1, 1};
};
