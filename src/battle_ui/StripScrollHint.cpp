/*
 * Looks up a scroll strip and its two end arrows by configurable paths, then on every update shows
 * each arrow according to how far the strip has been scrolled.
 */
#include "battle_ui/StripScrollHint.h"

#include "engine_interfaces/ui/ScrollView.h"
#include "shell/PropertyReader.h"
#include "shell/WidgetLookup.h"

namespace {

constexpr const char* kOwner = "StripScrollHint";
/// [reference units] a strip within this of its end counts as at the end.
constexpr float kEndSlack = 1;

}  // namespace

void StripScrollHint::Load(const nlohmann::json& properties) {
    const PropertyReader reader(properties, kOwner);
    reader.Read("view", _viewPath);
    reader.Read("left", _leftPath);
    reader.Read("right", _rightPath);
}

void StripScrollHint::Start() {
    _view = FindWidget<engine::ScrollView>(Owner(), _viewPath, kOwner);
    _left = FindWidgetObject(Owner(), _leftPath, kOwner);
    _right = FindWidgetObject(Owner(), _rightPath, kOwner);
    Refresh();
}

void StripScrollHint::Update(float /*deltaTime*/) {
    Refresh();
}

void StripScrollHint::Refresh() {
    const float range = _view ? _view->ScrollRange() : 0.0f;
    const float offset = _view ? _view->Offset() : 0.0f;
    ShowWidget(_left, offset > kEndSlack);
    // With a range of 300 the right arrow shows while the offset is below 299. Without a view both
    // values are 0, which hides both arrows.
    ShowWidget(_right, offset < range - kEndSlack);
}
