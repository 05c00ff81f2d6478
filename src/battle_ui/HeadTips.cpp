#include "battle_ui/HeadTips.h"

#include "battle_ui/BattleUIController.h"
#include "engine_interfaces/GameObject.h"
#include "engine_interfaces/Log.h"
#include "game_flow/AssetPaths.h"
#include "shell/WidgetLookup.h"

#include <algorithm>

namespace {

constexpr const char* kOwner = "HeadTips";
constexpr int kMaxStars = 8;
/// Handle levels of the hit-point bar (fractions of full hit points).
constexpr float kLittleAtMost = 0.3f;
constexpr float kQuarterAtMost = 0.6f;
/// Bounce of the upgrade arrow and the shield: local y up to, then back to, in seconds each.
constexpr float kBounceTop = 62.0f;
constexpr float kBounceRest = 50.0f;
constexpr float kBounceSeconds = 0.5f;

}  // namespace

void HeadTips::Awake() { _findWidgets(); }

void HeadTips::_findWidgets() {
    if (Bar) {
        return;  // found already (a clone may be fed before it is first shown)
    }
    const engine::GameObject& root = Owner();
    Bar = FindWidget<engine::ScrollBar>(root, "Bar", kOwner);
    ProgressBar = FindWidget<engine::ScrollBar>(root, "ProgressBar", kOwner);
    Hander = FindWidget<engine::Image>(root, "Bar/Handle", kOwner);
    Flag = FindWidget<engine::Image>(root, "Flag", kOwner);
    IgnoreDamage = FindWidget<engine::Image>(root, "IgnoreDamage", kOwner);
    Update = FindWidget<engine::Image>(root, "Update", kOwner);
    Stars.clear();
    if (const engine::GameObject* stars = root.FindChild("Stars")) {
        for (const auto& child : stars->Children()) {
            if (auto* image = child->GetComponent<engine::Image>()) {
                Stars.push_back(image);
            }
        }
    }
    if (Stars.empty() || static_cast<int>(Stars.size()) > kMaxStars) {
        LogMissingWidget(kOwner, "Stars/*");
    }
}

void HeadTips::_lookUpRects() {
    _findWidgets();
    if (!_thisRect) {
        _thisRect = Owner().GetComponent<engine::LayoutRect>();
    }
    if (!_barRect && Bar) {
        _barRect = Bar->Owner().GetComponent<engine::LayoutRect>();
    }
    if (!_progressBarRect && ProgressBar) {
        _progressBarRect = ProgressBar->Owner().GetComponent<engine::LayoutRect>();
    }
}

void HeadTips::SetStarInfo(const std::shared_ptr<const engine::Sprite>& starSprite, int count) {
    _findWidgets();
    // Called for every bar on every step, mostly with what it shows already.
    const int shown = std::clamp(count, 0, static_cast<int>(Stars.size()));
    if (shown == _starsShown && (shown == 0 || starSprite.get() == _starSprite)) {
        return;
    }
    _starsShown = shown;
    _starSprite = starSprite.get();
    // A star shown already stays shown rather than being hidden and shown again.
    for (int i = 0; i < static_cast<int>(Stars.size()); ++i) {
        engine::Image* star = Stars[i];
        if (i < shown) {
            if (star->GetSprite() != starSprite) {
                star->SetSprite(starSprite);
            }
            star->SetNativeSize();
        }
        ShowWidget(star, i < shown);
    }
}

void HeadTips::SetWidth(float width) {
    _lookUpRects();
    // Called for every bar on every step, mostly with the width it has.
    if (width == _width) {
        return;
    }
    _width = width;
    if (_barRect) {
        _barRect->SetWidth(width);
    }
    if (_progressBarRect) {
        _progressBarRect->SetWidth(width);
    }
}

void HeadTips::SetValue(int current, int max) {
    _findWidgets();
    if (!Bar) {
        return;
    }
    ShowWidget(Bar, true);
    const float fraction = max > 0 ? static_cast<float>(current) / static_cast<float>(max) : 0.0f;
    // Called for every bar on every step, mostly with the value it shows: the handle is only
    // placed again, and its sprite only replaced, on a change.
    if (fraction != Bar->Size()) {
        Bar->SetSize(fraction);
    }
    const BattleUIController* hud = BattleUIController::One;
    if (!Hander || !hud) {
        return;
    }
    const std::shared_ptr<const engine::Sprite>& level = fraction <= kLittleAtMost    ? hud->Little
                                                         : fraction <= kQuarterAtMost ? hud->Quarter
                                                                                      : hud->Half;
    if (Hander->GetSprite() != level) {
        Hander->SetSprite(level);
    }
}

void HeadTips::SetFlag(const std::string& flagName) {
    _findWidgets();
    if (!Flag) {
        return;
    }
    ShowWidget(Flag, false);
    // Called for every bar on every step: the sprite is looked up only when the name changes.
    if (!flagName.empty() && flagName != _flagName) {
        Flag->LoadSprite(AssetPaths::Sprites + flagName);
    }
    _flagName = flagName;
}

void HeadTips::ShowUpdate(bool show) {
    _findWidgets();
    if (show) {
        _showBouncing(Update, _updateSequence, "show update");
    } else if (IsWidgetShown(Update)) {
        ShowWidget(Update, false);
    }
}

void HeadTips::ShowIgnoreDamage(bool show) {
    _findWidgets();
    if (show) {
        _showBouncing(IgnoreDamage, _ignoreDamageSequence, "show ignore damage");
    } else if (IsWidgetShown(IgnoreDamage)) {
        ShowWidget(IgnoreDamage, false);
    }
}

void HeadTips::_showBouncing(engine::Image* icon, std::optional<engine::Sequence>& sequence, const char* logLine) {
    if (!icon || IsWidgetShown(icon)) {
        return;
    }
    ShowWidget(icon, true);
    if (!sequence) {
        // Made once and kept running, also while the icon is hidden: showing it again needs
        // no new tween.
        engine::GameObject& object = icon->Owner();
        sequence = engine::Tweens::NewSequence();
        sequence->Append(engine::Tweens::MoveLocalY(object, kBounceTop, kBounceSeconds))
            .Append(engine::Tweens::MoveLocalY(object, kBounceRest, kBounceSeconds));
        sequence->SetLoops(-1, engine::LoopType::Restart).SetTarget(object);
    }
    engine::Log::Debug(logLine);
}

void HeadTips::ShowProducePregress(float progress) {
    _findWidgets();
    if (!ProgressBar) {
        return;
    }
    if (progress < 0) {
        if (IsWidgetShown(ProgressBar)) {
            ShowWidget(ProgressBar, false);
        }
        return;
    }
    if (IsWidgetShown(ProgressBar)) {
        ProgressBar->SetSize(progress);
    } else {
        ShowWidget(ProgressBar, true);
    }
}
