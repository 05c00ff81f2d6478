/*
 * Decides between phone and tablet layout from the screen's proportions and sizes full-screen
 * pictures from the stored canvas size. Awake has to run before the two sizing methods; until then
 * the stored size is 0 × 0 and so is the result.
 */
#include "shell/CanvasScalerUtil.h"

#include "engine_interfaces/Application.h"
#include "engine_interfaces/GameObject.h"
#include "engine_interfaces/UI.h"

bool CanvasScalerUtil::IsPad() {
    return IsPadScreen(engine::Application::ScreenWidth(), engine::Application::ScreenHeight());
}

// 1535 × 2048 compares 153500 with 141312 and is a tablet; 1242 × 2688 compares 124200 with 185472
// and is a phone. The LL factors keep the products from overflowing an int.
bool CanvasScalerUtil::IsPadScreen(int width, int height) {
    // Compared as integers (100 w > 69 h), so a ratio of exactly 0.69 is a phone.
    return height > 0 && 100LL * width > 69LL * height;
}

// For the phone design, a canvas of 1242 × 2900 gives about 1340 × 2900, and one of 1400 × 2688
// gives 1400 × about 3030.
engine::Vector2 CanvasScalerUtil::FullImageSize(const engine::Vector2& canvas, const engine::Vector2& design) {
    if (canvas.y > design.y) {
        return {design.x * canvas.y / design.y, canvas.y};
    }
    return {canvas.x, design.y * canvas.x / design.x};
}

void CanvasScalerUtil::ChageFullImageCutAndScaleWithFixedPhone(engine::LayoutRect* rect) {
    if (rect) {
        rect->SetSize(FullImageSize({CanvasScalerWidth, CanvasScalerHeight}, kPhoneDesign));
    }
}

void CanvasScalerUtil::ChageFullImageCutAndScaleWithFixedPad(engine::LayoutRect* rect) {
    if (rect) {
        rect->SetSize(FullImageSize({CanvasScalerWidth, CanvasScalerHeight}, kPadDesign));
    }
}

void CanvasScalerUtil::Awake() {
    if (const auto* scaler = Owner().GetComponent<engine::CanvasScaler>()) {
        ResolutionX = scaler->ReferenceResolution().x;
        ResolutionY = scaler->ReferenceResolution().y;
    }
    if (const auto* canvas = Owner().GetComponent<engine::Canvas>()) {
        const engine::Vector2 size = canvas->Size();
        CanvasScalerWidth = size.x;
        CanvasScalerHeight = size.y;
    }
}
