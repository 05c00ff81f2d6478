/*
 * Checks how rows of the effect, troop-effect, clip and troop-clip tables become records, and what
 * a bad cell does to them. Helpers put effect and clip records straight into the registry, because
 * a troop-effect or troop-clip row looks up the names behind its ids while it is parsed; those
 * records must be there before Parse runs. The field values and log lines together show which bad
 * cells reject a row and which leave a default behind.
 */
#include "TablesFixture.h"

#include <glm/vec3.hpp>

#include <string>

namespace {

class EffectInfoTest : public TablesFixture {
protected:
    void AddEffect(int id, const std::string& name) {
        EffectInfo effect;
        effect.ID = id;
        effect.Name = name;
        registry->EffectDic.TryAdd(id, effect);
    }
    void AddClip(int id, const std::string& name) {
        ClipsInfo clip;
        clip.ID = id;
        clip.Name = name;
        registry->ClipsDic.TryAdd(id, clip);
    }
    /// A troop-effect row whose eleven slots are all "-1,0,0,0", then `cells` over it.
    static std::string TroopEffectRow(std::initializer_list<std::pair<int, std::string>> cells) {
        std::string row = "1,label";
        // Two leading cells and eleven slots of four (id, x, y, z) make 46 columns. Slot n starts
        // at column 2 + 4n, so slot 2 has its id in column 10 and slot 3 in column 14.
        for (int slot = 0; slot < 11; ++slot) {
            row += ",-1,0,0,0";
        }
        TableRow base("", row);
        std::string result;
        for (int column = 0; column < 46; ++column) {
            std::string cell(base.Cell(column));
            // If a column is given twice the later text wins, and a column past 45 is ignored
            // without notice.
            for (const auto& [at, text] : cells) {
                if (at == column) {
                    cell = text;
                }
            }
            result += (column == 0 ? "" : ",") + cell;
        }
        return result;
    }
};

// The cell is divided by 1000 as an integer, so 2500 gives 2 and 999 gives 0. An empty duration
// fails the row, yet Name is already filled by then.
TEST_F(EffectInfoTest, DurationDropsTheRemainderAndIsRequired) {
    const std::vector<std::pair<std::string, float>> durations = {
        {"2500", 2.0f}, {"1500", 1.0f}, {"999", 0.0f}};
    for (const auto& [cell, seconds] : durations) {
        EffectInfo effect;
        ASSERT_TRUE(effect.Parse("4,Boom," + cell));
        EXPECT_FLOAT_EQ(effect.Duration, seconds) << cell;
    }
    EffectInfo missing;
    EXPECT_FALSE(missing.Parse("4,Boom,"));
    EXPECT_EQ(missing.Name, "Boom");
    EXPECT_TRUE(log.Contains("effect info = 4,Boom,, parse 2 error = "));
}

TEST_F(EffectInfoTest, EffectLoaderFilesOnlyUsableRows) {
    loader->_loadEffect("header\n4,Boom,2500\n5,Bad,\nx,Bad,100\n");
    EXPECT_EQ(registry->EffectDic.Count(), 2);  // the default record and effect 4
    EXPECT_TRUE(registry->EffectDic.Contains(4));
}

TEST_F(EffectInfoTest, TroopEffectSlotsOfMinusOneGiveEmptyNames) {
    // The record under -1 lets the lookup of an unused slot succeed with an empty name, which the
    // check for an empty log at the end depends on.
    AddEffect(-1, "");
    TroopEffectInfo info;
    ASSERT_TRUE(info.Parse(TroopEffectRow({{2, "-1"}, {3, "150"}, {4, "0"}, {5, "20"}})));
    for (const TroopEffectInfo::Slot& slot : TroopEffectInfo::Slots()) {
        EXPECT_EQ(info.*slot.Id, -1) << slot.IdName;
        EXPECT_EQ(info.*slot.Name, "") << slot.NameName;
    }
    EXPECT_EQ(info.AttackPos, glm::vec3(1.5f, 0, 0.2f));
    EXPECT_EQ(info.MovePos, glm::vec3(0, 0, 0));
    EXPECT_TRUE(log.Lines().empty());
}

TEST_F(EffectInfoTest, TroopEffectCoordinatesCarryOverFromTheSlotBefore) {
    AddEffect(-1, "");
    AddEffect(3, "Muzzle");
    // Column 7, the x of the second slot, is empty. The parser logs it and keeps the 1.5 read for
    // the slot before, while 10 and 0 replace y and z, so MovePos becomes (1.5, 0.1, 0).
    const std::string row =
        TroopEffectRow({{2, "3"}, {3, "150"}, {4, "0"}, {5, "20"}, {6, "-1"}, {7, ""}, {8, "10"}, {9, "0"}});
    TroopEffectInfo info;
    ASSERT_TRUE(info.Parse(row));
    EXPECT_EQ(info.Attack, 3);
    EXPECT_EQ(info.AttackName, "Muzzle");
    EXPECT_EQ(info.AttackPos, glm::vec3(1.5f, 0, 0.2f));
    EXPECT_EQ(info.MovePos, glm::vec3(1.5f, 0.1f, 0));
    EXPECT_TRUE(log.Contains(CellError("troopeffect info = ", row, 7, "")));
    EXPECT_TRUE(info.ScopeEffectName.empty());
}

TEST_F(EffectInfoTest, TroopEffectIdThatNamesNoEffectLeavesTheNameEmpty) {
    AddEffect(-1, "");
    // An unknown id is kept as read with an empty name, while an unreadable id leaves the field at
    // 0. Neither fails the row.
    const std::string row = TroopEffectRow({{10, "42"}, {14, "x"}});
    TroopEffectInfo info;
    ASSERT_TRUE(info.Parse(row));
    EXPECT_EQ(info.Bullet, 42);
    EXPECT_EQ(info.BulletName, "");
    EXPECT_EQ(info.ExplosionHit, 0);
    EXPECT_TRUE(log.Contains("troopeffect info = " + row + ", column 10 names no effect record, id = 42"));
    EXPECT_TRUE(log.Contains(CellError("troopeffect info = ", row, 14, "x")));
}

TEST_F(EffectInfoTest, TroopClipsTakeNamesFromTheClipTable) {
    AddClip(-1, "");
    AddClip(7, "Idle_T1");
    std::string row = "9,label";
    for (int cell = 2; cell < 36; ++cell) {
        // Column 17 is Idle and column 28 is Shoot. The empty cell leaves Shoot at 0 and must add
        // exactly one log line.
        row += cell == 17 ? ",7" : cell == 28 ? "," : ",-1";
    }
    TroopClipsInfo info;
    ASSERT_TRUE(info.Parse(row));
    EXPECT_EQ(info.Idle, 7);
    EXPECT_EQ(info.IdleName, "Idle_T1");
    EXPECT_EQ(info.Shoot, 0);
    EXPECT_EQ(info.ShootName, "");
    EXPECT_EQ(info.BoomDead, -1);
    ASSERT_EQ(log.Lines().size(), 1u);
    EXPECT_EQ(log.Lines()[0].text, CellError("troopclips info = ", row, 28, ""));
}

TEST_F(EffectInfoTest, ClipRowNeedsOnlyItsId) {
    ClipsInfo clip;
    EXPECT_TRUE(clip.Parse("3,Run\r"));
    // The parser does not strip a carriage return, so it stays in the name.
    EXPECT_EQ(clip.Name, "Run\r");
    EXPECT_FALSE(clip.Parse(",Run"));
}

}  // namespace
