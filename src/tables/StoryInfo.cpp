/*
 * Binds the cells of a story row to members and, while the row is read, replaces the need for
 * later text lookups by copying the title and body texts into the record.
 */
#include "tables/StoryInfo.h"

#include "tables/RecordLink.h"
#include "tables/TextInfo.h"

namespace {
using S = StoryInfo;

// The target member is a template argument, so each instantiation is a plain function whose
// address fits in the layout.
template <std::string StoryInfo::*Value>
void CopyText(StoryInfo& story, const TableRow& row, int column, int id) {
    const TextInfo* text = FindLinkedRecord(&InfoManager::TextDic, "text", row, column, id);
    // An id without a text record has already been logged by the lookup and leaves an empty
    // string.
    story.*Value = text != nullptr ? text->Text : std::string();
}
}  // namespace

const std::vector<CellField<StoryInfo>>& StoryInfo::Layout() {
    static const std::vector<CellField<StoryInfo>> layout = {
        RequiredIntCell("ID", &S::ID),
        TextCell("Header", &S::Header),
        LinkCell("Title", &S::Title, &CopyText<&S::TitleValue>),
        LinkCell("Content", &S::Content, &CopyText<&S::ContentValue>),
        IntCell("CloseButton", &S::CloseButton),
        IntCell("SoundID", &S::SoundID),
        IntCell("VoiceID", &S::VoiceID),
    };
    return layout;
}

bool StoryInfo::Parse(std::string_view infos) {
    return ReadLayoutRow("story info = ", infos, *this);
}
