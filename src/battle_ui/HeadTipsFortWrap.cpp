/*
 * Runs a fort's capture or loss as a fill that moves between 0 and 1 and mirrors it on a head tip.
 * Hold and Lost both go through _start, which sets direction, duration and callback; Tick then
 * moves the fill until IsOver. The caller has to poll IsOver and call DoCallback and Destroy
 * itself, as Tick does neither.
 */
#include "battle_ui/HeadTipsFortWrap.h"

#include "battle/BattleController.h"
#include "battle_ui/HeadTips.h"
#include "engine_interfaces/GameObject.h"
#include "engine_interfaces/StateVisitor.h"
#include "engine_interfaces/UI.h"

void HeadTipsFortWrap::Hold(HeadTips* tips, float delay, std::function<void()> callback) {
    _start(tips, delay, std::move(callback), true);
}

void HeadTipsFortWrap::Lost(HeadTips* tips, float delay, std::function<void()> callback) {
    _start(tips, delay, std::move(callback), false);
}

void HeadTipsFortWrap::_start(HeadTips* tips, float delay, std::function<void()> callback, bool add) {
    if (!_headTips) {
        _headTips = tips;
    }
    // Must be tested before _callback is replaced below, since a stored callback marks a wrap
    // already begun. A capture at 0.4 turned into a loss with a delay of 10 s needs about 4 s to
    // empty.
    if (!_callback) {
        _progress = add ? 0.0f : 1.0f;  // a new wrap; a running one reverses from its fill
    }
    _startTime = BattleController::One ? BattleController::One->GetBattlePass() : 0.0f;
    _duration = delay;
    _callback = std::move(callback);
    _add = add;
}

void HeadTipsFortWrap::Walk(engine::StateVisitor& state) const {
    state.Field(_add);
    state.Field(_startTime);
    state.Field(_duration);
    state.Field(_progress);
}

void HeadTipsFortWrap::Tick(float deltaTime) {
    if (_duration > 0) {
        const float step = deltaTime / _duration;
        _progress += _add ? step : -step;
    } else {
        // Both values lie past the limits IsOver tests, and -1 also makes the tip hide its bar.
        _progress = _add ? 2.0f : -1.0f;  // no delay: over at once
    }
    if (_headTips) {
        _headTips->ShowProducePregress(_progress);
    }
}

// The comparisons are strict, so a new wrap at exactly 0 or 1 is not over.
bool HeadTipsFortWrap::IsOver() const { return _add ? _progress > 1 : _progress < 0; }

void HeadTipsFortWrap::DoCallback() const {
    if (_callback) {
        _callback();
    }
}

void HeadTipsFortWrap::Destroy() {
    if (_headTips) {
        engine::GameObject::Destroy(&_headTips->Owner());
        // Cleared so that later Tick, SetBarPosition and Destroy calls skip the destroyed tip.
        _headTips = nullptr;
    }
}

void HeadTipsFortWrap::SetBarPosition(const engine::Vector2& pos) {
    if (!_headTips) {
        return;
    }
    if (auto* rect = _headTips->Owner().GetComponent<engine::LayoutRect>()) {
        rect->SetScreenPosition(pos);
    }
}
