/*
 * Fills the home card's texts from the stored progress and the stage table. Awake looks the
 * widgets up once, and OnEnable then calls Refresh, which reads the singletons afresh and keeps
 * nothing between two calls.
 */
#include "shell/StageProgressCard.h"

#include "game_flow/PlayerData.h"
#include "shell/StageTexts.h"
#include "shell/WidgetLookup.h"
#include "tables/InfoManager.h"
#include "tables/StageInfo.h"

namespace {

constexpr const char* kOwner = "StageProgressCard";

}  // namespace

void StageProgressCard::Awake() {
    const engine::GameObject& root = Owner();
    Stage = FindWidget<engine::Text>(root, "Stage", kOwner);
    Desc = FindWidget<engine::Text>(root, "Desc", kOwner);
    Progress = FindWidget<engine::Text>(root, "Progress", kOwner);
    Coins = FindWidget<engine::Text>(root, "Coins", kOwner);
}

void StageProgressCard::OnEnable() {
    Refresh();
}

void StageProgressCard::Refresh() {
    if (!PlayerData::One || !InfoManager::One) {
        return;
    }
    const PlayerData& player = *PlayerData::One;
    const auto& stages = InfoManager::One->NormalStageList;
    const int total = static_cast<int>(stages.size());
    const int next = player.GetCurrentStageIndex();
    // A stored index outside the list is played as the first stage (the battle loader's rule).
    const int shown = next >= 0 && next < total ? next : 0;
    // An empty list also ends with shown at 0, a place it does not have, so this case is split off
    // before the list is indexed. With 12 stages, a stored 12 is out of range and shows stage 0.
    if (total == 0) {
        WriteText(Stage, "没有可以出战的关卡");
        WriteText(Desc, "");
    } else {
        const StageInfo& stage = *stages[static_cast<size_t>(shown)];
        WriteText(Stage, "下一关  " + StageTexts::Number(shown) + " · " + stage.Name);
        WriteText(Desc, stage.Desc);
    }
    WriteText(Progress, StageTexts::Progress(player.GetClearedStageCount(), total));
    WriteText(Coins, std::to_string(player.GetCoins()));
}
