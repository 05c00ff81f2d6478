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

TEST(CommandLine, ADataDirectoryThatTakesNoFileIsSaidOnceAndASimulationKeepingItFails) {
    const testing_support::TempDirectory scratch;
    const std::string blocked = (scratch.Write("not-a-directory", "") / "armorfront").string();
    const std::filesystem::path errors = scratch.Path() / "errors.txt";
    const auto sayings = [&] {
        const std::string text = ReadFile(errors);
        int count = 0;
        for (size_t at = text.find("progress cannot be saved in " + blocked); at != std::string::npos;
             at = text.find("progress cannot be saved in", at + 1)) {
            ++count;
        }
        return count;
    };

    const BinaryRun headless = RunBinary("--headless --data-dir " + blocked, errors.string());
    EXPECT_EQ(headless.exitCode, 0) << "the game itself plays on";
    EXPECT_EQ(sayings(), 1) << ReadFile(errors);

    const BinaryRun simulate =
        RunBinary("simulate --stage 0 --player idle --max-seconds 5 --data-dir " + blocked, errors.string());
    EXPECT_NE(simulate.exitCode, 0);
    EXPECT_EQ(simulate.output, "") << "no report of a battle whose progress would be lost";
    EXPECT_EQ(sayings(), 1) << ReadFile(errors);
}
