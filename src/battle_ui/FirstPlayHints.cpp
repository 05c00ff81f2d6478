/*
 * Picks and draws the one-line hint of the first normal stage. Each Update first notes forts being
 * taken, then counts the turn down and asks _choose for the hint that fits; _show runs only when
 * that answer differs from what is up. Done can be called from outside at any moment: it stores
 * the hint as done and takes its banner down, and a later Update finds the next one. The helpers
 * that look at the field use BaseManager::One unchecked, so they must run only after Teaches has
 * returned true.
 */
#include "battle_ui/FirstPlayHints.h"

#include "battle/BaseManager.h"
#include "battle/BattleController.h"
#include "battle/FortEntity.h"
#include "engine_interfaces/PortableMath.h"
#include "engine_interfaces/Time.h"
#include "game_flow/GameController.h"
#include "game_flow/PlayerData.h"
#include "shell/StageTexts.h"
#include "shell/WidgetLookup.h"
#include "units/MovableEntity.h"

#include <algorithm>
#include <array>
#include <numbers>

namespace {

constexpr const char* kOwner = "FirstPlayHints";
/// The hints that take turns, in their order.
constexpr std::array<FirstPlayHint, 4> kTurns = {FirstPlayHint::TrainUnit, FirstPlayHint::MoveUnit,
                                                 FirstPlayHint::TakeFort, FirstPlayHint::LookAround};
/// [s] one beat of the icon's pulse, and how much it grows.
constexpr float kPulseSeconds = 1.2f;
constexpr float kPulseGrowth = 0.08f;

// Without player data a hint counts as not done, so it can still be shown.
bool IsDone(FirstPlayHint hint) {
    return PlayerData::One && PlayerData::One->IsHintDone(static_cast<int>(hint));
}

bool HasUnitToSend() {
    for (const TroopEntity* unit : BaseManager::One->GetTroopEntities()) {
        // The list holds troop entities of several kinds; the cast keeps those that can be sent
        // somewhere.
        if (dynamic_cast<const MovableEntity*>(unit) != nullptr && !unit->IsDead()) {
            return true;
        }
    }
    return false;
}

bool HasFortToTake() {
    for (const FortEntity* fort : BaseManager::One->GetForts()) {
        if (!fort->IsHold()) {
            return true;
        }
    }
    return false;
}

/// Whether `hint` fits the battle as it stands.
bool Fits(FirstPlayHint hint) {
    switch (hint) {
        case FirstPlayHint::MoveUnit:
            return HasUnitToSend();
        case FirstPlayHint::TakeFort:
            return HasFortToTake() && HasUnitToSend();
        case FirstPlayHint::TargetSupport:
            return BaseManager::One->GetPrepareSupportInfo() != nullptr;
        case FirstPlayHint::TrainUnit:
        case FirstPlayHint::LookAround:
            return true;
    }
    return false;
}

/// Units standing in a fort's circle start taking it: that is the fort hint done.
void NoteFortsBeingTaken() {
    for (const FortEntity* fort : BaseManager::One->GetForts()) {
        // A fort already held counts as well as one being taken, and the first match is enough.
        if (fort->IsPrepareHold() || fort->IsHold()) {
            FirstPlayHints::Done(FirstPlayHint::TakeFort);
            return;
        }
    }
}

}  // namespace

void FirstPlayHints::InAwake() {
    const engine::GameObject& root = Owner();
    Banner = FindWidgetObject(root, "Banner", kOwner);
    Icon = FindWidget<engine::Image>(root, "Banner/Icon", kOwner);
    Text = FindWidget<engine::Text>(root, "Banner/Text", kOwner);
    _show(std::nullopt);
}

void FirstPlayHints::Done(FirstPlayHint hint) {
    if (PlayerData::One) {
        PlayerData::One->SetHintDone(static_cast<int>(hint));
    }
    // Only the banner of this very hint goes; finishing another one leaves the current turn alone.
    // With _shown empty, the next choice starts again from the first of kTurns.
    if (One && One->_shown == hint) {
        One->_show(std::nullopt);
    }
}

const char* FirstPlayHints::Words(FirstPlayHint hint) {
    switch (hint) {
        case FirstPlayHint::TrainUnit:
            return "点击下方的兵种卡片，训练第一支部队";
        case FirstPlayHint::MoveUnit:
            return "先点选己方部队，再点击地面，让它开过去";
        case FirstPlayHint::TakeFort:
            return "把部队开进据点的圆圈，守住片刻即可占领";
        case FirstPlayHint::LookAround:
            return "按住战场拖动，查看整个战场";
        case FirstPlayHint::TargetSupport:
            return "点击地图选定炮击落点；再点卡片可取消";
    }
    return "";
}

bool FirstPlayHints::Teaches() {
    // The order matters: each pointer is tested before the stage is read through BattleController,
    // and callers rely on a true result to use BaseManager::One.
    return GameController::One && GameController::One->IsInNormalBattle() && BattleController::One &&
           BaseManager::One && StageTexts::NormalIndex(BattleController::One->GetStageInfo()) == 0;
}

std::optional<FirstPlayHint> FirstPlayHints::_choose() {
    // A held battle (a story box or the pause menu open) lets its dialog speak alone.
    const bool held = engine::Time::TimeScale() == 0;
    // Returning none also hides a hint that was up, so after the interruption the turns begin
    // again from the first pending hint.
    if (!Teaches() || held || BaseManager::One->IsPrepareDefender() || BaseManager::One->IsBaseDead()) {
        return std::nullopt;
    }
    const auto pending = [](FirstPlayHint hint) { return !IsDone(hint) && Fits(hint); };
    // Aiming comes before the turns and cuts into one that is still running.
    if (pending(FirstPlayHint::TargetSupport)) {
        return FirstPlayHint::TargetSupport;
    }
    // The current hint stays only while its turn lasts and it is still undone and fitting, so
    // losing the last movable unit ends MoveUnit early.
    if (_shown && *_shown != FirstPlayHint::TargetSupport && pending(*_shown) && _turnLeft > 0) {
        return _shown;
    }
    // The next one after the hint whose turn ended, or from the first.
    size_t start = 0;
    // With MoveUnit shown (index 1) start becomes 2, and the search below tries TakeFort,
    // LookAround, TrainUnit and last MoveUnit itself. After LookAround start is 4, which the
    // remainder wraps to 0. An empty _shown matches nothing and leaves 0.
    for (size_t i = 0; i < kTurns.size(); ++i) {
        if (_shown == kTurns[i]) {
            start = i + 1;
        }
    }
    for (size_t i = 0; i < kTurns.size(); ++i) {
        const FirstPlayHint hint = kTurns[(start + i) % kTurns.size()];
        if (pending(hint)) {
            return hint;
        }
    }
    return std::nullopt;
}

void FirstPlayHints::Update(float deltaTime) {
    if (Teaches()) {
        // Runs before _choose, so a fort hint completed now is gone in this same update.
        NoteFortsBeingTaken();
    }
    _turnLeft -= deltaTime;
    _shownFor += deltaTime;
    const std::optional<FirstPlayHint> next = _choose();
    if (next != _shown) {
        _show(next);
    } else if (_turnLeft <= 0) {
        _turnLeft = kTurnSeconds;  // the only one that fits has another turn
    }
    if (!_shown) {
        return;
    }
    // Half a fade, 0.15 s, gives 0.5; from 0.3 s on it stays at 1. A renewed turn does not reset
    // _shownFor, so the banner does not fade in again.
    const float alpha = std::min(1.0f, _shownFor / kFadeSeconds);
    if (auto* back = Banner ? Banner->GetComponent<engine::Image>() : nullptr) {
        back->SetAlpha(alpha);
    }
    if (Text) {
        Text->SetAlpha(alpha);
    }
    if (Icon) {
        Icon->SetAlpha(alpha);
        // One full sine every 1.2 s: the scale peaks at 1.08 after 0.3 s and dips to 0.92 after
        // 0.9 s.
        const float beat = engine::portable::Sin(_shownFor * 2 * std::numbers::pi_v<float> / kPulseSeconds);
        const float scale = 1 + kPulseGrowth * beat;
        Icon->GetTransform().SetLocalScale({scale, scale, 1});
    }
}

void FirstPlayHints::_show(std::optional<FirstPlayHint> hint) {
    _shown = hint;
    _turnLeft = kTurnSeconds;
    _shownFor = 0;
    ShowWidget(Banner, hint.has_value());
    if (hint && Text) {
        Text->SetText(Words(*hint));
    }
}
