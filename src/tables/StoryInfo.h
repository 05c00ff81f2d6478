#pragma once
// One story panel: a row of the "story" table (7 cells). Its title and body are numbers of
// the text table, copied out when the row is read (the text table is read first).

#include "tables/CellLayout.h"

#include <string>
#include <string_view>
#include <vector>

class StoryInfo {
public:
    int ID = 0;
    std::string Header;  ///< image shown with the story
    int Title = 0;
    int Content = 0;
    int CloseButton = 0;  ///< 1 shows a close button
    int SoundID = 0;
    int VoiceID = 0;
    /// Texts of `Title` and `Content`; empty when the cell failed or names no text record.
    std::string TitleValue;
    std::string ContentValue;

    /// Reads one row, copying texts from InfoManager::One->TextDic. False when `ID` fails.
    bool Parse(std::string_view infos);

    static const std::vector<CellField<StoryInfo>>& Layout();
};
