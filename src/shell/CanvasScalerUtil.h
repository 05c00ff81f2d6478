#pragma once
// The phone/tablet layout rule and the sizing of full-screen pictures.
//
// A screen counts as a tablet when width / height > 0.69, otherwise as a phone. Full-screen
// pictures are drawn at a design size taller than wide (phone 1242 × 2688, tablet 1535 × 2048)
// and are sized to cover the canvas: a canvas taller than the design takes the canvas height,
// any other the canvas width, the other side following the design's proportion.
//
// The component sits on the canvas object; when it wakes it stores the canvas scaler's
// reference resolution and the canvas size in the statics, which the sizing rule reads.

#include "engine_interfaces/Component.h"
#include "engine_interfaces/Math.h"

namespace engine {
class LayoutRect;
}

class CanvasScalerUtil : public engine::Component {
public:
    /// [reference units] the canvas rectangle's size when the canvas was created.
    static inline float CanvasScalerWidth = 0;
    static inline float CanvasScalerHeight = 0;
    /// [reference units] the canvas scaler's reference resolution.
    static inline float ResolutionX = 0;
    static inline float ResolutionY = 0;

    /// Design sizes of the full-screen pictures.
    static constexpr engine::Vector2 kPhoneDesign{1242, 2688};
    static constexpr engine::Vector2 kPadDesign{1535, 2048};

    /// True on a tablet: screen width / screen height > 0.69.
    static bool IsPad();
    /// The rule itself for a screen of width × height pixels; false for an empty height.
    static bool IsPadScreen(int width, int height);

    /// Sizes `rect` (null is ignored) to cover the stored canvas with the phone design size.
    static void ChageFullImageCutAndScaleWithFixedPhone(engine::LayoutRect* rect);
    /// The same with the tablet design size.
    static void ChageFullImageCutAndScaleWithFixedPad(engine::LayoutRect* rect);
    /// [reference units] the covering size of a `design` picture on a `canvas`: the canvas
    /// height when it is taller than the design, else the canvas width.
    static engine::Vector2 FullImageSize(const engine::Vector2& canvas, const engine::Vector2& design);

    /// Stores the canvas size and reference resolution of this object's canvas.
    void Awake() override;
};
