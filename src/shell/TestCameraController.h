#pragma once
// A test aid for camera set-ups: each tap lowers the main camera by 20 while keeping the far
// and left edges of its view in place (for a camera tilted 30 degrees from straight down).

#include "engine_interfaces/Component.h"
#include "engine_interfaces/Gestures.h"

class TestCameraController : public engine::Component {
public:
    void Awake() override;
    void OnDestroy() override;

private:
    void _tap(const engine::Gesture& gesture);

    int _tapToken = 0;
};
