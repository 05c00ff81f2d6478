#pragma once
// The card on the home screen that says where the player stands: the next stage's number,
// name and description, how many stages are cleared, and the coins earned. It fills itself
// each time the home screen shows, so a battle won since is counted.
//
// Children of the card's object: "Stage", "Desc", "Progress", "Coins" (Texts).

#include "engine_interfaces/Component.h"
#include "engine_interfaces/UI.h"

class StageProgressCard : public engine::Component {
public:
    engine::Text* Stage = nullptr;     ///< "下一关  第 3 关 · 河谷渡口"
    engine::Text* Desc = nullptr;      ///< the next stage's description
    engine::Text* Progress = nullptr;  ///< "已通关 2 / 12"
    engine::Text* Coins = nullptr;     ///< the coins earned, a bare number

    /// Writes the texts from the stored progress and the stage list.
    void Refresh();

    void Awake() override;
    void OnEnable() override;
};
