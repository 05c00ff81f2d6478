#pragma once
// The words the screens use for the normal stages and the player's way through them.

#include <string>

class StageInfo;

class StageTexts {
public:
    /// "第 3 关" for the stage at `index` of the normal stage list (counted from 0).
    static std::string Number(int index);
    /// "已通关 2 / 12": `cleared` of `total` stages won (`cleared` is kept within 0..total).
    static std::string Progress(int cleared, int total);
    /// The place of `stage` in the normal stage list, or -1 (the endless map, none).
    static int NormalIndex(const StageInfo* stage);
};
