// The armorfront binary's table tools, and `simulate` with its built-in player: on the shipped
// tables, pinned by a reviewed report, and on edited tables where a battle ends at once or
// never starts. Every run keeps its settings and statistics in a folder of its own.

#include "platform/TempDirectory.h"
#include "platform/http/TableServer.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct BinaryRun {
    int exitCode;
    std::string output;
    std::string errors;  ///< standard error
};

// Runs the binary with `arguments` and a data directory of the run's own, unless the arguments
// name one.
BinaryRun RunBinary(const std::string& arguments) {
    const testing_support::TempDirectory scratch;
    const std::filesystem::path errorFile = scratch.Path() / "stderr";
    const std::string data = arguments.find("--data-dir") == std::string::npos
                                 ? " --data-dir " + (scratch.Path() / "data").string()
                                 : "";
    const std::string command =
        std::string(ARMORFRONT_BINARY) + " " + arguments + data + " 2>" + errorFile.string();
    BinaryRun run{-1, "", ""};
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
    run.errors = testing_support::ReadFile(errorFile);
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

/// A copy of the shipped tables in which `edit` may change each table's text, by file name.
class EditedTables {
public:
    explicit EditedTables(const std::function<void(const std::string& name, std::string& text)>& edit) {
        for (const auto& entry : std::filesystem::directory_iterator(kShippedTables)) {
            std::string text = testing_support::ReadFile(entry.path());
            edit(entry.path().filename().string(), text);
            _folder.Write(entry.path().filename(), text);
        }
    }
    std::string Source() const { return " --source " + _folder.Path().string(); }

private:
    testing_support::TempDirectory _folder;
};

/// Only the column names of `text`: a table without records.
void KeepHeader(std::string& text) {
    text.erase(text.find('\n') + 1);
}

/// Every stage of the stage table with an enemy budget of 0: each battle is won in its first step.
void NoEnemies(std::string& text) {
    std::istringstream lines(text);
    std::string header;
    std::getline(lines, header);
    std::vector<std::string> names;
    std::istringstream headerCells(header);
    for (std::string name; std::getline(headerCells, name, ',');) {
        names.push_back(name);
    }
    const size_t budget = std::find(names.begin(), names.end(), "敌军总人口") - names.begin();
    std::string edited = header + "\n";
    for (std::string line; std::getline(lines, line);) {
        std::vector<std::string> cells;
        std::istringstream row(line);
        for (std::string cell; std::getline(row, cell, ',');) {
            cells.push_back(cell);
        }
        if (cells.size() > budget) {
            cells[budget] = "0";
        }
        for (size_t i = 0; i < cells.size(); ++i) {
            edited += (i ? "," : "") + cells[i];
        }
        edited += "\n";
    }
    text = edited;
}

}  // namespace

TEST(CommandLine, ShippedTablesValidate) {
    const BinaryRun run = RunBinary("tables validate");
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
    std::string troops = testing_support::ReadFile(kShippedTables / "troop.txt");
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
        const BinaryRun run = RunBinary("tables validate " + c.source);
        EXPECT_EQ(run.exitCode, 1) << c.source;
        EXPECT_NE(run.output.find(c.expected), std::string::npos) << run.output;
        EXPECT_NE(run.output.find(c.count), std::string::npos) << run.output;
    }
}

TEST(CommandLine, DumpAndHeadlessSayWhichTablesDidNotLoad) {
    const std::string closed = ClosedServerUrl();
    for (const std::string command : {"tables dump", "--headless"}) {
        const BinaryRun run = RunBinary(command + " --table-server " + closed);
        EXPECT_EQ(run.exitCode, 0) << command;  // loading goes on without the tables
        const std::string& said = run.errors;
        EXPECT_NE(said.find("armorfront: 23 of the 23 tables did not load;"), std::string::npos) << said;
        EXPECT_NE(said.find("\n  troop.txt did not load from " + closed + "troop.txt: "), std::string::npos)
            << said;
        EXPECT_NE(said.find("\n  endless.txt did not load from "), std::string::npos) << said;
    }
}

TEST(CommandLine, DumpIsTheSameFromResourcesFolderAndServer) {
    engine::TableServer server(kShippedTables);
    ASSERT_TRUE(server.Start());
    const BinaryRun fromResources = RunBinary("tables dump");
    const BinaryRun fromFolder = RunBinary("tables dump --source " + kShippedTables.string());
    const BinaryRun fromServer = RunBinary("tables dump --table-server " + server.BaseUrl());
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
    const BinaryRun run = RunBinary("--headless");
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
    EXPECT_EQ(keys, (std::vector<std::string>{"stage", "stageIndex", "mode", "seed", "result", "battleTime",
                                              "destroyedTanks", "destroyedDefenders", "wave", "trained",
                                              "funds", "stateHash"}));
    EXPECT_EQ(report["mode"], "normal");
    EXPECT_EQ(report["seed"], 5);
    EXPECT_EQ(report["result"], "defeat") << "nobody defends the base";
    EXPECT_EQ(report["trained"].size(), 0u);
}

// The whole report of one battle of the built-in player, checked by hand: the first stage
// (ID 1, 36 enemy space) won after about 245 s, every kind but the anti-tank gun trained. A
// rule, a table or the battle screen's layout (the built-in player taps through it) changed on
// purpose changes it: review the new report and write it with
//   build/armorfront simulate --stage 0 --seed 1 --player auto > tests/app/SimulateStage0Seed1Auto.json
TEST(CommandLine, SimulateGivesThePinnedReportOfOneBattle) {
    const BinaryRun run = RunBinary("simulate --stage 0 --seed 1 --player auto");
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    const std::filesystem::path pinned = std::filesystem::path(ARMORFRONT_SOURCE_ASSETS).parent_path() /
                                         "tests/app/SimulateStage0Seed1Auto.json";
    EXPECT_EQ(run.output, testing_support::ReadFile(pinned));
}

TEST(CommandLine, SimulateSaysWhyABattleCannotBePlayed) {
    const EditedTables noStages([](const std::string& name, std::string& text) {
        if (name == "stage.txt") {
            KeepHeader(text);
        }
    });
    const EditedTables noWaves([](const std::string& name, std::string& text) {
        if (name == "endless.txt") {
            KeepHeader(text);
        }
    });
    const struct {
        std::string arguments;
        std::string message;
    } cases[] = {
        {"simulate" + noStages.Source(),
         "armorfront simulate: the battle was refused: no normal stage is loaded\n"},
        {"simulate --stage 3" + noStages.Source(),
         "armorfront simulate: the battle was refused: no normal stage is loaded\n"},
        {"simulate --endless" + noWaves.Source(),
         "armorfront simulate: the battle was refused: endless stage 13 has no wave 1\n"},
        {"simulate --stage 12",
         "armorfront simulate: --stage must be 0 to 11 (12 normal stages are loaded), not 12\n"},
        {"simulate --stage -1",
         "armorfront simulate: --stage must be 0 to 11 (12 normal stages are loaded), not -1\n"},
        {"simulate --max-seconds -5",
         "--max-seconds: expected a number of seconds above 0, such as 300, not \"-5\"\nRun with --help for "
         "more "
         "information.\n"},
    };
    for (const auto& refused : cases) {
        const BinaryRun run = RunBinary(refused.arguments);
        EXPECT_NE(run.exitCode, 0) << refused.arguments;
        EXPECT_EQ(run.errors, refused.message) << refused.arguments;
        EXPECT_EQ(run.output, "") << refused.arguments;
    }
}

TEST(CommandLine, SimulateReportsABattleWonInItsFirstStepAndKeepsTheProgressInItsDataDirectory) {
    const EditedTables noEnemies([](const std::string& name, std::string& text) {
        if (name == "stage.txt") {
            NoEnemies(text);
        }
    });
    const testing_support::TempDirectory data;
    const std::string arguments =
        "simulate --player idle" + noEnemies.Source() + " --data-dir " + data.Path().string();
    struct Played {
        std::string stageOption;
        int stageIndex;
        int stage;
        int storedAfter;
    };
    // Without --stage the stored progress chooses, as the start-battle button does.
    for (const Played& played : {Played{" --stage 5", 5, 6, 6}, Played{"", 6, 7, 7}}) {
        const BinaryRun run = RunBinary(arguments + played.stageOption);
        ASSERT_EQ(run.exitCode, 0) << run.errors;
        const nlohmann::json report = nlohmann::json::parse(run.output);
        EXPECT_EQ(report["result"], "victory");
        EXPECT_LT(report["battleTime"].get<double>(), 0.1);
        EXPECT_EQ(report["stageIndex"], played.stageIndex);
        EXPECT_EQ(report["stage"], played.stage);
        const nlohmann::json settings =
            nlohmann::json::parse(testing_support::ReadFile(data.Path() / "settings.json"));
        EXPECT_EQ(settings["KeyCurrentStage"], played.storedAfter);
    }
}

TEST(CommandLine, SimulateCountsTheEndlessWavesSentPastTheLastConfiguredOne) {
    const EditedTables twoWaves([](const std::string& name, std::string& text) {
        if (name == "endless.txt") {
            KeepHeader(text);
            text += "1,13,1,1,3,3,13,2\n2,13,2,2,3,3,13,2\n";
        }
    });
    const BinaryRun run = RunBinary("simulate --endless --player idle --max-seconds 45" + twoWaves.Source());
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    // The first wave is due after the map's start delay of 20 s, then one every 3 s: at 20, 23,
    // ..., 44 s.
    EXPECT_EQ(nlohmann::json::parse(run.output)["wave"], 9) << run.output;
}

TEST(CommandLine, AutoPlayerTrainsEveryKindPlacesDefenceCallsSupportsAndWinsTheFirstStage) {
    const BinaryRun run = RunBinary("--log simulate --stage 0 --seed 1 --player auto");
    ASSERT_EQ(run.exitCode, 0) << run.errors;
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
    EXPECT_NE(run.errors.find("support = "), std::string::npos) << "no support was called";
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
    const auto sayings = [&blocked](const std::string& errors) {
        int count = 0;
        for (size_t at = errors.find("progress cannot be saved in " + blocked); at != std::string::npos;
             at = errors.find("progress cannot be saved in", at + 1)) {
            ++count;
        }
        return count;
    };

    const BinaryRun headless = RunBinary("--headless --data-dir " + blocked);
    EXPECT_EQ(headless.exitCode, 0) << "the game itself plays on";
    EXPECT_EQ(sayings(headless.errors), 1) << headless.errors;

    const BinaryRun simulate =
        RunBinary("simulate --stage 0 --player idle --max-seconds 5 --data-dir " + blocked);
    EXPECT_NE(simulate.exitCode, 0);
    EXPECT_EQ(simulate.output, "") << "no report of a battle whose progress would be lost";
    EXPECT_EQ(sayings(simulate.errors), 1) << simulate.errors;
}
