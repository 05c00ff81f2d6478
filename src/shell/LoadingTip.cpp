/*
 * Fills the loading screen's words: Awake looks the widgets up once under the owner, and Show then
 * switches the band and title on or off and writes the texts.
 */
#include "shell/LoadingTip.h"

#include "shell/StageTexts.h"
#include "shell/WidgetLookup.h"
#include "tables/StageInfo.h"

namespace {

constexpr const char* kOwner = "LoadingTip";

}  // namespace

void LoadingTip::Awake() {
    const engine::GameObject& root = Owner();
    Band = FindWidgetObject(root, "Band", kOwner);
    StageTitle = FindWidget<engine::Text>(root, "StageTitle", kOwner);
    Tip = FindWidget<engine::Text>(root, "Tip", kOwner);
}

void LoadingTip::Show(const StageInfo* stage) {
    ShowWidget(Band, stage != nullptr);
    ShowWidget(StageTitle, stage != nullptr);
    if (StageTitle && stage) {
        // A negative index selects the "无尽模式" label in place of a stage number; the stage's name
        // follows either way.
        const int index = StageTexts::NormalIndex(stage);
        StageTitle->SetText((index >= 0 ? StageTexts::Number(index) : std::string("无尽模式")) + " · " +
                            stage->Name);
    }
    // A stage without a tip still says what is going on.
    WriteText(Tip, stage && !stage->Loading.empty() ? stage->Loading : StartUpText);
}
