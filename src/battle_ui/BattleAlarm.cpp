/*
 * Passes base and fort events through one throttle per kind and shows those let through as a tip
 * and a glow at the screen's edges. The throttles are separate, but both kinds share one image, so
 * a later warning restarts the glow of an earlier one.
 */
#include "battle_ui/BattleAlarm.h"

#include "engine_interfaces/GameObject.h"
#include "engine_interfaces/Tween.h"
#include "engine_interfaces/ui/Image.h"
#include "shell/UIController.h"
#include "shell/WidgetLookup.h"

namespace {

constexpr const char* kOwner = "BattleAlarm";
/// [s] the glow comes up quickly and fades slowly.
constexpr float kFlashIn = 0.15f;
constexpr float kFlashOut = 0.6f;

}  // namespace

void BattleAlarm::Find(const engine::GameObject& root) {
    _edgeFlash = FindWidget<engine::Image>(root, "RunningPanel/EdgeFlash", kOwner);
    ShowWidget(_edgeFlash, false);
}

void BattleAlarm::Reset() {
    _base.Reset();
    _fort.Reset();
}

void BattleAlarm::BaseHit(double now) {
    // With the 5 s interval, hits at 10, 12 and 15 s warn at 10 and 15. The refused hit at 12 does
    // not extend the wait.
    if (_base.Allow(now)) {
        _warn(BaseAttackedTip);
    }
}

void BattleAlarm::FortLosing(double now) {
    if (_fort.Allow(now)) {
        _warn(FortLosingTip);
    }
}

void BattleAlarm::_warn(const std::string& tip) {
    if (UIController::One) {
        UIController::One->ShowGameTips(tip, false);
    }
    if (!_edgeFlash) {
        return;
    }
    engine::GameObject& flash = _edgeFlash->Owner();
    // A glow still running is stopped first; otherwise two sequences would drive the same alpha,
    // and the older one would hide the image in the middle of the new flash. SetTarget below ties
    // the sequence to this object so that this call can find it.
    engine::Tweens::Kill(flash);
    flash.SetActive(true);
    _edgeFlash->SetAlpha(0);
    engine::Sequence glow = engine::Tweens::NewSequence();
    glow.Append(engine::Tweens::Fade(*_edgeFlash, 1, kFlashIn))
        .Append(engine::Tweens::Fade(*_edgeFlash, 0, kFlashOut));
    glow.SetTarget(flash).SetUnscaled();  // a pause must not leave the screen red
    // The handle covers the image's object being destroyed before the glow ends.
    glow.OnComplete([handle = engine::Handle<engine::GameObject>(&flash)] {
        if (engine::GameObject* object = handle.Get()) {
            object->SetActive(false);
        }
    });
}
