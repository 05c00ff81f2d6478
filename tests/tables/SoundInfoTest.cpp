/*
 * Checks how sound, troop-sound and troop-voice rows turn into records, and how strict each kind
 * is. A sound row is kept even when cells fail, while a troop-sound row is dropped for one bad or
 * missing cell. Troop-sound rows also look up their reload id among the sounds in the registry.
 */
#include "TablesFixture.h"

#include <string>
#include <vector>

namespace {

using SoundInfoTest = TablesFixture;

/// A troop-sound row: every list cell -1, rates 50, Move 4, Reload -1, Select 9, then `cells`.
std::string TroopSoundRow(std::initializer_list<std::pair<int, std::string>> cells) {
    std::vector<std::pair<int, std::string>> all = {
        {0, "3"},   {1, "label"}, {2, "4"},   {7, "50"},  {12, "50"}, {17, "50"}, {22, "50"},
        {27, "50"}, {32, "50"},   {37, "50"}, {43, "50"}, {55, "-1"}, {56, "9"}};
    // The overrides go behind the defaults, and the loop below does not stop at the first match,
    // so the last entry for a column wins.
    all.insert(all.end(), cells.begin(), cells.end());
    std::string row;
    // Columns 0 to 56. A column that neither list names becomes -1, the value that marks an unused
    // list cell.
    for (int column = 0; column < 57; ++column) {
        std::string cell = "-1";
        for (const auto& [at, text] : all) {
            if (at == column) {
                cell = text;
            }
        }
        row += (column == 0 ? "" : ",") + cell;
    }
    return row;
}

TEST_F(SoundInfoTest, SoundRowMarksShortSoundsByZero) {
    SoundInfo shortSound;
    ASSERT_TRUE(shortSound.Parse("12,boom,wav,0"));
    EXPECT_TRUE(shortSound.shot);
    EXPECT_EQ(shortSound.Name + "." + shortSound.Postfix, "boom.wav");
    SoundInfo clip;
    ASSERT_TRUE(clip.Parse("13,music,ogg,1\r"));
    EXPECT_FALSE(clip.shot);
    SoundInfo broken;
    // Parse still answers true with two failing cells. The empty last cell leaves shot false: a
    // cell that does not read is not the same as a 0.
    EXPECT_TRUE(broken.Parse("x,name,ogg,"));
    EXPECT_EQ(broken.ID, 0);
    EXPECT_FALSE(broken.shot);
    EXPECT_TRUE(log.Contains("sound info = x,name,ogg,, parse 0 error = x"));
    EXPECT_TRUE(log.Contains("sound info = x,name,ogg,, parse 3 error = "));
}

TEST_F(SoundInfoTest, SoundLoaderFilesEveryRowAfterTheDefault) {
    loader->_loadSound("header\n5,a,wav,0\nx,b,wav,1\n");
    std::vector<int> keys;
    for (const auto& entry : registry->SoundDic) {
        keys.push_back(entry.Key);
    }
    // The default -1 is filed first, then rows in text order; the id "x" reads as 0.
    EXPECT_EQ(keys, (std::vector<int>{-1, 5, 0}));
}

TEST_F(SoundInfoTest, TroopSoundListsSkipMinusOne) {
    TroopSoundInfo info;
    // Attack takes 5 and 7 from columns 3 and 5 and drops the -1 at column 4, so a list position
    // does not tell the column. The other cells sit at both ends of their lists, 38 and 42, 44 and
    // 46, to pin down the list borders.
    const std::string row = TroopSoundRow({{3, "5"}, {5, "7"}, {38, "1"}, {42, "2"}, {44, "3"}, {46, "4"}});
    ASSERT_TRUE(info.Parse(row));
    EXPECT_EQ(info.ID, 3);
    EXPECT_EQ(info.Move, 4);
    EXPECT_EQ(info.Attack, (std::vector<int>{5, 7}));
    EXPECT_EQ(info.Bullet0Miss, (std::vector<int>{1, 2}));  // five cells
    EXPECT_EQ(info.Bullet1Miss, (std::vector<int>{3, 4}));  // three cells
    EXPECT_TRUE(info.Death.empty());
    EXPECT_EQ(info.Bullet1MissRate, 50);
    EXPECT_EQ(info.Reload, -1);
    EXPECT_FLOAT_EQ(info.ReloadTime, 0.0f);
    EXPECT_EQ(info.Select, 9);
    // No cell of this row holds 0, so this value was not copied from it.
    EXPECT_EQ(info.Weak, 0);
    EXPECT_EQ(log.Lines().at(0).text, "infos = " + row);
}

TEST_F(SoundInfoTest, TroopSoundRowWithAFailingCellIsDropped) {
    // Just the very last cell is emptied, yet the whole row is lost.
    const std::string row = TroopSoundRow({{56, ""}});
    loader->_loadTroopSound("header\n" + row + "\n");
    EXPECT_TRUE(registry->TroopSoundDic.Empty());
    EXPECT_TRUE(log.Contains(CellError("troop sound info = ", row, 56, "")));
}

TEST_F(SoundInfoTest, TroopSoundShortRowIsDropped) {
    TroopSoundInfo info;
    EXPECT_FALSE(info.Parse("3,label,4,5"));
    EXPECT_TRUE(log.Contains(CellError("troop sound info = ", "3,label,4,5", 4, "")));
}

TEST_F(SoundInfoTest, ReloadIdThatNamesNoSoundGivesNoLength) {
    // The sound dictionary has no id 77. The row is kept with its id, the length stays 0, and the
    // log names the column.
    const std::string row = TroopSoundRow({{55, "77"}});
    TroopSoundInfo info;
    ASSERT_TRUE(info.Parse(row));
    EXPECT_EQ(info.Reload, 77);
    EXPECT_FLOAT_EQ(info.ReloadTime, 0.0f);
    EXPECT_TRUE(log.Contains("troop sound info = " + row + ", column 55 names no sound record, id = 77"));
}

TEST_F(SoundInfoTest, TroopVoiceListsKeepMinusOne) {
    // Eight cells here plus thirty from the loop make the 38 columns of a voice row.
    std::string row = "6,label,1,30,3,-1,-1,-1";
    for (int cell = 8; cell < 38; ++cell) {
        row += ",2";
    }
    TroopVoiceInfo info;
    ASSERT_TRUE(info.Parse(row));
    EXPECT_EQ(info.Create, 1);
    EXPECT_EQ(info.SelectRate, 30);
    // Unlike troop-sound lists, a voice list keeps its -1 cells, so its four entries stay matched
    // to their columns.
    EXPECT_EQ(info.Select, (std::vector<int>{3, -1, -1, -1}));
    EXPECT_EQ(info.Prone, (std::vector<int>{2, 2, 2, 2}));
    // Cutting the last two characters removes ",2" and leaves 37 cells, one too few.
    EXPECT_FALSE(TroopVoiceInfo().Parse(row.substr(0, row.size() - 2)));
}

}  // namespace
