/*
 * Loads the real game tables through the resource path, then looks for trouble in two places: the
 * captured log, for cells that failed while reading, and CheckTables, for problems in the filled
 * registry.
 */
#include "TablesFixture.h"

#include "engine_interfaces/Resources.h"
#include "tables/InfoDump.h"

#include <nlohmann/json.hpp>

#include <string>

namespace {

// The tables the game ships must read without a single failing cell or broken link.
using ShippedTablesTest = TablesFixture;

TEST_F(ShippedTablesTest, ShippedTablesReadCleanAndLinkUp) {
    engine::Resources::SetShared(ARMORFRONT_SOURCE_ASSETS);
    NetLoader::Release = true;
    loader->LoadInfos();
    ASSERT_TRUE(world.RunUntil([&] { return loader->Process == 24; }, 100));
    // The switch is static and TablesFixture does not reset it.
    NetLoader::Release = false;
    const std::vector<TableProblem> problems = loader->CheckTables(*registry);
    // Offending lines are gathered into one string so that a failure prints them together, each
    // cut to 300 characters.
    std::string bad;
    for (const auto& line : log.Lines()) {
        if (line.level == engine::LogLevel::Error || line.text.find(", parse ") != std::string::npos) {
            bad += line.text.substr(0, 300) + "\n";
        }
    }
    EXPECT_EQ(bad, "");
    EXPECT_EQ(FormatValidationReport(problems), "0 problems\n");
    // Tables without rows would also read without problems, so these checks make sure that
    // something was loaded.
    EXPECT_FALSE(registry->NormalStageList.empty());
    EXPECT_FALSE(registry->TroopDic.Empty());
    EXPECT_FALSE(registry->EndlessExpanDic.Empty());
    const auto dump = nlohmann::json::parse(DumpInfos(*registry, loader->Process));
    EXPECT_EQ(dump["AllTroopDic"].size(), static_cast<size_t>(registry->AllTroopDic.Count()));
}

}  // namespace
