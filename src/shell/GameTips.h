#pragma once
// A floating tip ("资金不足"): it shows for 1 s, then rises 100 units and fades out over the
// given time, and destroys itself. Each tip lives on its own; several may show at once.
//
// Children of the tip's object: "BG" (Image) and "Content" (Text).

#include "engine_interfaces/Component.h"
#include "engine_interfaces/UI.h"

#include <string>

class GameTips : public engine::Component {
public:
    engine::Image* BG = nullptr;
    engine::Text* Content = nullptr;

    /// Plays the refusal sound and shows `text`; [in] time seconds of the rise and fade.
    void Show(const std::string& text, float time) { Show(text, time, true); }
    /// The same, with the refusal sound only when `refusalSound` (a warning is no refusal).
    void Show(const std::string& text, float time, bool refusalSound);

    void Awake() override;
};
