#pragma once
// What Text and Image share: a tint colour with alpha, multiplied into what they draw. Fading a
// widget is changing the alpha of its colour; tweens drive it through ColorTarget.

#include "engine_interfaces/ColorTarget.h"
#include "engine_interfaces/Component.h"
#include "engine_interfaces/Math.h"

namespace engine {

class LayoutRect;

class Graphic : public Component, public ColorTarget {
public:
    /// [0..1 RGBA] tint; white opaque by default.
    Vector4 GetColor() const override { return _color; }
    void SetColor(const Vector4& color) override { _color = color; }
    float Alpha() const { return _color.a; }
    void SetAlpha(float alpha) { _color.a = alpha; }

    /// The rectangle on the same object, or null.
    LayoutRect* GetLayoutRect() const;

protected:
    /// Reads "color" ("#RRGGBB" or "#RRGGBBAA") when present; `type` names the widget in logs.
    void LoadColor(const nlohmann::json& properties, const char* type);

private:
    Vector4 _color{1, 1, 1, 1};
};

}  // namespace engine
