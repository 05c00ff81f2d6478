#pragma once
// A stand-alone circle drawn with the line facility around the component's object, in the
// ground plane (normal up). Not used by the battle code.

#include "engine_interfaces/Component.h"
#include "engine_interfaces/Object.h"

#include <memory>

namespace engine {
class LineRenderer;
class Material;
}  // namespace engine

class DrawCircle : public engine::Component {
public:
    std::shared_ptr<engine::Material> lineMaterial;

    /// Draws the circle of `radius` world units and `lineWidth` pixels, only when none exists.
    void Draw(float radius, float lineWidth);
    /// Destroys the circle, if any.
    void Clear();

    engine::LineRenderer* GetCircle() const;

private:
    int _orbitLineResolution = 360;  ///< points of the circle
    engine::Handle<engine::LineRenderer> _circle;
    bool _draw = false;
};
