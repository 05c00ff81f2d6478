#include "shell/CanvasScalerUtil.h"

#include "engine_interfaces/Application.h"

bool CanvasScalerUtil::IsPad() {
    return IsPadScreen(engine::Application::ScreenWidth(), engine::Application::ScreenHeight());
}

bool CanvasScalerUtil::IsPadScreen(int width, int height) {
    // Compared as integers (100 w > 69 h), so a ratio of exactly 0.69 is a phone.
    return height > 0 && 100LL * width > 69LL * height;
}
