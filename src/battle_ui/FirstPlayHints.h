#pragma once
// Hints for a player's first battle: on the first normal stage, until the player has done each
// thing once, a banner under the top counters says in a line what to do: train at a card, move
// a unit, look around, aim a bombardment, take a fort. Each is done (stored in the settings
// store, PlayerData::KeyHintsDone, never shown again) when the player first does it, in any
// battle; the banner then goes at once.
//
// One hint shows at a time. Aiming a bombardment shows while one waits for its target (in
// place of the HUD's own target line). The others take turns, in the order below, among those
// that fit the battle now (moving needs a unit of the player's on the field; a fort needs a
// fort not yet held and a unit to send); each stays kTurnSeconds of battle time, then the
// next has its turn. While a defence building is being placed no hint shows: its prompt may
// stand anywhere; nor while a story box or the pause menu holds the battle.
//
// The banner is only drawn: it has no button and blocks no touch, so a tap on it reaches what
// lies under it; and it stands where the HUD has no control.
//
// Sits on the running panel's "FirstPlayHints" object (always shown with the panel); its
// children: "Banner" (shown while a hint is up) with "Icon" (Image) and "Text" (Text).

#include "engine_interfaces/UI.h"
#include "game_flow/BaseController.h"

#include <optional>

enum class FirstPlayHint {
    TrainUnit = 0,      ///< tap a card to train
    MoveUnit = 1,       ///< tap a unit, then the ground
    TakeFort = 2,       ///< stand in a fort's circle
    LookAround = 3,     ///< drag the battlefield
    TargetSupport = 4,  ///< tap the map for a bombardment
};

class FirstPlayHints : public BaseController<FirstPlayHints> {
public:
    static constexpr int kHintCount = 5;
    /// [s of battle time] how long a hint stays before the next has its turn.
    static constexpr float kTurnSeconds = 12;
    /// [s] the banner's fade in.
    static constexpr float kFadeSeconds = 0.3f;

    engine::GameObject* Banner = nullptr;
    engine::Image* Icon = nullptr;
    engine::Text* Text = nullptr;

    FirstPlayHints() : BaseController(engine::kFrameUpdate) {}

    /// The player has done what `hint` teaches: stored, and its banner goes.
    static void Done(FirstPlayHint hint);
    /// What the banner says for `hint`.
    static const char* Words(FirstPlayHint hint);

    /// The hint on screen, or none.
    std::optional<FirstPlayHint> Shown() const { return _shown; }
    /// Whether this battle teaches: a normal battle of the first stage.
    static bool Teaches();

    void Update(float deltaTime) override;

protected:
    void InAwake() override;

private:
    /// The hint to show now, or none.
    std::optional<FirstPlayHint> _choose();
    void _show(std::optional<FirstPlayHint> hint);

    std::optional<FirstPlayHint> _shown;
    float _turnLeft = 0;  ///< [s of battle time] of the turn of the hint shown
    float _shownFor = 0;  ///< [s] since the banner came up, for its fade
};
