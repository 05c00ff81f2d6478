/*
 * Covers support, text and story rows. Stories depend on texts: parsing a story looks up its title
 * and content ids and copies the strings, so the text table has to be loaded first. A text id that
 * fails or is unknown leaves the string empty but does not reject the story.
 */
#include "TablesFixture.h"

#include <string>

namespace {

using SupportInfoTest = TablesFixture;

TEST_F(SupportInfoTest, SupportScalesItsColumns) {
    SupportInfo support;
    // Columns 9 and 16 are in thousandths (1500 -> 1.5, 300 -> 0.3), column 10 in hundredths (25
    // -> 0.25), and column 15 is taken as it is.
    ASSERT_TRUE(support.Parse(MakeRow(28, {{0, "3"},
                                           {2, "5"},
                                           {9, "1500"},
                                           {10, "25"},
                                           {15, "2"},
                                           {16, "300"},
                                           {17, "250"},
                                           {22, "Crater_1"}})));
    EXPECT_EQ(support.TID, 5);
    EXPECT_FLOAT_EQ(support.Duration, 1.5f);
    EXPECT_FLOAT_EQ(support.HPRate, 0.25f);
    EXPECT_FLOAT_EQ(support.FirstBulletDelay, 2.0f);
    EXPECT_FLOAT_EQ(support.BulletInterval, 0.3f);
    // The result is a whole 2.0 although column 17 reads 250; do not expect 2.5.
    EXPECT_FLOAT_EQ(support.Range, 2.0f);
    EXPECT_EQ(support.BulletCrater, "Crater_1");
    EXPECT_FALSE(support.Parse(MakeRow(28, {{0, "x"}})));
}

TEST_F(SupportInfoTest, OrderCompareIsTheOrderDifference) {
    SupportInfo a;
    a.Order = 4;
    SupportInfo b;
    b.Order = 4;
    SupportInfoOrderCompare compare;
    EXPECT_EQ(compare.Compare(a, b), 0);
    b.Order = 9;
    // 4 - 9 = -5: the sign gives the order, and equal orders give 0.
    EXPECT_EQ(compare.Compare(a, b), -5);
}

TEST_F(SupportInfoTest, TextKeepsOnlyThePartBeforeAnAsciiComma) {
    TextInfo text;
    // The full-width comma is a different, multi-byte character in UTF-8, so it stays in the text;
    // the ASCII comma before "rest" ends the cell.
    ASSERT_TRUE(text.Parse("12,敌人来了，准备战斗,rest"));
    EXPECT_EQ(text.Text, "敌人来了，准备战斗");
}

TEST_F(SupportInfoTest, StoryCopiesItsTexts) {
    loader->_loadText("header\n1,标题\n2,正文\n");
    StoryInfo story;
    ASSERT_TRUE(story.Parse("5,Header_1,1,2,1,-1,0"));
    EXPECT_EQ(story.TitleValue, "标题");
    EXPECT_EQ(story.ContentValue, "正文");
    EXPECT_EQ(story.CloseButton, 1);
}

TEST_F(SupportInfoTest, StoryWithEmptyTitleIsFiledWithoutText) {
    loader->_loadText("header\n2,正文\n");
    // Drops the lines written while loading texts, so the counts below belong to the story table.
    log.Clear();
    loader->_loadStory("header\n5,Header_1,,2,1,-1,0\n");
    ASSERT_TRUE(registry->StoryDic.Contains(5));
    const StoryInfo& story = registry->StoryDic.At(5);
    EXPECT_EQ(story.Title, 0);
    EXPECT_EQ(story.TitleValue, "");
    EXPECT_EQ(story.ContentValue, "正文");
    // The empty title cell is reported as a failed read and is not looked up as text id 0, which
    // would add a second line.
    EXPECT_EQ(log.CountStartingWith("story info = "), 1);
    EXPECT_TRUE(log.Contains("story info = 5,Header_1,,2,1,-1,0, parse 2 error = "));
}

TEST_F(SupportInfoTest, StoryTextIdThatNamesNoTextIsLoggedAndLeftEmpty) {
    StoryInfo story;
    ASSERT_TRUE(story.Parse("5,Header_1,8,9,1,-1,0"));
    // The id survives although no text belongs to it, and Parse still answers true.
    EXPECT_EQ(story.Title, 8);
    EXPECT_EQ(story.TitleValue, "");
    EXPECT_TRUE(log.Contains("story info = 5,Header_1,8,9,1,-1,0, column 2 names no text record, id = 8"));
    EXPECT_TRUE(log.Contains("story info = 5,Header_1,8,9,1,-1,0, column 3 names no text record, id = 9"));
}

}  // namespace
