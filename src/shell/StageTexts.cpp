/*
 * Words stage numbers and progress for the screens, and finds a stage's place in the normal list
 * by comparing pointers, so a copy of an entry is not found.
 */
#include "shell/StageTexts.h"

#include "tables/InfoManager.h"

#include <algorithm>

std::string StageTexts::Number(int index) {
    return "第 " + std::to_string(index + 1) + " 关";
}

std::string StageTexts::Progress(int cleared, int total) {
    // std::clamp needs an upper bound not below the lower one, hence the inner max; 15 cleared of
    // 12 reads 12 / 12.
    return "已通关 " + std::to_string(std::clamp(cleared, 0, std::max(total, 0))) + " / " +
           std::to_string(total);
}

int StageTexts::NormalIndex(const StageInfo* stage) {
    const auto& stages = InfoManager::One->NormalStageList;
    const auto found = std::find(stages.begin(), stages.end(), stage);
    return stage != nullptr && found != stages.end() ? static_cast<int>(found - stages.begin()) : -1;
}
