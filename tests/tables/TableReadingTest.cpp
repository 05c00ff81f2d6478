/*
 * Feeds small broken tables straight to the loader's parse methods and compares the filed problems
 * with the exact expected messages. A TableReading ties a table name and its text to a problem
 * list for as long as it is in scope; the parse methods take only the text, so the place in each
 * message depends on that open reading.
 */
#include "TablesFixture.h"

#include "tables/TableReading.h"

#include <string>
#include <vector>

namespace {

// Failing cells reach designers with the table's file, the line as an editor counts it, the
// column as a spreadsheet counts it, the column's name and its header label; cells left empty
// or -1 on purpose stay quiet. The header lines here are empty unless the case shows a label.
using TableReadingTest = TablesFixture;

struct ReadingCase {
    void (NetLoader::*load)(std::string_view text);
    const char* table;
    std::string text;
    std::vector<std::string> expected;
};

// Ends the message of a cell that has text but does not parse; an empty cell that needs a number
// is worded differently, as the stage case shows.
const std::string kNotWhole = " is not a whole number (-2147483648 to 2147483647)";

std::vector<ReadingCase> Cases() {
    return {
        {&NetLoader::_loadTroop,
         "troop",
         MakeRow(30, {{29, "生命"}}, "") + "\n" + MakeRow(72, {{0, "11"}, {29, "12x"}}) + "\n\n" +
             MakeRow(60, {{0, "12"}}) + "\n" + MakeRow(72, {{0, "13"}}) + "\n",
         {"troop.txt line 2, column 30 HP (生命): \"12x\"" + kNotWhole,
          "troop.txt line 4, column 61 BoomColddown: missing with every later column, the row ends after 60 "
          "cells"}},
        {&NetLoader::_loadTroopClips,
         "troopclips",
         "\r\n" + MakeRow(36, {{0, "1"}, {35, "x\r"}}) + "\n",
         {"troopclips.txt line 2, column 36 BoomDead: \"x\\r\"" + kNotWhole}},
        {&NetLoader::_loadTroopSound,
         "troopsound",
         "\n" + MakeRow(56, {{0, "1"}, {5, "- 3"}}),
         {"troopsound.txt line 2, column 6 Attack 3 of 4: \"- 3\"" + kNotWhole}},
        {&NetLoader::_loadTroopEffect,
         "troopeffect",
         "\n" + MakeRow(46, {{0, "1"}, {4, "1.5"}}),
         {"troopeffect.txt line 2, column 5 AttackPos.y: \"1.5\"" + kNotWhole}},
        {&NetLoader::_loadAttachment,
         "attachment",
         "\n" + MakeRow(75, {{0, "1"}, {30, "1e3"}}, "-1"),
         {"attachment.txt line 2, column 31 AttachBases 3 troop id: \"1e3\"" + kNotWhole}},
        {&NetLoader::_loadTroopProduce,
         "troopproduce",
         "\nids,abc,\n6,,\nq,0,0\n",
         {"troopproduce.txt line 2, column 2 troop id: \"abc\"" + kNotWhole,
          "troopproduce.txt line 4, column 1 ID: \"q\"" + kNotWhole}},
        {&NetLoader::_loadAttack,
         "attack",
         "\nID,Name,101\n5,label,\nz,label,150",
         {"attack.txt line 4, column 1 ID: \"z\"" + kNotWhole}},
        {&NetLoader::_loadStage,
         "stage",
         "\n" + MakeRow(32, {{0, ""}}),
         {"stage.txt line 2, column 1 ID: empty, a whole number is needed"}},
    };
}

TEST_F(TableReadingTest, FailingCellsAreFiledWithTheirPlace) {
    for (const ReadingCase& c : Cases()) {
        std::vector<TableProblem> problems;
        {
            // Must be a named object: a temporary would end before the load on the next line. The
            // enclosing block closes the reading before the problems are examined.
            const TableReading reading(c.table, c.text, problems);
            (loader->*c.load)(c.text);
        }
        std::vector<std::string> messages;
        for (const TableProblem& problem : problems) {
            EXPECT_EQ(problem.Type, TableProblem::Kind::FailingCell);
            EXPECT_EQ(problem.Table, c.table);
            messages.push_back(problem.Message);
        }
        EXPECT_EQ(messages, c.expected) << c.table;
    }
    // The debug line stays as it was.
    EXPECT_TRUE(log.Contains(CellError("troop info = ", MakeRow(72, {{0, "11"}, {29, "12x"}}), 29, "12x")));
}

TEST_F(TableReadingTest, WithoutAnOpenReadingFailingCellsAreOnlyLogged) {
    std::vector<TableProblem> problems;
    { const TableReading reading("rank", "header\n", problems); }
    loader->_loadRank("header\nx,name");
    EXPECT_TRUE(problems.empty());
    EXPECT_TRUE(log.Contains("rank info = x,name, parse 0 error = x"));
}

}  // namespace
