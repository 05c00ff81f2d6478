#pragma once
// The words at the foot of the loading screen: at start-up "正在加载……"; before a battle the
// stage's number and name over its loading tip (the stage record's `Loading`), on a dark band
// that keeps them readable over the stage's picture.
//
// Children of the component's object: "Band" (Image), "StageTitle", "Tip" (Texts).

#include "engine_interfaces/Component.h"
#include "engine_interfaces/UI.h"

class StageInfo;

class LoadingTip : public engine::Component {
public:
    static inline const char* const StartUpText = "正在加载……";

    engine::GameObject* Band = nullptr;
    engine::Text* StageTitle = nullptr;
    engine::Text* Tip = nullptr;

    /// Shows the words for the battle of `stage`, or the start-up load's when it is null.
    void Show(const StageInfo* stage);

    void Awake() override;
};
