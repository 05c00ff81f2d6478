#pragma once
// The arrows at the two ends of a scroll strip: each shows while more of the strip lies beyond
// its end, so the player knows the strip slides (by a drag along it) and which way.
//
// Template entry: { "type": "StripScrollHint", "view": "Scroll", "left": "ScrollLeft",
// "right": "ScrollRight" } (paths from this object to the ScrollView and the two arrow objects;
// these defaults). A missing one is logged once and leaves the hint without it.

#include "engine_interfaces/Component.h"
#include "engine_interfaces/GameObject.h"

#include <string>

namespace engine {
class ScrollView;
}

class StripScrollHint : public engine::Component {
public:
    StripScrollHint() : engine::Component(engine::kFrameUpdate) {}

    void Load(const nlohmann::json& properties) override;
    void Start() override;
    void Update(float deltaTime) override;
    /// Shows each arrow whose side of the strip hides something, now.
    void Refresh();

private:
    std::string _viewPath = "Scroll";
    std::string _leftPath = "ScrollLeft";
    std::string _rightPath = "ScrollRight";
    engine::ScrollView* _view = nullptr;
    engine::GameObject* _left = nullptr;
    engine::GameObject* _right = nullptr;
};
