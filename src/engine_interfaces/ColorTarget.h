#pragma once
// Something whose colour can be driven from outside, by tweens above all. UI widgets implement
// it on their tint colour.
//
// Colours are RGBA with each channel in 0..1 (Vector4 x, y, z, w = r, g, b, a).

#include "engine_interfaces/Math.h"

namespace engine {

class ColorTarget {
public:
    virtual Vector4 GetColor() const = 0;
    virtual void SetColor(const Vector4& color) = 0;

protected:
    ~ColorTarget() = default;  // not owned through this interface
};

}  // namespace engine
