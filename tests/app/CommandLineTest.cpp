// The armorfront binary's table tools and its built-in player on the shipped tables.

#include "platform/TempDirectory.h"
#include "platform/http/TableServer.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct BinaryRun {
    int exitCode;
    std::string output;
};

BinaryRun RunBinary(const std::string& arguments, const std::string& errorFile = "/dev/null") {
    const std::string command = std::string(ARMORFRONT_BINARY) + " " + arguments + " 2>" + errorFile;
    BinaryRun run{-1, ""};
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) {
        return run;
    }
    std::array<char, 65536> buffer;
    size_t read;
    while ((read = fread(buffer.data(), 1, buffer.size(), pipe)) > 0) {
        run.output.append(buffer.data(), read);
    }
    const int status = pclose(pipe);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

const std::filesystem::path kShippedTables = std::filesystem::path(ARMORFRONT_SOURCE_ASSETS) / "Infos";

// Troop record ID -> kind, from the first two columns of the shipped troop table.
std::map<int, int> ShippedTroopKinds() {
    std::ifstream table(kShippedTables / "troop.txt");
    std::map<int, int> kinds;
    std::string line;
    std::getline(table, line);  // the column names
    while (std::getline(table, line)) {
        std::istringstream cells(line);
        std::string id;
        std::string kind;
        if (std::getline(cells, id, ',') && std::getline(cells, kind, ',')) {
            kinds[std::stoi(id)] = std::stoi(kind);
        }
    }
    return kinds;
}

std::string ReadFile(const std::filesystem::path& path) {
    std::ifstream file(path);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

}  // namespace

TEST(CommandLine, ShippedTablesValidate) {
    const BinaryRun run = RunBinary("tables validate --data-dir " + testing::TempDir());
    EXPECT_EQ(run.exitCode, 0) << run.output;
}

namespace {

// The base address of a table server that has just stopped: every request to it is refused.
std::string ClosedServerUrl() {
    engine::TableServer server(kShippedTables);
    EXPECT_TRUE(server.Start());
    const std::string url = server.BaseUrl();
    server.Stop();
    return url;
}

}  // namespace

TEST(CommandLine, ValidateCountsEveryTableThatDidNotLoadAndEveryFailingCell) {
    const testing_support::TempDirectory scratch;
    std::string troops = ReadFile(kShippedTables / "troop.txt");
    const size_t row = troops.find('\n') + 1;  // the first troop, line 2
    size_t hp = row;
    for (int comma = 0; comma < 29; ++comma) {
        hp = troops.find(',', hp) + 1;
    }
    troops.replace(hp, troops.find(',', hp) - hp, "12x");
    std::filesystem::copy(kShippedTables, scratch.Path() / "edited");
    scratch.Write("edited/troop.txt", troops);

    const std::string closed = ClosedServerUrl();
    struct Case {
        std::string source;
        std::string expected;
        std::string count;
    };
    const std::vector<Case> cases = {
        {"--source " + (scratch.Path() / "edited").string(),
         "troop.txt line 2, column 30 HP (生命): \"12x\" is not a whole number", "\n1 problem\n"},
        {"--table-server " + closed,
         "endless.txt did not load from " + closed + "endless.txt: ", "\n23 problems\n"},
        {"--table-server no-address/",
         "troop.txt did not load from no-address/troop.txt: unsupported address", "\n23 problems\n"},
    };
    for (const Case& c : cases) {
        const BinaryRun run =
            RunBinary("tables validate " + c.source + " --data-dir " + scratch.Path().string());
        EXPECT_EQ(run.exitCode, 1) << c.source;
        EXPECT_NE(run.output.find(c.expected), std::string::npos) << run.output;
        EXPECT_NE(run.output.find(c.count), std::string::npos) << run.output;
    }
}

TEST(CommandLine, DumpAndHeadlessSayWhichTablesDidNotLoad) {
    const testing_support::TempDirectory scratch;
    const std::string closed = ClosedServerUrl();
    const std::filesystem::path errors = scratch.Path() / "errors.txt";
    for (const std::string command : {"tables dump", "--headless"}) {
        const BinaryRun run =
            RunBinary(command + " --table-server " + closed + " --data-dir " + scratch.Path().string(),
                      errors.string());
        EXPECT_EQ(run.exitCode, 0) << command;  // loading goes on without the tables
        const std::string said = ReadFile(errors);
        EXPECT_NE(said.find("armorfront: 23 of the 23 tables did not load;"), std::string::npos) << said;
        EXPECT_NE(said.find("\n  troop.txt did not load from " + closed + "troop.txt: "), std::string::npos)
            << said;
        EXPECT_NE(said.find("\n  endless.txt did not load from "), std::string::npos) << said;
    }
}

TEST(CommandLine, DumpIsTheSameFromResourcesFolderAndServer) {
    engine::TableServer server(kShippedTables);
    ASSERT_TRUE(server.Start());
    const std::string data = " --data-dir " + testing::TempDir();
    const BinaryRun fromResources = RunBinary("tables dump" + data);
    const BinaryRun fromFolder = RunBinary("tables dump --source " + kShippedTables.string() + data);
    const BinaryRun fromServer = RunBinary("tables dump --table-server " + server.BaseUrl() + data);
    server.Stop();
    ASSERT_EQ(fromResources.exitCode, 0);
    ASSERT_EQ(fromFolder.exitCode, 0);
    ASSERT_EQ(fromServer.exitCode, 0);

    nlohmann::ordered_json resources = nlohmann::ordered_json::parse(fromResources.output);
    nlohmann::ordered_json folder = nlohmann::ordered_json::parse(fromFolder.output);
    nlohmann::ordered_json served = nlohmann::ordered_json::parse(fromServer.output);
    EXPECT_EQ(resources["Process"], 24);
    EXPECT_EQ(folder["Process"], 24);
    EXPECT_EQ(served["Process"], 23);
    EXPECT_GT(resources["TroopDic"].size(), 10u);
    for (auto* dump : {&resources, &folder, &served}) {
        dump->erase("Process");
    }
    EXPECT_EQ(resources, folder);
    EXPECT_EQ(resources, served);
}

TEST(CommandLine, HeadlessReachesHomeAndCountsRecords) {
    const BinaryRun run = RunBinary("--headless --data-dir " + testing::TempDir());
    EXPECT_EQ(run.exitCode, 0) << run.output;
    EXPECT_NE(run.output.find("GameStage:Logo->GameLoading"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("home screen reached"), std::string::npos);
    EXPECT_NE(run.output.find("NormalStageList: "), std::string::npos);
}

TEST(CommandLine, SimulateIsRepeatableAndAnIdlePlayerLoses) {
    const std::string arguments = "simulate --stage 0 --seed 5 --player idle --max-seconds 900";
    const BinaryRun first = RunBinary(arguments);
    const BinaryRun second = RunBinary(arguments);
    ASSERT_EQ(first.exitCode, 0) << first.output;
    EXPECT_EQ(first.output, second.output) << "same arguments, same report";

    const nlohmann::ordered_json report = nlohmann::ordered_json::parse(first.output);
    std::vector<std::string> keys;
    for (const auto& [key, value] : report.items()) {
        keys.push_back(key);
    }
    EXPECT_EQ(keys, (std::vector<std::string>{"stage", "mode", "seed", "result", "battleTime", "destroyedTanks",
                                              "destroyedDefenders", "wave", "trained", "funds", "stateHash"}));
    EXPECT_EQ(report["mode"], "normal");
    EXPECT_EQ(report["seed"], 5);
    EXPECT_EQ(report["result"], "defeat") << "nobody defends the base";
    EXPECT_EQ(report["trained"].size(), 0u);
}

TEST(CommandLine, SimulateRefusesAStageOutsideTheList) {
    const BinaryRun run = RunBinary("simulate --stage 99");
    EXPECT_EQ(run.exitCode, 1);
}

TEST(CommandLine, AutoPlayerTrainsEveryKindPlacesDefenceCallsSupportsAndWinsTheFirstStage) {
    const std::filesystem::path log = std::filesystem::path(testing::TempDir()) / "auto-player.log";
    const BinaryRun run = RunBinary("--log simulate --stage 0 --seed 1 --player auto", log.string());
    ASSERT_EQ(run.exitCode, 0) << ReadFile(log);
    const nlohmann::json report = nlohmann::json::parse(run.output);
    EXPECT_EQ(report["result"], "victory") << run.output;

    const std::map<int, int> kinds = ShippedTroopKinds();
    std::set<int> trainedKinds;
    for (const auto& entry : report["trained"]) {
        const auto kind = kinds.find(entry[0].get<int>());
        ASSERT_NE(kind, kinds.end()) << entry;
        trainedKinds.insert(kind->second);
    }
    EXPECT_EQ(trainedKinds, (std::set<int>{0, 1, 2, 3})) << "infantry, armour, tanks and a defence building: "
                                                         << run.output;
    EXPECT_NE(ReadFile(log).find("support = "), std::string::npos) << "no support was called";
}

TEST(CommandLine, AutoPlayerPlaysTheSameBattleEveryTimeAndUnlikeIdle) {
    const std::string arguments = "simulate --stage 1 --seed 4 --max-seconds 120 --player ";
    const BinaryRun first = RunBinary(arguments + "auto");
    const BinaryRun second = RunBinary(arguments + "auto");
    const BinaryRun idle = RunBinary(arguments + "idle");
    ASSERT_EQ(first.exitCode, 0);
    EXPECT_EQ(first.output, second.output);
    EXPECT_NE(first.output, idle.output) << "the player did nothing";
}
