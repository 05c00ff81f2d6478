/*
 * Shows a short text that holds, then rises and fades, and removes its own object at the end.
 * Awake has to find the children before Show, which skips the text or background it lacks.
 */
#include "shell/GameTips.h"

#include "engine_interfaces/GameObject.h"
#include "engine_interfaces/Tween.h"
#include "shell/AudioController.h"
#include "shell/WidgetLookup.h"

namespace {

constexpr const char* kOwner = "GameTips";
constexpr float kHoldSeconds = 1.0f;
/// [reference units] local y the tip rises to.
constexpr float kRiseToY = -400.0f;

}  // namespace

void GameTips::Awake() {
    BG = FindWidget<engine::Image>(Owner(), "BG", kOwner);
    Content = FindWidget<engine::Text>(Owner(), "Content", kOwner);
}

void GameTips::Show(const std::string& text, float time, bool refusalSound) {
    if (refusalSound && AudioController::One) {
        AudioController::One->PlayNeedMoreTips();
    }
    if (Content) {
        Content->SetText(text);
    }
    engine::Sequence rise = engine::Tweens::NewSequence();
    // Joined tweens start together with the last appended one, so the fades wait out the hold as
    // well; a time of 0.5 makes 1.5 seconds in all.
    rise.AppendInterval(kHoldSeconds).Append(
        engine::Tweens::MoveLocalY(Owner(), kRiseToY, time).SetEase(engine::Ease::InCubic));
    if (Content) {
        rise.Join(engine::Tweens::Fade(*Content, 0, time).SetEase(engine::Ease::InCubic));
    }
    if (BG) {
        rise.Join(engine::Tweens::Fade(*BG, 0, time));
    }
    rise.SetTarget(Owner());
    // The handle is checked on completion because the object may have been destroyed before then.
    rise.OnComplete([tip = engine::Handle<engine::GameObject>(&Owner())] {
        if (engine::GameObject* object = tip.Get()) {
            object->SetActive(false);
            engine::GameObject::Destroy(object);
        }
    });
}
