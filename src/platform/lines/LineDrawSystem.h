#pragma once
// The frame system that redraws the lines drawn automatically, once per frame after the
// animations and particles, and keeps the camera lines face. Made on first use through
// SystemHost, one per world.

#include "engine_interfaces/Application.h"
#include "engine_interfaces/GameObject.h"
#include "engine_interfaces/LineRenderer.h"
#include "platform/presentation/ComponentList.h"

namespace engine {

class LineDrawSystem final : public FrameSystem {
public:
    static constexpr const char* kHostName = "LineDrawSystem";
    /// After the animations (300) and particles (310): lines follow objects where they end up.
    static constexpr int kOrder = 320;

    ComponentList<LineRenderer>& Lines() { return _lines; }

    Handle<GameObject>& Camera() { return _camera; }

    void FrameUpdate(float /*deltaTime*/) override {
        _lines.ForEach([](LineRenderer& line) {
            if (line.IsDrawing3DAuto()) {
                line.Draw3D();
            }
        });
    }

private:
    ComponentList<LineRenderer> _lines;
    Handle<GameObject> _camera;
};

}  // namespace engine
