#pragma once
// What a unit reaches of the battle around it: the battle clock, the template cache, the HUD,
// the drawing plane and its own sounds. Each helper tolerates a missing controller (a unit
// tested on its own, or one outside a battle) by doing nothing or answering a neutral value.

#include "battle/BattleController.h"
#include "battle_ui/BattleUIController.h"
#include "shell/AudioController.h"
#include "tables/TroopSoundInfo.h"
#include "units/TroopEntity.h"

#include <memory>
#include <string>

namespace units {

/// [s] the battle clock; 0 without a battle controller.
inline float BattleClock() {
    return BattleController::One ? BattleController::One->GetBattlePass() : 0.0f;
}

/// Template `name` of folder `type` through the battle's cache; null without a battle.
inline std::shared_ptr<const engine::Template> TroopAsset(const std::string& name, int type) {
    return BattleController::One ? BattleController::One->GetTroopAsset(name, type) : nullptr;
}

/// The parent of battle objects; null without a battle.
inline engine::GameObject* TroopsParent() {
    return BattleController::One ? BattleController::One->TroopsParent : nullptr;
}

/// Runs `show(hud)` when the battle HUD exists.
template <class Show>
void WithHud(Show show) {
    if (BattleUIController* hud = BattleUIController::One) {
        show(*hud);
    }
}

/// Runs `play(audio, sounds, sources)` with the unit's troop-sound record and sound sources,
/// when the audio controller exists and the unit has a sound record.
template <class Play>
void WithSounds(const TroopEntity& entity, Play play) {
    AudioController* audio = AudioController::One;
    const TroopSoundInfo* sounds = entity.GetTroopSoundInfo();
    if (audio != nullptr && sounds != nullptr) {
        play(*audio, *sounds, AudioController::SourceList(entity.GetSoundAudioSource()));
    }
}

}  // namespace units
